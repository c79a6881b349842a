/*
 * Rasterises a figure (a list file naming data files, each placed at an offset on one paper) into
 * a white RGB32 picture for the Word document. DrawFigureBitmap reads the list and the line and
 * text style definitions, either through the allowance's LoadCache or straight from disk. It picks
 * a resolution that fits the pixel allowance, at most 300 dpi, and then replays each data file
 * through PictureCanvas. PictureCanvas turns each figure callback into pixels and charges the work
 * budget as it goes. The first fault, from reading, from drawing or from the spent budget, ends
 * the figure and is returned with what was drawn so far.
 */
#include "pagesetup/WordFigure.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "formats/FigureFiles.h"
#include "formats/FigureGeometry.h"
#include "foundation/Cp932.h"
#include "foundation/Numeric.h"

namespace word {

namespace {

constexpr double kLargestPaperMm = 1000;
constexpr double kDotsPerInch = 300;
// The thinnest pen, mm: a hairline that stays visible when the document scales the picture.
constexpr double kThinnestMm = 0.1;
// Farther than this from the picture a coordinate is a fault (pixels).
constexpr double kFarthestPixel = 1e6;
// The broken pens as the preview draws them: dash, dot and gap (90, 15 and 45 twips), mm.
constexpr double kDashMm = 90 / 1440.0 * 25.4;
constexpr double kDotMm = 15 / 1440.0 * 25.4;
constexpr double kGapMm = 45 / 1440.0 * 25.4;
// Pixels of a line that its FigureItem weight already pays for.
constexpr double kItemPixels = 64;
constexpr std::size_t kFaceNameBytes = 31;  // the face name field holds 32 bytes with its NUL
constexpr const char* kDefaultFace = "ＭＳ 明朝";

// Thrown from inside DrawFigureBuffer callbacks (budget or coordinate faults) to unwind out of it;
// only PictureCanvas::draw catches it.
struct FigureFault {
    QString reason;
};

// Shared by the per-picture charge in DrawFigureBitmap and by every charge on the canvas, so both
// report a spent budget in the same words.
const QString kBudgetSpent = QStringLiteral("the export's budget of work is spent");

class PictureCanvas final : public FigureCanvas {
  public:
    // Selecting row 1 here always takes effect, because m_penRow and m_fontRow start at 0; a
    // figure that never selects a pen or font draws with style row 1.
    PictureCanvas(QImage& image, double dotsPerMm, double paperH,
                  std::vector<LineStyleDef> lineStyles, std::vector<TextStyleDef> textStyles,
                  preview::WorkBudget* budget)
        : m_budget(budget),
          m_painter(&image),
          m_size(image.size()),
          m_dotsPerMm(dotsPerMm),
          m_paperH(paperH),
          m_lineStyles(std::move(lineStyles)),
          m_textStyles(std::move(textStyles)) {
        m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        m_painter.setBrush(Qt::NoBrush);
        selectPen(1);
        selectFont(1);
    }

    // Draws one data file; returns the fault that ended it ("" when none).
    QString draw(const FigureBuffer& figure, double dx, double dy) {
        m_dx = dx;
        m_dy = dy;
        // A FigureFault ends the current data file mid-way. What was painted before it stays in
        // the image, and the fault's reason takes the place of DrawFigureBuffer's own result.
        try {
            return QString::fromStdString(DrawFigureBuffer(figure, *this));
        } catch (const FigureFault& fault) {
            return fault.reason;
        }
    }

    void selectPen(std::int32_t row) override {
        // The same row twice is a no-op; this also keeps m_dashPeriod and m_penWidth from being
        // recomputed needlessly.
        if (row == m_penRow) return;
        m_penRow = row;
        const FigurePen style = FigurePenOf(m_lineStyles, row);
        QPen pen(Qt::black);
        // A width of 0 or below means the thinnest pen. At 300 dpi (11.81 dots/mm), 0.1 mm gives
        // 1.18 px; the floor of 1 px keeps lower resolutions visible.
        const double width =
            std::max(1.0, (style.widthMm > 0 ? style.widthMm : kThinnestMm) * m_dotsPerMm);
        pen.setWidthF(width);
        m_penWidth = width;
        pen.setCapStyle(Qt::FlatCap);
        m_dashPeriod = 0;
        if (style.pattern != 0) {
            // Pixels of one full repeat, used to count dash segments in stroke(). At 11.81
            // dots/mm, pattern 2 (dot, gap) is (0.265 + 0.794) mm ≈ 12.5 px; any other nonzero
            // pattern (dash, gap, dot, gap) is 3.44 mm ≈ 40.6 px.
            m_dashPeriod =
                ((style.pattern == 2 ? kDotMm : kDashMm + kDotMm + kGapMm) + kGapMm) * m_dotsPerMm;
            // Dash patterns are in pen widths.
            const double dash = kDashMm * m_dotsPerMm / width, dot = kDotMm * m_dotsPerMm / width;
            const double gap = kGapMm * m_dotsPerMm / width;
            pen.setDashPattern(style.pattern == 2 ? QList<qreal>{dot, gap}
                                                  : QList<qreal>{dash, gap, dot, gap});
        }
        m_painter.setPen(pen);
    }

    void selectFont(std::int32_t row) override {
        if (row == m_fontRow) return;
        m_fontRow = row;
        const FigureFont style = FigureFontOf(m_textStyles, row);
        // An empty face falls back to the default face. The name goes through CP932 and is trimmed
        // by cp932::cutAtBoundary to the 31-byte field before it becomes a QFont family.
        const std::string face = style.face.empty() ? std::string(kDefaultFace) : style.face;
        QFont font(QString::fromStdString(
            cp932::toUtf8(cp932::cutAtBoundary(cp932::fromUtf8(face), kFaceNameBytes))));
        // Points to pixels via millimetres: 10.5 pt at 300 dpi is 10.5 / 72 × 25.4 = 3.70 mm, ×
        // 11.81 ≈ 43.75 px, so the font's pixel size is 44.
        m_textHeight = std::max(1.0, style.points / 72 * 25.4 * m_dotsPerMm);
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_textHeight))));
        font.setBold(style.bold);
        font.setItalic(style.italic);
        font.setUnderline(style.underline);
        m_painter.setFont(font);
    }

    void line(const FigPoint& a, const FigPoint& b) override {
        const QPointF from = pixel(a), to = pixel(b);
        // The whole length feeds the dash count, but only the visible length feeds the
        // stroke-length and area charges.
        stroke(QLineF(from, to).length(), lengthWithin(from, to));
        m_painter.drawLine(from, to);
    }
    void rectangle(const FigPoint& a, const FigPoint& b) override {
        const QRectF box = QRectF(pixel(a), pixel(b)).normalized();
        const QRectF seen = box.intersected(reach());
        stroke(2 * (box.width() + box.height()),
               seen.isEmpty() ? 0 : 2 * (seen.width() + seen.height()));
        m_painter.drawRect(box);
    }
    void ellipse(const FigPoint& c, double r) override {
        const QRectF box(pixel({c.x - r, c.y + r}), pixel({c.x + r, c.y - r}));
        const double around =
            std::numbers::pi * std::max(std::fabs(box.width()), std::fabs(box.height()));
        stroke(around, around);
        m_painter.drawEllipse(box);
    }

    // A text runs from TextOrigin; one that would pass the picture's edge is moved inside it.
    void text(const FigText& t) override {
        const QPointF anchor = pixel({t.x, t.y});
        const auto origin = TextOrigin(anchor.x(), anchor.y(), m_textHeight, t.direction);
        // TextOrigin may decline a text, for example an unknown direction; such a text is skipped
        // without any charge.
        if (!origin) return;
        const QString s = QString::fromStdString(t.text);
        const QFontMetricsF metrics(m_painter.font());
        const double w = metrics.horizontalAdvance(s), h = m_textHeight;
        const bool vertical = t.direction == 1;
        // Glyphs past the picture's edge are laid out but not rasterised.
        const double shown = std::min(w, 1.0 * (vertical ? m_size.height() : m_size.width()));
        charge(preview::Work::FigureText);
        charge(preview::Work::Glyph, static_cast<std::uint64_t>(s.size()));
        charge(preview::Work::GlyphArea, static_cast<std::uint64_t>(shown * h));
        // The box of the (turned) text: w x h from the origin, w upward when turned.
        const double left =
            std::clamp(origin->x, 0.0, std::max(0.0, m_size.width() - (vertical ? h : w)));
        const double top =
            vertical
                ? std::clamp(origin->y, std::min(w, 1.0 * m_size.height()), 1.0 * m_size.height())
                : std::clamp(origin->y, 0.0, std::max(0.0, m_size.height() - h));
        m_painter.save();
        m_painter.translate(left, top);
        if (vertical) m_painter.rotate(-90);
        m_painter.setPen(QPen(Qt::black));
        // The baseline sits at the ascent scaled from the font's own line height to m_textHeight,
        // so the glyphs fill the h-high box from its top.
        m_painter.drawText(QPointF(0, metrics.ascent() * h / metrics.height()), s);
        m_painter.restore();
    }

  private:
    // The picture grown by what a pen reaches beyond its path.
    QRectF reach() const {
        // Strokes are centred on the path, so a line just outside the picture by less than a pen
        // width still paints pixels and is charged.
        return QRectF(QPointF(0, 0), QSizeF(m_size))
            .adjusted(-m_penWidth, -m_penWidth, m_penWidth, m_penWidth);
    }
    // The length of the part of the line from `p` to `q` that the picture can show.
    double lengthWithin(QPointF p, QPointF q) const {
        const QRectF r = reach();
        const QPointF d = q - p;
        double t0 = 0, t1 = 1;
        // Each edge cuts the parameter range [t0, t1] (Liang-Barsky).
        const double edges[4][2] = {{-d.x(), p.x() - r.left()},
                                    {d.x(), r.right() - p.x()},
                                    {-d.y(), p.y() - r.top()},
                                    {d.y(), r.bottom() - p.y()}};
        for (const auto& [step, room] : edges) {
            // step 0 means the line is parallel to that edge: wholly outside when room < 0, else
            // that edge does not cut. Example: from (−10, 5) to (10, 5) on a 10 × 10 picture with
            // a 1 px pen clips to t ∈ [0.45, 1], so 11 of 20 px are visible.
            if (step == 0) {
                if (room < 0) return 0;
            } else if (step < 0) {
                t0 = std::max(t0, room / step);
            } else {
                t1 = std::min(t1, room / step);
            }
        }
        return t1 > t0 ? (t1 - t0) * std::hypot(d.x(), d.y()) : 0;
    }
    void charge(preview::Work kind, std::uint64_t count = 1) {
        // A null budget means unlimited work; a refused charge aborts the whole figure through
        // FigureFault.
        if (m_budget != nullptr && !m_budget->charge(kind, count)) throw FigureFault{kBudgetSpent};
    }
    // An outline of `length` pixels, `shown` of them within the picture: one item, one segment
    // per dash of a broken pen, and the length and area rasterised.
    void stroke(double length, double shown) {
        charge(preview::Work::FigureItem);
        const double dashes = m_dashPeriod > 0 ? std::ceil(length / m_dashPeriod) : 1;
        charge(preview::Work::PathSegment, static_cast<std::uint64_t>(std::max(1.0, dashes)));
        // The first kItemPixels of visible length are covered by the FigureItem charge, so short
        // strokes add no length charge.
        charge(preview::Work::StrokeLength,
               static_cast<std::uint64_t>(std::ceil(std::max(0.0, shown - kItemPixels))));
        charge(preview::Work::PathArea, static_cast<std::uint64_t>(std::ceil(shown * m_penWidth)));
    }

    QPointF pixel(const FigPoint& p) const {
        const DevicePoint mm = FigurePaperMm(p, m_dx, m_dy, m_paperH);
        const QPointF px(mm.x * m_dotsPerMm, mm.y * m_dotsPerMm);
        // Written as a negated <= so that a NaN coordinate also fails the test and faults instead
        // of reaching QPainter.
        if (!(std::fabs(px.x()) <= kFarthestPixel && std::fabs(px.y()) <= kFarthestPixel))
            throw FigureFault{QStringLiteral("a coordinate is out of range")};
        return px;
    }

    preview::WorkBudget* m_budget;
    QPainter m_painter;
    QSize m_size;
    double m_dotsPerMm;
    double m_paperH;
    double m_dx = 0, m_dy = 0;
    std::vector<LineStyleDef> m_lineStyles;
    std::vector<TextStyleDef> m_textStyles;
    std::int32_t m_penRow = 0;
    std::int32_t m_fontRow = 0;
    double m_textHeight = 1;
    double m_dashPeriod = 0;  // pixels of one dash pattern; 0 for a solid pen
    double m_penWidth = 1;    // pixels
};

QString Describe(const QString& file, const FigureReadResult& r) {
    return QStringLiteral("%1, line %2: %3")
        .arg(file)
        .arg(r.line)
        .arg(QString::fromStdString(r.reason));
}

}  // namespace

FigureBitmap DrawFigureBitmap(const QString& listPath, const QString& definitionFolder,
                              const FigureAllowance& allowance) {
    FigureBitmap out;
    preview::LoadCache* files = allowance.files;
    FigureList own;
    FigureReadResult listRead;
    const FigureList& list =
        files ? files->figureList(listPath.toStdString(), kFigureListEntries, listRead) : own;
    if (!files) listRead = ReadFigureListFile(listPath.toStdString(), own, kFigureListEntries);
    if (!listRead.ok()) {
        out.fault = Describe(listPath, listRead);
        return out;
    }
    // The negated range check also rejects NaN sizes. It bounds the area in the resolution formula
    // below away from zero.
    if (!(list.PaperW > 0 && list.PaperW <= kLargestPaperMm && list.PaperH > 0 &&
          list.PaperH <= kLargestPaperMm)) {
        out.fault = QStringLiteral("%1: the paper size is outside 0 to 1000 mm").arg(listPath);
        return out;
    }
    const double pixels =
        static_cast<double>(std::min(allowance.maxPixels, FigureAllowance::kLargestPicture));
    // Solves PaperW × PaperH × (dots/mm)² = pixels. Example: 4,000,000 px on 210 × 297 mm gives
    // √(4e6 / 62370) ≈ 8.01 dots/mm ≈ 203 dpi, below the 300 cap, so the picture is 1682 × 2378
    // px.
    const double dpi =
        std::min(kDotsPerInch, std::sqrt(pixels / (list.PaperW * list.PaperH)) * 25.4);
    const double dotsPerMm = dpi / 25.4;
    const int width = std::max(1, ToInt32HalfEven(list.PaperW * dotsPerMm).value_or(1));
    const int height = std::max(1, ToInt32HalfEven(list.PaperH * dotsPerMm).value_or(1));
    // The picture is held and encoded for the document: four bytes a pixel.
    if (allowance.budget != nullptr &&
        !allowance.budget->charge(preview::Work::PictureByte, 4ull * width * height)) {
        out.fault = kBudgetSpent;
        return out;
    }
    out.image = QImage(width, height, QImage::Format_RGB32);
    if (out.image.isNull()) {
        out.fault = QStringLiteral("no memory for the figure");
        return out;
    }
    out.image.fill(Qt::white);
    // Dots per metre let the document read the picture's physical size; 11.81 dots/mm becomes
    // 11811.
    out.image.setDotsPerMeterX(static_cast<int>(std::lround(dotsPerMm * 1000)));
    out.image.setDotsPerMeterY(static_cast<int>(std::lround(dotsPerMm * 1000)));
    // The paper in points, as the document measures pictures: 210 mm is 595.3 pt.
    out.points = QSizeF(list.PaperW / 25.4 * 72, list.PaperH / 25.4 * 72);

    // An empty folder means the current directory, so the style files are looked up relative to
    // it.
    const QString folder = definitionFolder.isEmpty() ? QStringLiteral(".") : definitionFolder;
    std::vector<LineStyleDef> lineStyles;
    std::vector<TextStyleDef> textStyles;
    const QString linePath = folder + "/" + kLineStyleDefFileName;
    const QString textPath = folder + "/" + kTextStyleDefFileName;
    if (const auto r =
            files ? files->LoadLineStyleDefs(linePath.toStdString(), lineStyles, kFigureStyleRows)
                  : LoadLineStyleDefs(linePath.toStdString(), lineStyles, kFigureStyleRows);
        !r.ok()) {
        out.fault = Describe(linePath, r);
        return out;
    }
    if (const auto r =
            files ? files->LoadTextStyleDefs(textPath.toStdString(), textStyles, kFigureStyleRows)
                  : LoadTextStyleDefs(textPath.toStdString(), textStyles, kFigureStyleRows);
        !r.ok()) {
        out.fault = Describe(textPath, r);
        return out;
    }

    PictureCanvas canvas(out.image, dotsPerMm, list.PaperH, std::move(lineStyles),
                         std::move(textStyles), allowance.budget);
    // Entries are drawn in list order onto one canvas; the pen and font selected by one data file
    // carry over into the next.
    for (const FigureListEntry& entry : list.entries) {
        FigureData own;
        FigureReadResult read;
        const FigureData& data = files ? files->figureData(entry.FileName, read) : own;
        if (!files) read = ReadFigureDataFile(entry.FileName, own);
        // What was read before a fault is drawn; the fault then ends the figure.
        const QString drawn = canvas.draw(data.buffer, entry.OffsetX, entry.OffsetY);
        const QString file = QString::fromStdString(entry.FileName);
        // A drawing fault is reported in preference to a read fault of the same file, because the
        // drawing stopped first.
        if (!drawn.isEmpty()) {
            out.fault = file + ": " + drawn;
            return out;
        }
        if (!read.ok()) {
            out.fault = Describe(file, read);
            return out;
        }
    }
    return out;
}

}  // namespace word
