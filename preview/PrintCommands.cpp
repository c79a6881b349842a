// The inline commands of the print file: a form feed or "?" and a two-letter code
// (formats/PrintFile.h), carried out on the page model.
#include <QImage>
#include <cmath>
#include <tuple>

#include "formats/FigureGeometry.h"
#include "formats/PrintFile.h"
#include "foundation/Cp932.h"
#include "foundation/NumberRoutines.h"
#include "foundation/Numeric.h"
#include "preview/PrintFileLoader.h"

namespace preview {

namespace {

// Byte offset of the character `count` characters after byte `from` (the line's end at most).
std::size_t charOffset(std::string_view line, std::size_t from, std::size_t count) {
    // Counts CP932 characters: a double-byte lead advances two bytes. The result is clamped
    // because a lead byte at the line's end would step one past it.
    std::size_t at = from;
    for (std::size_t k = 0; k < count && at < line.size(); ++k) {
        at += cp932::isDoubleByteAt(line, at) ? 2 : 1;
    }
    return std::min(at, line.size());
}

// Characters [first, first + count) counted from the "?" at byte `at` (count 0: to the end).
QString field(std::string_view line, std::size_t at, std::size_t first, std::size_t count = 0) {
    // Example: in "?PGxA4T…", field(line, 0, 4, 3) is "A4T"; count 0 runs to the line's end.
    const std::size_t begin = charOffset(line, at, first);
    const std::size_t end = count == 0 ? line.size() : charOffset(line, begin, count);
    return QString::fromStdString(cp932::toUtf8(line.substr(begin, end - begin)));
}

double fieldNumber(const QString& text) {
    const double value = Val(text.toStdString());
    // A non-finite value gives 0, which commandPosition reads as "take the current position".
    return std::isfinite(value) ? value : 0.0;
}

double twipsToMm(int twips) {
    return TwipsToMm(twips);
}

}  // namespace

// Returns true when the command at i was carried out and i moved past it, or false to leave i for
// the text printer.
bool PrintFileLoader::execPrintCommand(std::string_view line, std::size_t& i) {
    if (line[i] == '\x0C') {
        // Pending text is recorded before newPage so that it stays on the page it was written on.
        recordAll();
        m_afterBlank = false;
        formFeed();
        ++i;
        return true;
    }
    // A "?" at the end of the line, or before an unknown code, is text.
    if (line[i] != '?' || i + 2 >= line.size()) return false;
    const PrintCommand code = PrintCommandOf(line[i + 1], line[i + 2]);
    if (code == PrintCommand::None) return false;
    // What tags or draws comes after the text before it; the rest only changes the font.
    const bool marks = code == PrintCommand::Heading1 || code == PrintCommand::Heading2 ||
                       code == PrintCommand::Figure || code == PrintCommand::Bitmap;
    if (marks) {
        recordAll();
    } else {
        closePiece();
    }
    m_control.setCurrentX(m_cursor.curX);
    // Most codes are "?" plus two letters; Page takes 15 characters, and Figure and Bitmap take
    // the rest of the line (length 0).
    std::size_t length = 3;
    switch (code) {
        case PrintCommand::Page: {
            // Only "A4T" gives portrait (0); any other paper field gives landscape.
            m_control.setOrientation(field(line, i, 4, 3) == QLatin1String("A4T") ? 0 : 1);
            length = 15;
            break;
        }
        case PrintCommand::Heading1:
            outlineHeading(1, line, i);
            break;
        case PrintCommand::Heading2:
            outlineHeading(2, line, i);
            break;
        case PrintCommand::Body0:
            m_currentBaseSize = m_bodySize0;
            setSize(m_bodySize0);
            m_curSize100 = m_size0x100;
            m_control.setCurrentY(m_cursor.curY);
            measureBaseCharMetrics();
            m_lineAdvance = m_linePitch;
            break;
        case PrintCommand::Body1:
            m_currentBaseSize = m_bodySize1;
            setSize(m_bodySize1);
            m_curSize100 = readBackSize100();
            measureBaseCharMetrics();
            m_lineAdvance = m_linePitch;
            break;
        case PrintCommand::Normal:
            setSize(m_currentBaseSize);
            m_curSize100 = m_size0x100;
            m_control.setCurrentY(m_cursor.curY);
            measureCurrentCharHeight();
            break;
        case PrintCommand::Double:
            setSize(2 * m_bodySize0);
            m_curSize100 = readBackSize100();
            measureCurrentCharHeight();
            // Lowers the larger text so that its box ends at the line's bottom. Example: pitch 360
            // and char height 480 give curY − 120, ending at curY + 360.
            m_control.setCurrentY(m_cursor.curY + m_linePitch - m_currentCharHeight);
            break;
        case PrintCommand::ScriptEnd:
            setSize(m_currentBaseSize);
            m_curSize100 = m_size0x100;
            m_control.setCurrentY(m_cursor.curY);
            break;
        case PrintCommand::Superscript:
            // Superscript keeps currentY, so the smaller text stays at the top of the line.
            setSize(0.6 * m_currentBaseSize);
            m_curSize100 = readBackSize100();
            break;
        case PrintCommand::Subscript:
            setSize(0.6 * m_currentBaseSize);
            m_curSize100 = readBackSize100();
            measureCurrentCharHeight();
            // Subscript moves the smaller text down so that it ends at the line's bottom, as
            // Double does.
            m_control.setCurrentY(m_cursor.curY + m_linePitch - m_currentCharHeight);
            break;
        case PrintCommand::PitchNormal:
            m_lineAdvance = m_linePitch;
            break;
        case PrintCommand::PitchWide:
            // Example: pitch 360 gives 400 (wide) or 240 (narrow); a failed rounding keeps the
            // pitch.
            m_lineAdvance = ToInt32HalfEven(20.0 / 18.0 * m_linePitch).value_or(m_linePitch);
            break;
        case PrintCommand::PitchNarrow:
            m_lineAdvance = ToInt32HalfEven(12.0 / 18.0 * m_linePitch).value_or(m_linePitch);
            break;
        case PrintCommand::BoldOff:
            m_control.setFontBold(false);
            break;
        case PrintCommand::BoldOn:
            m_control.setFontBold(true);
            break;
        case PrintCommand::UnderlineOff:
            m_underline = false;
            m_control.setFontUnderline(false);
            break;
        case PrintCommand::UnderlineOn:
            m_underline = true;
            m_control.setFontUnderline(true);
            break;
        case PrintCommand::Ignored:
            break;
        case PrintCommand::Figure:
            figure(line, i);
            length = 0;
            break;
        case PrintCommand::Bitmap:
            bitmap(line, i);
            length = 0;
            break;
        case PrintCommand::None:
            break;
    }
    // Advanced by characters, not bytes, so double-byte text in a command's fields is skipped
    // whole.
    i = length == 0 ? line.size() : charOffset(line, i, length);
    return true;
}

// Each new page returns to the page's top-left, the body font and the current base size, whatever
// the last page left set.
void PrintFileLoader::formFeed() {
    m_control.newPage();
    pageBegun();
    m_cursor.curX = m_cursor.leftX;
    m_cursor.curY = m_cursor.topY;
    m_control.setFontName(m_bodyFontName);
    setSize(m_currentBaseSize);
    // The size is back to the standard one: so is the width rule.
    m_curSize100 = readBackSize100();
    m_control.setCurrentX(m_cursor.curX);
    m_control.setCurrentY(m_cursor.curY);
}

void PrintFileLoader::outlineHeading(int level, std::string_view line, std::size_t at) {
    // The heading runs from after the code to the next "?" or to the line's end.
    std::string_view heading = line.substr(at + 3);
    heading = heading.substr(0, heading.find('?'));
    // The entry names the page its text is printed on.
    if (lineOverflows() && printsSomething(heading)) continueOnNewPage();
    const QString text = QString::fromStdString(cp932::toUtf8(heading));
    m_doc.addOutlineEntry(level, text);
    // A tag of no length at the current position, e.g. "%TOC|1|Results", from which the PDF
    // outline is built.
    m_control.beginTag(QStringLiteral("%TOC|%1|").arg(level) + text);
    m_control.endTag();
}

// A "fix" in either field leaves both coordinates at the current position and leaves the override
// flag as it was. Otherwise the flag is set, and a field of 0 still falls back to the current
// position (in mm).
std::pair<double, double> PrintFileLoader::commandPosition(std::string_view line, std::size_t at) {
    const QString xField = field(line, at, 4, 3);
    const QString yField = field(line, at, 8, 3);
    const QLatin1String fix("fix");
    double x = 0, y = 0;
    if (xField != fix && yField != fix) {
        m_lineHeightOverride = true;
        x = fieldNumber(xField);
        y = fieldNumber(yField);
    }
    if (x == 0) x = twipsToMm(m_control.currentX());
    if (y == 0) y = twipsToMm(m_control.currentY());
    return {x, y};
}

void PrintFileLoader::figure(std::string_view line, std::size_t at) {
    // The text's shift from the line, such as after Double or Subscript, is restored once the
    // figure is drawn.
    const int lineOffset = m_control.currentY() - m_cursor.curY;
    const bool overrideBefore = m_lineHeightOverride;
    const auto [x, y] = commandPosition(line, at);
    const bool placed = m_lineHeightOverride;
    const QString listPath = field(line, at, 12);
    double heightMm = -1;
    // An unplaced figure is drawn where it is at full size. A placed one is fitted with fitBox,
    // and heightMm keeps the height it is drawn at.
    const FigurePlacer place = [&, x = x, y = y](double, double paperHeightMm) {
        if (!placed) return FigurePlacement{x, y, 1};
        const int top = MmToTwips(y);
        const auto [fittedTop, scale] = fitBox(top, paperHeightMm);
        heightMm = paperHeightMm * scale;
        return FigurePlacement{x, fittedTop == top ? y : twipsToMm(fittedTop), scale};
    };
    FigureDrawResult drawn;
    if (m_drawFigure) drawn = m_drawFigure(place, listPath);
    m_pageMarked = m_pageMarked || drawn.listRead;
    if (m_lineHeightOverride) {
        if (drawn.listRead) {
            // A placed figure takes the height of its paper area, as drawn.
            m_lineHeightMm = heightMm >= 0 ? heightMm : drawn.paperHeightMm;
        } else {
            // An unread list leaves the line-height override as it was before the command.
            m_lineHeightOverride = overrideBefore;
        }
    }
    m_control.setCurrentX(m_cursor.leftX);
    m_control.setCurrentY(m_cursor.curY + lineOffset);
}

// Moves a heading to a new page when the flowing figure that follows it, within five lines, would
// run past the page's bottom. Example: headingY 2000, two blank lines (lines = 3) and a pitch of
// 360 put the figure at 3080; a paper height of 100 mm is 5669 twips, so it ends at 8749 and stays
// put when m_pageBottom is 14000.
void PrintFileLoader::keepHeadingWithFigure(std::string_view line, PrintFileLines after) {
    // Reports put a blank line or two between a heading and its figure.
    constexpr std::size_t kMostBlankLines = 5;
    const std::size_t heading = std::min(line.find("?R1"), line.find("?R2"));
    if (heading == std::string_view::npos) return;
    // A form feed before the heading puts it at the page's top.
    const std::size_t formFeed = line.rfind('\x0C', heading);
    const int headingY = formFeed != std::string_view::npos ? m_cursor.topY : m_cursor.curY;
    std::size_t lines = 1;
    std::string_view next;
    while (after.next(next) && !printsSomething(next)) {
        if (++lines > kMostBlankLines) return;
    }
    const std::size_t at = next.find("?FG");
    if (at == std::string_view::npos || printsSomething(next.substr(0, at))) return;
    const QString xField = field(next, at, 4, 3), yField = field(next, at, 8, 3);
    const QLatin1String fix("fix");
    // Only a figure that flows with the text (y of 0, no "fix") is kept with its heading.
    if (xField == fix || yField == fix || fieldNumber(yField) != 0) return;
    FigureReadResult read;
    const FigureList& list =
        m_doc.loadCache().figureList(field(next, at, 12).toStdString(), kFigureListEntries, read);
    if (!read.ok()) return;
    const double figureTop = headingY + static_cast<double>(lines) * m_lineAdvance;
    if (figureTop + list.PaperH / 25.4 * 1440.0 <= m_pageBottom) return;
    // A heading already at the page's top gains nothing from a new page.
    if (headingY > m_cursor.topY) continueOnNewPage();
    m_keptFigureLine = m_lineNumber + lines;
}

void PrintFileLoader::bitmap(std::string_view line, std::size_t at) {
    const int lineOffset = m_control.currentY() - m_cursor.curY;
    // The file name starts at character 20; width and height in mm are characters 12–14 and 16–18.
    QString file = field(line, at, 20);
    if (file.contains(QLatin1String("%TMPDIR%"))) {
        file = m_doc.context().printFileFolder + file.mid(8);
    }
    if (file.contains(QLatin1String("%APPDIR%"))) {
        file = m_doc.context().programFolder + file.mid(8);
    }
    const auto [xMm, yMm] = commandPosition(line, at);
    const bool placed = m_lineHeightOverride;
    const int x = MmToTwips(xMm);
    int y = MmToTwips(yMm);
    double scale = 1;
    const int width = ToInt32HalfEven(fieldNumber(field(line, at, 12, 3))).value_or(0);
    const int height = ToInt32HalfEven(fieldNumber(field(line, at, 16, 3))).value_or(0);
    if (width != 0) {
        // Set before loading, so a picture that cannot be read still takes the line height given.
        m_lineHeightMm = height;
        const QImage picture = m_doc.loadCache().picture(file, QSizeF(width, height));
        if (!picture.isNull()) {
            if (placed) std::tie(y, scale) = fitBox(y, height);
            m_lineHeightMm = height * scale;
            m_control.drawPicture(picture, x, y, MmToTwips(width * scale),
                                  MmToTwips(height * scale),
                                  m_doc.loadCache().encodedPicture(file));
            m_pageMarked = true;
        }
    } else {
        const QImage picture = m_doc.loadCache().picture(file);
        if (!picture.isNull()) {
            // Its own height at 96 dpi, as the picture box measures it.
            const double ownHeightMm = picture.height() / 96.0 * 25.4;
            if (placed) std::tie(y, scale) = fitBox(y, ownHeightMm);
            // Only a fitted picture that was shrunk gets an explicit size; otherwise 0, 0 draws it
            // at its own size.
            if (scale < 1) {
                m_control.drawPicture(
                    picture, x, y, MmToTwips(picture.width() / 96.0 * 25.4 * scale),
                    MmToTwips(ownHeightMm * scale), m_doc.loadCache().encodedPicture(file));
            } else {
                m_control.drawPicture(picture, x, y, 0, 0, m_doc.loadCache().encodedPicture(file));
            }
            m_lineHeightMm = ownHeightMm * scale;
            m_pageMarked = true;
        }
    }
    m_control.setCurrentX(m_cursor.leftX);
    m_control.setCurrentY(m_cursor.curY + lineOffset);
}

}  // namespace preview
