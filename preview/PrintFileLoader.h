#pragma once
// Lays a print file out on the pages of the preview control and carries out its inline
// commands (form feed, "?R1", "?M0", "?FG;..." and the rest).
//
// Every character stands on a fixed grid: a full-width cell is the measured width of "あ"
// made even (WidePitch), a half-width cell half of it (NarrowPitch); lines are LineAdvance
// apart. Text is measured only when the load starts and by the size commands; consecutive
// characters in one font go to the control as one run. Positions are twips.
//
// The loader works on the file's CP932 bytes. A command is recognised at a form feed or at a
// "?" followed by a known two-letter code (neither byte can be the second byte of a
// double-byte character); anything else prints as text. A failing command (a missing figure
// or bitmap file) ends only itself. Once the document is full (PreviewDocument::documentFull)
// the loader stops: stopped() says so.
//
// Pages end at the file's form feeds and wherever something would pass the bottom margin: a
// line whose first visible character (or heading) would reach below it continues at the top
// of a new page in the font it had, and a figure or picture placed by numeric coordinates
// whose box would reach below it goes to the top of a new page, shrunk when it is taller than
// the page's body. A heading followed by blank lines and a figure at the current position
// goes with the figure. Blank lines past the bottom margin print nothing and start no page,
// and on a page where nothing is printed yet the line or figure moves up to the page's top
// instead, so no page is left empty.
//
// Nothing passes the right margin: a character that would pass it goes on at the left margin
// of the next line, in the font, size and height it had. The line breaks after the last blank
// before that character, so the word that began there moves whole; only a word that already
// began at the left margin breaks at the margin. Blanks that would pass the margin are left
// out. So that a word can still move, the text of a line reaches the control only when the
// line ends, breaks, or meets a command that draws or tags ("?R1", "?R2", "?FG", "?BM", a form
// feed).

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/PrintFile.h"
#include "foundation/Cp932.h"
#include "preview/PreviewDocument.h"

namespace preview {

// Characters [begin, end) of the line with their cells [firstCell, firstCell + cells), the
// first at x, all at CurY + yOffset in one font; firstVisible is the first cell that leaves a
// mark (kNoCell: none).
inline constexpr std::size_t kNoCell = static_cast<std::size_t>(-1);
struct PendingPiece {
    std::size_t begin = 0, end = 0;
    std::size_t firstCell = 0, cells = 0;
    std::size_t firstVisible = kNoCell;
    int x = 0;
    int yOffset = 0;
    FontSpec font;
    bool open = true;  // the next character in the same font joins it
};

class PrintFileLoader {
  public:
    PrintFileLoader(PreviewDocument& document, FigureDrawer drawFigure);

    // Sets up fonts and grid metrics on the started document (the page loop's preparation).
    void begin();
    // Lays out every line of the file's bytes; lines end at LF or CR LF.
    void layOutFile(std::string_view bytes);
    // Lays out one line (without its line end).
    void layOutLine(std::string_view line);

    // The document was full: the rest of the file was not laid out.
    bool stopped() const { return m_stopped; }

    // Grid metrics, for tests.
    int widePitch() const { return m_widePitch; }
    int narrowPitch() const { return m_narrowPitch; }
    int linePitch() const { return m_linePitch; }
    int lineAdvance() const { return m_lineAdvance; }

  private:
    bool execPrintCommand(std::string_view line, std::size_t& i);
    void formFeed();
    // Notes the bottom limit of the page just begun.
    void pageBegun();
    // The current line stands below the page's top and its characters would pass the bottom
    // margin.
    bool lineOverflows() const;
    // The bytes hold a character that leaves a mark (blanks do when underlined).
    bool printsSomething(std::string_view bytes) const {
        return printsSomething(bytes, m_underline);
    }
    static bool printsSomething(std::string_view bytes, bool underline);
    // Goes on with the current line at the top of a new page (of this one while nothing is
    // printed on it), in the font it had.
    void continueOnNewPage();
    // A heading line followed, after blank lines, by a figure at the current position whose
    // paper area would not fit below the heading: the heading goes to a new page first, and
    // the figure stays below it there (shrunk to the room left when needed).
    void keepHeadingWithFigure(std::string_view line, PrintFileLines after);
    // Where a box `heightMm` high whose top would be at `top` (twips) goes: there when it ends
    // above the bottom margin; else at the top of a new page, and scaled to the room left
    // when still too tall. Returns its top and scale.
    std::pair<int, double> fitBox(int top, double heightMm);
    void outlineHeading(int level, std::string_view line, std::size_t at);
    void figure(std::string_view line, std::size_t at);
    void bitmap(std::string_view line, std::size_t at);
    // X and Y fields (chars 4-6 and 8-10) in mm, 0 replaced by the current position; sets
    // LineHeightOverride unless a field is "fix".
    std::pair<double, double> commandPosition(std::string_view line, std::size_t at);

    void setSize(double points);
    int readBackSize100() const;
    void measureBaseCharMetrics();
    void measureCurrentCharHeight();
    int advanceFor(bool doubleByte) const;
    // Begins a pending piece with a character of the line (a placeholder in a piece of its own).
    void addCharacter(std::size_t at, std::size_t length, int advance, bool placeholder,
                      bool visible);
    // The next character begins a new piece.
    void closePiece() {
        if (!m_pieces.empty()) m_pieces.back().open = false;
    }
    // Hands the pending text before cell `cell` (byte `byte` of the line, at x `x`) to the
    // control; what follows stays pending, from x on.
    void recordBefore(std::size_t cell, std::size_t byte, int x);
    void recordAll() { recordBefore(m_cells.size(), m_line.size(), m_cursor.curX); }
    void recordPiece(const PendingPiece& piece, std::size_t end, std::size_t cells, bool visible);
    // The character of `advance` at CurX would pass the right margin: goes on at the left
    // margin of the next line, taking the word begun after the last blank along.
    void wrapLine(int advance);
    void nextLine();
    QString decode(std::string_view bytes);

    PreviewDocument& m_doc;
    PreviewControl& m_control;
    LayoutCursor& m_cursor;
    FigureDrawer m_drawFigure;
    QString m_bodyFontName;
    // Sizes
    double m_bodySize0 = 0, m_bodySize1 = 0, m_currentBaseSize = 0;
    int m_size0x100 = 0, m_size1x100 = 0, m_curSize100 = 0;
    // Grid
    int m_widePitch = 0, m_narrowPitch = 0, m_linePitch = 0, m_lineAdvance = 0;
    int m_currentCharHeight = 0;
    bool m_lineHeightOverride = false;
    int m_pageBottom = 0;       // the page's height less its bottom margin
    bool m_pageMarked = false;  // something is printed on the current page
    std::size_t m_lineNumber = 0;
    std::size_t m_keptFigureLine = 0;  // line number of a figure kept below its heading (1-based)
    bool m_underline = false;          // blanks are visible while underlined
    double m_lineHeightMm = 0;
    // Pending text of the current line: pieces of one font and height, and the advance of
    // each of their characters.
    std::string_view m_line;
    std::vector<PendingPiece> m_pieces;
    std::vector<int> m_cells;
    int m_rightLimit = 0;  // the paper's width less its right margin
    // The word after the last blank of the line: its first cell, byte and x.
    bool m_afterBlank = false;
    std::size_t m_wordCell = kNoCell, m_wordByte = 0;
    int m_wordX = 0;
    cp932::Decoder m_decoder;
    bool m_stopped = false;
};

}  // namespace preview
