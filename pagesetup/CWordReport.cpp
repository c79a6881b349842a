#include "pagesetup/CWordReport.h"

#include <QFileInfo>
#include <algorithm>
#include <string>

#include "formats/FileFailure.h"
#include "formats/PreviewIniKeys.h"
#include "formats/PrintFile.h"
#include "foundation/Cp932.h"
#include "foundation/Numeric.h"
#include "foundation/PrivateProfile.h"
#include "foundation/SafeFile.h"
#include "foundation/ui/UiServices.h"
#include "pagesetup/DocxDocument.h"
#include "pagesetup/WordTexts.h"

namespace word {

namespace {

constexpr std::size_t kMaxPrintFileBytes = 256u << 20;
constexpr double kFactorySize0 = 10.0;
constexpr double kFactorySize1 = 8.0;
constexpr double kLargestFontSize = 1638;  // points, the largest a word processor takes
constexpr int kA4ShortMm = 210;
constexpr int kA4LongMm = 297;
// A paragraph costs about twelve drawing items (3 microseconds): written as XML, held, zipped.
constexpr std::uint64_t kParagraphItems = 12;
// A picture placed: about a kilobyte of XML written and zipped (30 microseconds).
constexpr std::uint64_t kPlacedPictureItems = 120;

QString Decoded(std::string_view line) {
    return QString::fromStdString(cp932::toUtf8(line));
}

// The command of the two characters after a "?" at 1-based `position`.
PrintCommand CommandAt(const QString& line, int position) {
    if (position < 1 || position + 2 > line.size()) return PrintCommand::None;
    const auto ascii = [](QChar c) {
        return c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\0';
    };
    return PrintCommandOf(ascii(line[position]), ascii(line[position + 1]));
}

bool IsBlankLine(const QString& line) {
    return std::all_of(line.begin(), line.end(),
                       [](QChar c) { return c == QChar(' ') || c == QChar(0x3000); });
}

// A size from Preview.ini: the number of its text, or the factory value when it is missing,
// not a number or not a size a word processor takes; then the 10-to-9 rule.
double ReadSize(const std::string& text, double factory) {
    double size = factory;
    if (const auto value = ParseDouble(text); value && *value > 0 && *value <= kLargestFontSize)
        size = *value;
    if (ToInt32HalfEven(size * 10) == 100) size = 9;
    return size;
}

// A margin in whole mm (half to even), 0 for junk, not below 0.
int ReadMargin(const std::string& text) {
    return std::max(0, ToInt32HalfEven(Val(text)).value_or(0));
}

// The three characters at a 1-based position (fewer at the line's end).
QString Field(const QString& line, int position, int length = 3) {
    if (position < 1 || position > line.size()) return {};
    return line.mid(position - 1, length);
}

// Whether CP932 holds the character in two bytes: everything but ASCII and the half-width
// katakana (a character CP932 lacks counts as two as well).
bool IsDoubleByte(QChar ch) {
    const char16_t c = ch.unicode();
    return !(c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F));
}

// Calls `use` with the text of `bytes` decoded a slice at a time, each ending on a character,
// until it returns false: a long line is never held decoded whole.
template <typename Use>
void ForEachSlice(std::string_view bytes, Use use) {
    constexpr std::size_t kSlice = 1 << 20;
    while (!bytes.empty()) {
        std::size_t end = 0;
        while (end < bytes.size() && end < kSlice) end += cp932::isDoubleByteAt(bytes, end) ? 2 : 1;
        end = std::min(end, bytes.size());
        if (!use(Decoded(bytes.substr(0, end)))) return;
        bytes.remove_prefix(end);
    }
}

int WholePoints(double points) {
    return ToInt32HalfEven(points).value_or(0);
}

}  // namespace

const char* WordExportFaultMessage(WordExportFault fault) {
    switch (fault) {
        case WordExportFault::None:
            return "";
        case WordExportFault::BudgetSpent:
            return texts::ExportTooLarge;
        case WordExportFault::StyleRefused:
        case WordExportFault::FigureRefused:
        case WordExportFault::BitmapUnreadable:
        case WordExportFault::BitmapRefused:
            break;
    }
    return texts::ExportFailed;
}

CWordReport::CWordReport(WordDocument& document, const WordDesktop& desktop, UiServices* ui,
                         WordExportPaths paths, FigureBitmapFunction drawFigure)
    : m_doc(document),
      m_desktop(desktop),
      m_ui(ui),
      m_paths(std::move(paths)),
      m_drawFigure(std::move(drawFigure)) {}

void CWordReport::message(const QString& text) {
    m_message = text;
    if (m_ui == nullptr) return;
    m_ui->message(hWnd, text, QString::fromUtf8(texts::MessageTitle), UiServices::Buttons::Ok,
                  UiServices::Icon::Critical);
}

void CWordReport::message(const char* text) {
    message(QString::fromUtf8(text));
}

bool CWordReport::Run(const QString& PrintFileName) {
    m_printFileName = PrintFileName;
    m_message.clear();
    if (!m_desktop.hasWordProcessor()) {
        message(texts::NoWordProcessor);
        return false;
    }
    // A print file that is gone (the main program's print menu was closed) opens nothing.
    safefile::ReadResult file =
        safefile::readRegularFile(m_printFileName.toStdString(), kMaxPrintFileBytes);
    if (!file.ok()) {
        m_message =
            preview::FileNotReadMessage(m_printFileName, preview::DescribeFileFailure(file));
        if (m_ui != nullptr) {
            m_ui->message(hWnd, m_message, QString::fromUtf8(texts::MessageTitle),
                          UiServices::Buttons::Ok, UiServices::Icon::Warning);
        }
        return false;
    }
    m_printFile = std::move(file.bytes);
    m_fault = WordExportFault::None;
    m_figures.clear();
    m_figurePixels = 0;
    m_figurePixelsLeft = kFigurePixels;
    // The print file earns its share of work, and so does each file it names, once.
    m_budget.reset(preview::WorkBudget::kExportBase);
    m_budget.grantInput(m_printFile.size());
    m_figureFiles.clear(&m_budget);
    // The pictures draw on the export's budget and are decoded as the preview decodes them.
    m_pictures.clear(&m_budget);
    m_pictures.planPictures(m_printFile, m_paths.printFileFolder, m_paths.programFolder);
    if (m_loaded != nullptr) m_pictures.takePictures(*m_loaded);
    const bool exported =
        charge(preview::Work::FileByte, m_printFile.size()) && ExportPrintFileToWord();
    // A failed export hands nothing over: no document is left holding part of the file.
    if (!exported) {
        message(WordExportFaultMessage(m_fault));
        return false;
    }
    QString notWritten;
    if (!m_doc.finish(&notWritten)) {
        // A file that could not be written is named with the reason, as the PDF export does.
        message(notWritten.isEmpty()
                    ? QString::fromUtf8(texts::ExportFailed)
                    : QString::fromUtf8(texts::FileNotWritten) + QLatin1Char('\n') + notWritten);
        return false;
    }
    return true;
}

void CWordReport::LoadPageSettings() {
    namespace keys = preview::ini_keys;
    const CPrivateProfile profile;
    const std::string ini = m_paths.previewIniPath.toStdString();
    m_bodyFontName = QString::fromStdString(profile.GetValueString(ini, keys::StdFont, keys::Name));
    if (m_bodyFontName.isEmpty()) m_bodyFontName = QString::fromUtf8(texts::DefaultBodyFont);
    m_bodySize0 = ReadSize(profile.GetValueString(ini, keys::StdFont, keys::Size0), kFactorySize0);
    m_bodySize1 = ReadSize(profile.GetValueString(ini, keys::StdFont, keys::Size1), kFactorySize1);
    m_orientation = profile.GetValueString(ini, keys::Page, keys::Orientation) == "Y" ? 1 : 0;
    m_topMm = ReadMargin(profile.GetValueString(ini, keys::Page, keys::TopMm));
    m_leftMm = ReadMargin(profile.GetValueString(ini, keys::Page, keys::LeftMm));
}

PageSetup CWordReport::pageFor(int orientation) const {
    // Margins stay below the paper's size.
    const int width = orientation == 1 ? kA4LongMm : kA4ShortMm;
    const int height = orientation == 1 ? kA4ShortMm : kA4LongMm;
    PageSetup setup;
    setup.orientation = orientation;
    setup.topMargin = MillimetersToPoints(static_cast<float>(std::min(m_topMm, height - 1)));
    setup.leftMargin = MillimetersToPoints(static_cast<float>(std::min(m_leftMm, width - 1)));
    return setup;
}

QSizeF CWordReport::fitToPage(QSizeF size) const {
    const PageSetup page = pageFor(m_sectionOrientation);
    const double paper = MillimetersToPoints(m_sectionOrientation == 1 ? kA4ShortMm : kA4LongMm);
    const double room = paper - page.topMargin - page.bottomMargin - m_currentFontSize;
    if (room > 0 && size.height() > room) size *= room / size.height();
    return size;
}

QString CWordReport::GetPrintFileOrientation() const {
    std::string_view first;
    if (!PrintFileLines(m_printFile).next(first)) return {};
    bool portrait = false, landscape = false;
    QString tail;  // the end of the slice before, for a mark across two slices
    ForEachSlice(first, [&](const QString& slice) {
        const QString text = tail + slice;
        landscape = landscape || text.contains(QLatin1String("A4Y"));
        portrait = portrait || text.contains(QLatin1String("A4T"));
        tail = text.right(2);
        return !landscape;
    });
    if (landscape) return QStringLiteral("Y");
    if (portrait) return QStringLiteral("T");
    return {};
}

bool CWordReport::SetupWordStyleFont(const QString& StyleName) {
    StyleFont font;
    font.farEastName = m_bodyFontName;
    font.asciiName = m_bodyFontName;
    font.otherName = QString::fromUtf8(texts::OtherCharactersFont);
    font.size = m_bodySize0;
    return m_doc.setStyleFont(StyleName, font);
}

bool CWordReport::fail(WordExportFault fault) {
    if (m_fault == WordExportFault::None) m_fault = fault;
    return false;
}

bool CWordReport::charge(preview::Work kind, std::uint64_t count) {
    return m_budget.charge(kind, count) || fail(WordExportFault::BudgetSpent);
}

void CWordReport::typeText(const QString& text) {
    if (text.isEmpty() || m_fault != WordExportFault::None) return;
    if (!charge(preview::Work::Glyph, static_cast<std::uint64_t>(text.size())) ||
        !charge(preview::Work::Page, static_cast<std::uint64_t>(text.count(QChar('\f')))))
        return;
    m_doc.typeText(text);
    // The insertion point's place on the line, on the grid the preview uses: a double-byte
    // character is as wide as its size, any other half of it.
    for (const QChar ch : text) {
        if (ch == QChar('\f')) {
            m_lineAdvance = 0;
            continue;
        }
        m_lineAdvance += IsDoubleByte(ch) ? m_typedSize : m_typedSize / 2;
    }
}

void CWordReport::typeLine(std::string_view bytes) {
    // A paragraph is held whole until it ends: a line longer than a slice goes on in the next
    // paragraph (no report comes near; a word processor would wrap it over thousands of pages).
    bool first = true;
    ForEachSlice(bytes, [this, &first](const QString& text) {
        if (!first) {
            if (!charge(preview::Work::Item, kParagraphItems)) return false;
            m_doc.newParagraph();
            m_lineAdvance = 0;
        }
        first = false;
        typeText(text);
        return m_fault == WordExportFault::None;
    });
}

bool CWordReport::ExportPrintFileToWord() {
    LoadPageSettings();
    m_currentFontSize = m_bodySize0;
    m_typedSize = m_bodySize0;
    m_lineAdvance = 0;
    const QString mark = GetPrintFileOrientation();

    m_doc.newDocument();
    m_doc.setViewType(1);
    m_sectionOrientation = mark == "T" ? 0 : mark == "Y" ? 1 : m_orientation;
    m_doc.setPageSetup(pageFor(m_sectionOrientation));
    if (!SetupWordStyleFont(kNormalStyleName) || !m_doc.applyStyle(kNormalStyleName))
        return fail(WordExportFault::StyleRefused);
    m_doc.setAutoSpace(false, false);
    m_doc.setLineSpacingRule(LineSpacingRule::Exactly);
    m_doc.setLineSpacing(m_currentFontSize);

    // Lines are decoded one at a time: the document holds the text, the print file holds
    // the rest.
    PrintFileLines lines(m_printFile);
    std::string_view bytes;
    if (!mark.isEmpty()) lines.next(bytes);
    std::size_t paragraphs = 0;
    while (lines.next(bytes)) {
        if (++paragraphs > kMaxParagraphs) m_budget.exhaust();
        if (!charge(preview::Work::Item, kParagraphItems)) return false;
        m_skipNextLine = m_applyLineSpacing = m_restoreExactSpacing = false;
        // A "?" byte is always the character: CP932 has no trail byte below 0x40.
        if (bytes.find('?') == std::string_view::npos) {
            typeLine(bytes);
            if (m_fault != WordExportFault::None) return false;
            m_doc.newParagraph();
            m_lineAdvance = 0;
            continue;
        }
        const QString line = Decoded(bytes);
        int p = static_cast<int>(line.indexOf(QChar('?'))) + 1;
        const int n = static_cast<int>(line.size());
        if (p > 1) typeText(line.left(p - 1));
        while (p <= n && m_fault == WordExportFault::None) {
            if (!ExecPrintCommand(p, line)) {
                if (m_fault != WordExportFault::None) return false;
                typeText(line.mid(p - 1, 1));
                ++p;
            }
        }
        if (m_fault != WordExportFault::None) return false;
        m_doc.newParagraph();
        m_lineAdvance = 0;
        if (m_skipNextLine) {
            m_doc.setLineSpacingRule(LineSpacingRule::Exactly);
            // The enlarged line stands in for the empty line after it; a line with text or a
            // page break is kept.
            PrintFileLines after = lines;
            if (after.next(bytes) && IsBlankLine(Decoded(bytes))) lines = after;
        }
        if (m_applyLineSpacing) m_doc.setLineSpacing(m_pendingLineSpacing);
        if (m_restoreExactSpacing) m_doc.setLineSpacingRule(LineSpacingRule::Exactly);
    }
    return true;
}

bool CWordReport::ExecPrintCommand(int& Position, const QString& Line) {
    if (Position < 1 || Position > Line.size()) return false;
    if (Line[Position - 1] == QChar('\f')) {
        if (!charge(preview::Work::Page)) return false;
        m_doc.insertPageBreak();
        m_lineAdvance = 0;
        ++Position;
        return true;
    }
    if (Line[Position - 1] != QChar('?')) return false;
    const PrintCommand code = CommandAt(Line, Position);
    const auto baseSize = [&](double size) {
        m_currentFontSize = size;
        m_typedSize = size;
        m_doc.setFontSize(size);
        m_applyLineSpacing = true;
        m_pendingLineSpacing = size;
    };
    const auto smallSize = [&](int raise) {
        m_typedSize = m_currentFontSize * 0.5;
        m_doc.setFontSize(m_typedSize);
        m_doc.setRaise(raise);
    };
    const auto spacing = [&](double factor) {
        m_applyLineSpacing = true;
        m_pendingLineSpacing = m_currentFontSize * factor;
    };
    switch (code) {
        case PrintCommand::None:
            return false;
        case PrintCommand::Page: {
            if (!charge(preview::Work::Page)) return false;
            const int orientation = Field(Line, Position + 4) == "A4T" ? 0 : 1;
            m_doc.insertSectionBreak();
            m_sectionOrientation = orientation;
            m_doc.setPageSetup(pageFor(orientation));
            m_lineAdvance = 0;
            Position += 15;
            if (Position <= Line.size() && Line[Position - 1] == QChar('\f')) ++Position;
            return true;
        }
        case PrintCommand::Figure:
            if (!figureCommand(Position, Line)) return false;
            Position = static_cast<int>(Line.size()) + 1;
            return true;
        case PrintCommand::Bitmap:
            if (!bitmapCommand(Position, Line)) return false;
            Position = static_cast<int>(Line.size()) + 1;
            return true;
        case PrintCommand::Heading1:
        case PrintCommand::Heading2:
            if (m_budget.count(preview::Work::OutlineEntry) >= preview::kMaxOutlineEntries) {
                m_budget.exhaust();
            }
            if (!charge(preview::Work::OutlineEntry)) return false;
            break;
        case PrintCommand::Ignored:
            break;
        case PrintCommand::Body0:
        case PrintCommand::Normal:
            baseSize(m_bodySize0);
            break;
        case PrintCommand::Body1:
            baseSize(m_bodySize1);
            break;
        case PrintCommand::Double:
            m_currentFontSize *= 2;
            m_typedSize = m_currentFontSize;
            m_doc.setFontSize(m_currentFontSize);
            m_doc.setLineSpacingRule(LineSpacingRule::Single);
            m_skipNextLine = true;
            break;
        case PrintCommand::ScriptEnd:
            m_typedSize = m_currentFontSize;
            m_doc.setFontSize(m_currentFontSize);
            m_doc.setRaise(0);
            break;
        case PrintCommand::Superscript:
            smallSize(WholePoints(m_currentFontSize * 0.5));
            break;
        case PrintCommand::Subscript:
            smallSize(0);
            break;
        case PrintCommand::PitchNormal:
            spacing(1);
            break;
        case PrintCommand::PitchWide:
            spacing(20.0 / 18.0);
            break;
        case PrintCommand::PitchNarrow:
            spacing(12.0 / 18.0);
            break;
        case PrintCommand::BoldOff:
        case PrintCommand::BoldOn:
            m_doc.setBold(code == PrintCommand::BoldOn);
            break;
        case PrintCommand::UnderlineOff:
            m_doc.setUnderline(false);
            break;
        case PrintCommand::UnderlineOn:
            m_doc.setUnderline(true);
            break;
    }
    Position += 3;
    return true;
}

namespace {
// A bitmap's own size at 96 dpi, in points.
QSizeF OwnSize(const QImage& image) {
    return QSizeF(image.width() * 0.75, image.height() * 0.75);
}
}  // namespace

bool CWordReport::figureCommand(int Position, const QString& Line) {
    const bool fixed = Field(Line, Position + 4) == "fix" || Field(Line, Position + 8) == "fix";
    const QString list = Line.mid(Position + 11);
    // A list is drawn once however it is spelt: it is known by the file it names.
    // A name holding a NUL names no file (and Qt would warn of it on every such line).
    const QString canonical =
        list.contains(QChar(0)) ? QString() : QFileInfo(list).canonicalFilePath();
    const QString key = canonical.isEmpty() ? list : canonical;
    auto known = m_figures.constFind(key);
    if (known == m_figures.constEnd()) {
        // Each new figure may take a quarter of the document's share of pixels that is left.
        FigureAllowance allowance;
        allowance.maxPixels = std::min(FigureAllowance::kLargestPicture, m_figurePixelsLeft / 4);
        allowance.budget = &m_budget;
        allowance.files = &m_figureFiles;
        if (allowance.maxPixels < kLeastFigurePixels) {
            m_budget.exhaust();
            return fail(WordExportFault::BudgetSpent);
        }
        FigureBitmap drawn = m_drawFigure(list, m_paths.programFolder, allowance);
        if (m_budget.spent()) return fail(WordExportFault::BudgetSpent);
        const std::size_t pixels = std::size_t(drawn.image.width()) * drawn.image.height();
        m_figurePixelsLeft -= std::min(m_figurePixelsLeft, pixels);
        if (m_figurePixels + pixels > kCachedFigurePixels) {
            m_figures.clear();
            m_figurePixels = 0;
        }
        m_figurePixels += pixels;
        known = m_figures.insert(key, std::move(drawn));
    }
    const FigureBitmap& figure = known.value();
    // A faulty figure ends only itself: what it drew is placed, nothing when it drew nothing.
    if (figure.image.isNull()) return true;
    if (!charge(preview::Work::Item, kPlacedPictureItems)) return false;
    const QSizeF size = figure.points.isEmpty() ? OwnSize(figure.image) : figure.points;
    if (fixed) {
        if (!m_doc.insertFloatingPicture(figure.image, size, m_lineAdvance))
            return fail(WordExportFault::FigureRefused);
        return true;
    }
    if (!m_doc.insertInlinePicture(figure.image, fitToPage(size)))
        return fail(WordExportFault::FigureRefused);
    m_doc.setLineSpacingRule(LineSpacingRule::Single);
    m_restoreExactSpacing = true;
    m_applyLineSpacing = true;
    m_pendingLineSpacing = m_currentFontSize;
    return true;
}

bool CWordReport::bitmapCommand(int Position, const QString& Line) {
    const bool fixed = Field(Line, Position + 4) == "fix" || Field(Line, Position + 8) == "fix";
    const auto millimetres = [&](int at) {
        return ToInt32HalfEven(Val(Field(Line, at).toStdString())).value_or(0);
    };
    const auto points = [](int mm) {
        return WholePoints(MillimetersToPoints(static_cast<float>(mm)));
    };
    const QSizeF box(millimetres(Position + 12), millimetres(Position + 16));
    const int width = points(int(box.width()));
    const int height = points(int(box.height()));
    QString name = Line.mid(Position + 19);
    if (name.contains(QLatin1String("%TMPDIR%"))) name = m_paths.printFileFolder + name.mid(8);
    if (name.contains(QLatin1String("%APPDIR%"))) name = m_paths.programFolder + name.mid(8);

    // Only a regular file is read: a pipe or device would hold the export up. It is decoded
    // once, for the largest box the print file places it in, and charged then.
    const QImage image = m_pictures.picture(name, box);
    if (image.isNull()) {
        return fail(m_budget.spent() ? WordExportFault::BudgetSpent
                                     : WordExportFault::BitmapUnreadable);
    }
    if (!charge(preview::Work::Item, kPlacedPictureItems)) return false;
    const auto file = m_pictures.encodedPicture(name);
    QSizeF size = OwnSize(image);
    if (width > 0) {
        // Fitted within width x height keeping its proportions; by its width alone when no
        // height is given.
        double scale = width / size.width();
        if (height > 0) scale = std::min(scale, height / size.height());
        size *= scale;
    }
    if (fixed) {
        if (!m_doc.insertFloatingPicture(image, size, m_lineAdvance, file))
            return fail(WordExportFault::BitmapRefused);
        return true;
    }
    if (!m_doc.insertInlinePicture(image, fitToPage(size), file))
        return fail(WordExportFault::BitmapRefused);
    m_doc.setLineSpacingRule(LineSpacingRule::Single);
    m_restoreExactSpacing = true;
    m_applyLineSpacing = true;
    m_pendingLineSpacing = m_currentFontSize;
    return true;
}

void exportWord(QWidget* parent, UiServices& ui, const WordExportPaths& paths,
                const QString& printFileName, const preview::LoadCache* loaded) {
    const XdgWordDesktop desktop;
    DocxDocument document(&desktop);
    CWordReport report(document, desktop, &ui, paths);
    report.hWnd = parent;
    report.UsePicturesOf(loaded);
    report.Run(printFileName);
}

namespace {
// The benchmark's desktop: a document is always wanted and never opened.
class WriteOnlyDesktop final : public WordDesktop {
  public:
    bool hasWordProcessor() const override { return true; }
    bool openDocument(const QString&) const override { return true; }
};
}  // namespace

bool exportWordToFile(const WordExportPaths& paths, const QString& printFileName,
                      const QString& outputPath, const preview::LoadCache* loaded, QString* error) {
    // A place that cannot take the file is named before anything is built.
    QString refusal;
    if (!preview::CheckReplaceableFile(outputPath, &refusal)) {
        if (error) *error = QString::fromUtf8(texts::FileNotWritten) + QLatin1Char('\n') + refusal;
        return false;
    }
    const WriteOnlyDesktop desktop;
    DocxDocument document(&desktop);
    document.setOutputPath(outputPath);
    CWordReport report(document, desktop, nullptr, paths);
    report.UsePicturesOf(loaded);
    if (report.Run(printFileName)) return true;
    if (error) *error = report.LastMessage();
    return false;
}

}  // namespace word
