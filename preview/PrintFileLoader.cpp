/*
 * Lays a print file's CP932 bytes out on the preview control's pages on a fixed character grid,
 * one line at a time. Each line's characters collect as pending pieces (runs in one font) with one
 * advance per character in m_cells. They reach the control only when the line ends, wraps, or
 * holds too many cells, so that the last word can still move to the next line. begin() reads the
 * fonts, pitches and margins that layOutLine depends on, so it comes before any layout. The cursor
 * is shared with the document, and every step stops once the document reports it is full.
 */
#include "preview/PrintFileLoader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "formats/PrintFile.h"
#include "foundation/Cp932.h"
#include "foundation/Numeric.h"
#include "preview/PageModel.h"

namespace preview {

namespace {

// The 22 placeholder capitals "АБВГДЕЁЖЗИЙКЛМНОПРСТУФ" (CP932 0x8440-0x8455) are printed in
// the font that holds the system's own characters.
constexpr const char* kPlaceholderFont = "QMX外字";

// Characters of a line held back from the control at most (far more than a line holds at any
// sensible size): beyond it the pending text is handed over, so the loader holds a few bytes
// per byte of the file.
constexpr std::size_t kMaxPendingCells = 4096;

// The cursor stops at the model's largest coordinate: a line of a hundred million characters
// (or as many lines without a page break) cannot overflow it.
int advanced(int position, int by) {
    // The sum is taken in long long so two ints cannot overflow before the clamp; maxCoordinate
    // plus any advance comes back as maxCoordinate.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(position) + by,
                                                  -PageModelLimits::maxCoordinate,
                                                  PageModelLimits::maxCoordinate));
}

// One byte must be an ASCII space; two bytes must be the CP932 full-width space 0x81 0x40.
bool isBlank(std::string_view character) {
    return character.size() == 1
               ? character[0] == ' '
               : character.size() == 2 && character[0] == '\x81' && character[1] == '\x40';
}

bool isPlaceholder(std::string_view bytes) {
    return bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) == 0x84 &&
           static_cast<unsigned char>(bytes[1]) >= 0x40 &&
           static_cast<unsigned char>(bytes[1]) <= 0x55;
}

}  // namespace

PrintFileLoader::PrintFileLoader(PreviewDocument& document, FigureDrawer drawFigure)
    : m_doc(document),
      m_control(document.control()),
      m_cursor(document.cursor()),
      m_drawFigure(std::move(drawFigure)) {
    // Lines of up to 256 characters add cells without reallocating.
    m_cells.reserve(256);
}

// Size 1 is set and read back first and size 0 last, so body size 0 stays in force for the metrics
// measured next. Sizes are kept as the control's applied size times 100, so advanceFor compares
// integers.
void PrintFileLoader::begin() {
    const PageSettings& s = m_doc.settings();
    m_bodyFontName = s.bodyFontName;
    m_bodySize0 = s.bodySize0;
    m_bodySize1 = s.bodySize1;
    m_cursor.leftX = m_control.marginLeft();
    m_cursor.topY = m_control.marginTop();
    m_currentBaseSize = m_bodySize0;
    m_control.setFontName(m_bodyFontName);
    setSize(m_bodySize1);
    m_size1x100 = readBackSize100();
    setSize(m_bodySize0);
    m_size0x100 = m_curSize100 = readBackSize100();
    measureBaseCharMetrics();
    m_lineAdvance = m_linePitch;
    m_cursor.curY = m_cursor.topY;
    pageBegun();
}

// Limits are read from the paper on every page, so each page gets the bottom and right limits of
// its own paper size.
void PrintFileLoader::pageBegun() {
    const QSize paper = m_control.paperSizeTwips();
    m_pageBottom = paper.height() - m_control.marginBottom();
    m_rightLimit = paper.width() - m_control.marginRight();
    m_pageMarked = false;
}

// A line at the page's top never overflows, so a line taller than the body still lands there
// instead of moving from page to page.
bool PrintFileLoader::lineOverflows() const {
    return m_cursor.curY > m_cursor.topY &&
           static_cast<long long>(m_cursor.curY) + m_linePitch > m_pageBottom;
}

// The font, x and the control's y offset from the line are saved before newPage resets them. With
// nothing printed yet, the page stays and only the cursor moves up to its top.
void PrintFileLoader::continueOnNewPage() {
    const FontSpec font = m_control.font();
    const int curX = m_cursor.curX;
    const int x = m_control.currentX();
    const int offset = m_control.currentY() - m_cursor.curY;
    if (m_pageMarked) {
        // The new-page event puts the cursor at the page's top and the body font back.
        m_control.newPage();
        // Once set, the stop flag stays set.
        m_stopped = m_stopped || m_doc.documentFull();
        pageBegun();
        m_cursor.curX = curX;
        m_control.setFont(font);
    }
    m_cursor.curY = m_cursor.topY;
    m_control.setCurrentX(x);
    m_control.setCurrentY(m_cursor.curY + offset);
}

bool PrintFileLoader::printsSomething(std::string_view bytes, bool underline) {
    if (underline) return !bytes.empty();
    // Half-width and full-width blanks print nothing.
    for (std::size_t k = 0; k < bytes.size();) {
        // Bytes are stepped one CP932 character at a time, so a trail byte is never tested on its
        // own.
        const std::size_t length = cp932::isDoubleByteAt(bytes, k) ? 2 : 1;
        if (!isBlank(bytes.substr(k, length))) return true;
        k += length;
    }
    return false;
}

std::pair<int, double> PrintFileLoader::fitBox(int top, double heightMm) {
    // 1440 twips to the inch and 25.4 mm to the inch, so 50.8 mm gives 2880 twips. The negated
    // test also returns NaN heights unchanged.
    const double height = heightMm / 25.4 * 1440.0;
    if (!(height > 0) || top + height <= m_pageBottom) return {top, 1.0};
    // A box already at the page's top, or the figure already kept below its heading, is not moved
    // again and is only scaled.
    if (top > m_cursor.topY && m_lineNumber != m_keptFigureLine) {
        continueOnNewPage();
        top = m_cursor.topY;
    }
    const double room = static_cast<double>(m_pageBottom) - top;
    // Example: bottom 14000, top 1440, height 14000 leaves room 12560, so the scale is about
    // 0.897.
    return {top, room > 0 && height > room ? room / height : 1.0};
}

void PrintFileLoader::layOutFile(std::string_view bytes) {
    PrintFileLines lines(bytes);
    std::string_view line;
    while (!m_stopped && lines.next(line)) {
        ++m_lineNumber;
        // The line reader is passed by value, so the look-ahead does not consume lines.
        keepHeadingWithFigure(line, lines);
        layOutLine(line);
    }
}

void PrintFileLoader::layOutLine(std::string_view line) {
    m_cursor.curX = m_cursor.leftX;
    m_control.setCurrentX(m_cursor.curX);
    m_control.setCurrentY(m_cursor.curY);
    m_lineHeightOverride = false;
    m_line = line;
    m_afterBlank = false;
    m_wordCell = kNoCell;

    std::size_t i = 0;
    while (i < line.size() && !m_stopped) {
        // When a command is found, execPrintCommand moves i past it. It may print or add pages, so
        // fullness is checked right after.
        if (execPrintCommand(line, i)) {
            m_stopped = m_doc.documentFull();
            continue;
        }
        const bool doubleByte = cp932::isDoubleByteAt(line, i);
        const std::size_t length = doubleByte ? 2 : 1;
        const int advance = advanceFor(doubleByte);
        const std::string_view character = line.substr(i, length);
        const bool passesMargin = static_cast<long long>(m_cursor.curX) + advance > m_rightLimit;
        const bool blank = isBlank(character);
        if (blank) {
            m_afterBlank = true;
            // A blank past the margin ends the piece and takes no cell, so it is left out, yet it
            // still moves the cursor.
            if (passesMargin) {
                closePiece();
                m_cursor.curX = advanced(m_cursor.curX, advance);
                i += length;
                continue;
            }
        } else {
            // The first non-blank after a blank starts a word, and wrapLine moves the word from
            // this cell, byte and x.
            if (std::exchange(m_afterBlank, false)) {
                m_wordCell = m_cells.size();
                m_wordByte = i;
                m_wordX = m_cursor.curX;
            }
            // A character already at the left margin is placed even if too wide, so wrapping
            // cannot repeat without end.
            if (passesMargin && m_cursor.curX > m_cursor.leftX) {
                wrapLine(advance);
                if (m_stopped) break;
            }
        }
        const bool visible = !blank || m_underline;
        // Only characters that leave a mark start a new page, so trailing blanks never do.
        if (visible && lineOverflows()) {
            continueOnNewPage();
            if (m_stopped) break;
        }
        const bool placeholder = isPlaceholder(character);
        // A placeholder always starts a piece in the placeholder font, and its piece is closed, so
        // the next character starts a new piece as well.
        if (!placeholder && !m_pieces.empty() && m_pieces.back().open) {
            PendingPiece& piece = m_pieces.back();
            if (visible && piece.firstVisible == kNoCell) piece.firstVisible = m_cells.size();
            piece.end = i + length;
            ++piece.cells;
            m_cells.push_back(advance);
        } else {
            addCharacter(i, length, advance, placeholder, visible);
        }
        // Past the cap, everything pending is handed over, which also clears the word mark, so
        // that word can no longer move.
        if (m_cells.size() >= kMaxPendingCells) {
            recordAll();
            m_stopped = m_doc.documentFull();
        }
        m_cursor.curX = advanced(m_cursor.curX, advance);
        i += length;
    }
    recordAll();
    m_stopped = m_stopped || m_doc.documentFull();
    m_control.setCurrentX(m_cursor.curX);
    // A height set by a command applies to this line only; it is cleared at the start of each
    // line.
    m_cursor.curY =
        advanced(m_cursor.curY, m_lineHeightOverride ? MmToTwips(m_lineHeightMm) : m_lineAdvance);
}

void PrintFileLoader::wrapLine(int advance) {
    const int leftX = m_cursor.leftX;
    if (m_wordCell != kNoCell && m_wordX > leftX) {
        // The word moves whole; the blanks before it stay at the end of this line.
        const int shift = leftX - m_wordX;
        recordBefore(m_wordCell, m_wordByte, m_wordX);
        for (PendingPiece& piece : m_pieces) piece.x += shift;
        m_cursor.curX += shift;
        nextLine();
        if (lineOverflows()) continueOnNewPage();
        if (m_stopped) return;
    }
    // This holds when the moved word alone still passes the margin or no word was marked; the
    // pending text is then written and the character goes on at the left margin.
    if (static_cast<long long>(m_cursor.curX) + advance > m_rightLimit && m_cursor.curX > leftX) {
        // A word longer than the whole line breaks at the margin.
        recordAll();
        m_cursor.curX = leftX;
        nextLine();
    }
    // The mark is cleared, so a later wrap moves only a word begun after a later blank.
    m_wordCell = kNoCell;
}

void PrintFileLoader::nextLine() {
    // The control's offset from the line (raised or lowered text) is carried to the next line.
    const int offset = m_control.currentY() - m_cursor.curY;
    m_cursor.curY = advanced(m_cursor.curY, m_lineAdvance);
    m_control.setCurrentY(m_cursor.curY + offset);
}

void PrintFileLoader::addCharacter(std::size_t at, std::size_t length, int advance,
                                   bool placeholder, bool visible) {
    PendingPiece piece;
    piece.begin = at;
    piece.end = at + length;
    piece.firstCell = m_cells.size();
    piece.cells = 1;
    piece.firstVisible = visible ? piece.firstCell : kNoCell;
    piece.x = m_cursor.curX;
    // The offset is kept relative to curY, so a piece that moves to another line or page keeps its
    // raise.
    piece.yOffset = m_control.currentY() - m_cursor.curY;
    piece.font = m_control.font();
    if (placeholder) piece.font.name = QString::fromUtf8(kPlaceholderFont);
    piece.open = !placeholder;
    m_pieces.push_back(std::move(piece));
    m_cells.push_back(advance);
}

void PrintFileLoader::recordBefore(std::size_t cell, std::size_t byte, int x) {
    m_wordCell = kNoCell;
    if (m_pieces.empty()) return;
    // The control's font, x and y are restored at the end, so layout continues as if nothing had
    // been printed. Fonts are switched only when a piece's font differs from the one in force.
    const FontSpec font = m_control.font();
    const FontSpec* inForce = &font;
    const int currentX = m_control.currentX(), currentY = m_control.currentY();
    std::size_t done = 0;
    for (; done < m_pieces.size() && m_pieces[done].firstCell < cell; ++done) {
        PendingPiece& piece = m_pieces[done];
        if (!(piece.font == *inForce)) {
            m_control.setFont(piece.font);
            inForce = &piece.font;
        }
        // Example: a piece at cell 3 with 5 cells, cut at cell 6, records 3 cells; its other 2
        // stay pending and are renumbered from cell 0 below.
        const std::size_t cells = std::min(piece.cells, cell - piece.firstCell);
        if (cells == piece.cells) {
            recordPiece(piece, piece.end, cells, piece.firstVisible != kNoCell);
            continue;
        }
        // The cut falls inside this piece, before a word: its rest stays pending, and shows.
        recordPiece(piece, byte, cells, piece.firstVisible < cell);
        piece.begin = byte;
        piece.firstCell = piece.firstVisible = cell;
        piece.cells -= cells;
        piece.x = x;
        break;
    }
    m_pieces.erase(m_pieces.begin(), m_pieces.begin() + static_cast<std::ptrdiff_t>(done));
    // Cells before the cut are dropped, and the remaining pieces' indices shift down by the same
    // count.
    m_cells.erase(m_cells.begin(), m_cells.begin() + static_cast<std::ptrdiff_t>(cell));
    for (PendingPiece& piece : m_pieces) {
        piece.firstCell -= cell;
        if (piece.firstVisible != kNoCell) piece.firstVisible -= cell;
    }
    if (inForce != &font) m_control.setFont(font);
    m_control.setCurrentX(currentX);
    m_control.setCurrentY(currentY);
}

void PrintFileLoader::recordPiece(const PendingPiece& piece, std::size_t end, std::size_t cells,
                                  bool visible) {
    const std::string_view bytes = m_line.substr(piece.begin, end - piece.begin);
    // A piece that starts right of the paper (either way up) is not recorded: not decoded
    // either; nor are blanks past the bottom margin.
    const QSize paper = m_control.paperSizeTwips();
    if (piece.x > std::max(paper.width(), paper.height()) || (!visible && lineOverflows())) {
        return;
    }
    m_control.setCurrentX(piece.x);
    m_control.setCurrentY(m_cursor.curY + piece.yOffset);
    const std::span<const int> advances(m_cells.data() + piece.firstCell, cells);
    QString text = decode(bytes);
    // Only a visible piece marks the page, so a page holding nothing but blanks still counts as
    // empty.
    m_pageMarked = m_pageMarked || visible;
    if (static_cast<std::size_t>(text.size()) == cells) {
        m_control.printTextOnGrid(text, advances);
        return;
    }
    // Bytes that are not valid CP932 decode to more or fewer units than characters: decode
    // character by character and give each its cell.
    text.clear();
    std::vector<int> units;
    std::size_t at = 0;
    for (const int advance : advances) {
        const std::size_t length = cp932::isDoubleByteAt(bytes, at) ? 2 : 1;
        const QString one = decode(bytes.substr(at, length));
        text += one;
        // The first unit takes the character's cell and any extra units take 0, so the grid does
        // not drift.
        for (qsizetype k = 0; k < one.size(); ++k) units.push_back(k == 0 ? advance : 0);
        at += length;
    }
    m_control.printTextOnGrid(text, units);
}

QString PrintFileLoader::decode(std::string_view bytes) {
    return QString::fromStdString(m_decoder.toUtf8(bytes));
}

int PrintFileLoader::advanceFor(bool doubleByte) const {
    // The body sizes use the grid as it is. Example: with wide 240 and narrow 120, a larger size
    // gives 480 and 240, and a smaller size gives 120 to both.
    const bool standard = m_curSize100 == m_size0x100 || m_curSize100 == m_size1x100;
    if (standard) return doubleByte ? m_widePitch : m_narrowPitch;
    if (m_curSize100 > m_size0x100) return doubleByte ? 2 * m_widePitch : m_widePitch;
    return m_narrowPitch;
}

void PrintFileLoader::setSize(double points) {
    m_control.setFontSize(points);
}

int PrintFileLoader::readBackSize100() const {
    // The size in hundredths is rounded half to even, and a failed conversion gives 0.
    return ToInt32HalfEven(m_control.font().size * 100.0).value_or(0);
}

void PrintFileLoader::measureBaseCharMetrics() {
    const TextExtent extent = m_control.measureText(QStringLiteral("あ"));
    // The width is made even so the half-width cell is exactly half: 241 gives 240 and 120.
    m_widePitch = extent.width % 2 != 0 ? extent.width - 1 : extent.width;
    m_narrowPitch = m_widePitch / 2;
    m_linePitch = extent.height;
}

void PrintFileLoader::measureCurrentCharHeight() {
    // Only the height is measured again; the grid pitches stay as begin measured them.
    m_currentCharHeight = m_control.measureText(QStringLiteral("あ")).height;
}

}  // namespace preview
