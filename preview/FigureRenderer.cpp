/*
 * Draws a figure list onto the preview control through the shared walk DrawFigureBuffer, with this
 * class as its FigureCanvas. DrawFigure reads the list through the load cache, fixes the
 * placement, loads both style definition files and resets the current pen, font and direction. It
 * then draws each entry's data file at that entry's offsets. drawData charges each file to the
 * load's budget before the walk calls back into line, rectangle, ellipse, text and the style
 * selectors, which map millimetres to twips through FigToPageX and FigToPageY. The first failure
 * met is kept in m_failure.
 */
#include "preview/FigureRenderer.h"

#include "preview/PreviewSettings.h"

namespace preview {

namespace {

// Style rows the preview reads from each definition file.
constexpr int kStyleRows = static_cast<int>(kFigureStyleRows);

// Puts the control's text font and angle back however the drawing ends.
class FontGuard {
  public:
    // The font is taken at construction, so the guard must exist before the first SelectFigFont
    // changes it.
    explicit FontGuard(PreviewControl& control) : m_control(control), m_font(control.font()) {}
    ~FontGuard() {
        m_control.setFont(m_font);
        m_control.setTextAngle(0);
    }
    FontGuard(const FontGuard&) = delete;
    FontGuard& operator=(const FontGuard&) = delete;

  private:
    PreviewControl& m_control;
    FontSpec m_font;
};

QString describe(const FigureReadResult& result, const std::string& path) {
    return QString::fromStdString(path + ": " + result.reason);
}

}  // namespace

FigureRenderer::FigureRenderer(PreviewControl& control, QString programFolder, LoadCache& files)
    : m_control(control), m_programFolder(std::move(programFolder)), m_files(files) {}

// Only the x of FigurePaperMm is used. The offsets, paper height and scale are those of the figure
// and entry being drawn, so the result is meaningful only inside DrawFigure.
int FigureRenderer::FigToPageX(double x) const {
    return MmToTwips(m_x0 + m_scale * FigurePaperMm({x, 0}, m_dx, m_dy, m_paperH).x);
}

int FigureRenderer::FigToPageY(double y) const {
    return MmToTwips(m_y0 + m_scale * FigurePaperMm({0, y}, m_dx, m_dy, m_paperH).y);
}

FigureDrawResult FigureRenderer::DrawFigure(double x0, double y0, const QString& listPath) {
    return DrawFigure([x0, y0](double, double) { return FigurePlacement{x0, y0, 1}; }, listPath);
}

FigureDrawResult FigureRenderer::DrawFigure(const FigurePlacer& place, const QString& listPath) {
    m_failure.clear();
    if (m_control.capacityExceeded()) return {};  // the page model takes no more
    // Made after the capacity check and before any font change, so every later return restores the
    // font and the angle.
    const FontGuard guard(m_control);
    const std::string listFile = listPath.toStdString();
    FigureReadResult listRead;
    const FigureList& list = m_files.figureList(listFile, kFigureListEntries, listRead);
    if (!listRead.ok()) {
        m_failure = describe(listRead, listFile);
        return {};
    }
    const FigurePlacement placement = place(list.PaperW, list.PaperH);
    m_x0 = placement.xMm;
    m_y0 = placement.yMm;
    // Only a shrink is taken. A scale of 0 or less, 1 or more, or NaN (every comparison false)
    // draws at full size: 0.5 halves positions and font sizes, while 1.2 becomes 1.
    m_scale = placement.scale > 0 && placement.scale < 1 ? placement.scale : 1.0;
    m_paperH = list.PaperH;
    // From here on every return reports the list as read, even when a definition or data file
    // fails.
    const FigureDrawResult result{true, list.PaperH};

    const std::string folder = m_programFolder.toStdString() + "/";
    const std::string lineDefs = folder + kLineStyleDefFileName;
    const std::string textDefs = folder + kTextStyleDefFileName;
    for (const auto& [path, isLines] : {std::pair{lineDefs, true}, std::pair{textDefs, false}}) {
        const FigureReadResult read =
            isLines ? m_files.LoadLineStyleDefs(path, m_lineStyles, kPreviewStyleRows)
                    : m_files.LoadTextStyleDefs(path, m_textStyles, kPreviewStyleRows);
        if (!read.ok()) {
            m_failure = describe(read, path);
            return result;
        }
    }

    // Reset to 0 so the selections below always apply. Otherwise a row kept from the last figure
    // would be skipped, although FontGuard restored the font and the scale may differ.
    m_currentPen = 0;
    m_currentFont = 0;
    if (!SelectFigPen(1) || !SelectFigFont(1)) return result;
    // 3 is not the upright direction 1, so it stands for angle 0 and agrees with the angle set
    // next.
    m_currentDirection = 3;
    m_control.setTextAngle(0);

    for (const FigureListEntry& entry : list.entries) {
        m_dx = entry.OffsetX;
        m_dy = entry.OffsetY;
        FigureReadResult dataRead;
        const FigureData& data = m_files.figureData(entry.FileName, dataRead);
        // The data is drawn before its read result is checked, so what was read before a fault
        // still appears. A read failure then replaces any message drawData left.
        const bool drawn = drawData(data);
        if (!dataRead.ok()) {
            m_failure = describe(dataRead, entry.FileName);
            break;
        }
        if (!drawn) break;
    }
    return result;
}

bool FigureRenderer::SelectFigPen(int row) {
    if (row == m_currentPen) return true;
    // Out of range, the fault is recorded and the current pen stays. The selectPen override
    // ignores the false, so the walk goes on.
    if (row < 1 || row > kStyleRows) {
        m_failure = QStringLiteral("line style %1 outside 1..%2").arg(row).arg(kStyleRows);
        return false;
    }
    m_currentPen = row;
    const FigurePen pen = FigurePenOf(m_lineStyles, row);
    // The width is not multiplied by m_scale, so a shrunk figure keeps its pens. A width of 0 or
    // less gives a 0-twip pen.
    m_control.setPenWidth(pen.widthMm > 0 ? MmToTwips(pen.widthMm) : 0);
    m_control.setPenStyle(pen.pattern);
    return true;
}

bool FigureRenderer::SelectFigFont(int row) {
    if (row == m_currentFont) return true;
    if (row < 1 || row > kStyleRows) {
        m_failure = QStringLiteral("text style %1 outside 1..%2").arg(row).arg(kStyleRows);
        return false;
    }
    m_currentFont = row;
    const FigureFont style = FigureFontOf(m_textStyles, row);
    FontSpec font;
    font.name = QString::fromStdString(style.face);
    // A 10-point style at scale 0.5 is set as 5 points.
    font.size = style.points * m_scale;
    font.bold = style.bold;
    font.italic = style.italic;
    font.underline = style.underline;
    m_control.setFont(font);
    return true;
}

void FigureRenderer::line(const FigPoint& a, const FigPoint& b) {
    m_control.drawLine(FigToPageX(a.x), FigToPageY(a.y), FigToPageX(b.x), FigToPageY(b.y));
}

void FigureRenderer::rectangle(const FigPoint& p, const FigPoint& q) {
    const int x1 = FigToPageX(p.x), y1 = FigToPageY(p.y);
    const int x2 = FigToPageX(q.x), y2 = FigToPageY(q.y);
    m_control.drawLine(x1, y1, x1, y2);
    m_control.drawLine(x1, y2, x2, y2);
    m_control.drawLine(x2, y2, x2, y1);
    m_control.drawLine(x2, y1, x1, y1);
}

void FigureRenderer::ellipse(const FigPoint& c, double r) {
    // Fill style 1 is set once per data file, because drawData clears m_fillSet.
    if (!m_fillSet) m_control.setFillStyle(1);
    m_fillSet = true;
    // The y axis flips, so the box's top comes from c.y + r. For centre (10, 10) and r = 5 the top
    // is figure y 15 and the bottom y 5.
    m_control.drawEllipse(FigToPageX(c.x - r), FigToPageY(c.y + r), FigToPageX(c.x + r),
                          FigToPageY(c.y - r));
}

void FigureRenderer::text(const FigText& t) {
    if (t.direction != m_currentDirection) {
        m_currentDirection = t.direction;
        m_control.setTextAngle(t.direction == 1 ? 900 : 0);
    }
    const QString text = QString::fromStdString(t.text);
    // Every character of a text is as high as its font: one is measured.
    const int h = m_control.measureText(text.left(1)).height;
    const auto origin = TextOrigin(FigToPageX(t.x), FigToPageY(t.y), h, t.direction);
    if (!origin) return;
    m_control.setCurrentX(static_cast<int>(origin->x));
    m_control.setCurrentY(static_cast<int>(origin->y));
    m_control.printText(text);
}

bool FigureRenderer::drawData(const FigureData& data) {
    // Cleared so that the first ellipse of this file sets the fill style again.
    m_fillSet = false;
    // Drawn as often as a print file names it: each drawing is charged.
    const FigureBuffer& b = data.buffer;
    std::size_t units = 0;
    // units counts the bytes of each std::string, not its characters.
    for (const FigText& t : b.texts) units += t.text.size();
    WorkBudget& budget = m_files.budget();
    // The charges run in order and stop at the first refusal; the budget is then exhausted and
    // this list ends.
    if (!budget.charge(Work::FigureItem, b.lines.size() + b.rects.size() + b.circles.size() +
                                             b.arcs.size() + b.arrows.size()) ||
        !budget.charge(Work::FigureText, b.texts.size()) || !budget.charge(Work::Glyph, units)) {
        budget.exhaust();
        m_failure = QStringLiteral("the work budget of the load is spent");
        return false;
    }
    const std::string fault = DrawFigureBuffer(data.buffer, *this);
    // A walk fault is kept only when nothing failed earlier, such as an out-of-range style row, so
    // the first failure is reported. Any walk fault returns false and ends the list.
    if (!fault.empty() && m_failure.isEmpty()) m_failure = QString::fromStdString(fault);
    return fault.empty();
}

}  // namespace preview
