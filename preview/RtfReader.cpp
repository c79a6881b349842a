#include "preview/RtfReader.h"

#include <array>
#include <map>

#include "formats/PrintFile.h"
#include "foundation/Cp932.h"

namespace preview {

namespace {

// Character formatting in force in one group.
struct GroupState {
    int font = -1;       // \fN; -1 none
    int sizeHalfPt = 0;  // \fsN; 0 none
    bool bold = false, italic = false, underline = false;
    int unicodeSkip = 1;  // \ucN
    bool skip = false;    // inside a destination that is not text
    // Set in the group holding \fonttbl and copied into its inner groups, so each entry's bytes go
    // to the font-name buffer instead of the text.
    bool fontTable = false;
};

// Destinations whose content is not text of the document.
bool isSkippedDestination(std::string_view word) {
    // Only ever compared with the first control word after an opening brace, so a word such as
    // \info elsewhere in a group does nothing.
    static constexpr std::array<std::string_view, 28> kSkipped = {
        "colortbl",  "stylesheet",        "info",      "pict",     "object",
        "header",    "headerl",           "headerr",   "headerf",  "footer",
        "footerl",   "footerr",           "footerf",   "footnote", "fldinst",
        "listtable", "listoverridetable", "revtbl",    "rsidtbl",  "themedata",
        "generator", "latentstyles",      "datastore", "xmlnstbl", "colorschememapping",
        "filetbl",   "pgdsctbl",          "mmathPr"};
    for (std::string_view s : kSkipped) {
        if (s == word) return true;
    }
    return false;
}

// ASCII letters only: a control word's name ends at the first other byte, which is its delimiter,
// a digit or the '-' that begins its parameter.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Returns -1 for a byte that is not a hex digit; controlSymbol then leaves the two bytes after \'
// unread, and run() takes them as ordinary text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The stack holds one base group pushed by run(), which closeGroup never pops, so state() always
// has a top and a stray '}' cannot empty it.
class Parser {
  public:
    Parser(std::string_view bytes, const RtfSink& sink) : m_in(bytes), m_sink(sink) {}

    // Source line breaks are not text in RTF and are dropped; only a backslash before a line break
    // ends a paragraph. The last run is flushed when the bytes end or the sink stops.
    void run() {
        m_stack.push_back(GroupState{});
        while (m_at < m_in.size() && !m_stopped) {
            const char c = m_in[m_at];
            if (c == '{') {
                ++m_at;
                openGroup();
            } else if (c == '}') {
                ++m_at;
                closeGroup();
            } else if (c == '\\') {
                ++m_at;
                controlWord();
            } else if (c == '\r' || c == '\n') {
                ++m_at;
            } else {
                ++m_at;
                addByte(c);
            }
        }
        flushText();
    }

  private:
    GroupState& state() { return m_stack.back(); }

    void openGroup() {
        // Beyond kMaxRtfDepth the stack stops growing; m_overflow counts the opens not pushed, so
        // their closes pair with them and skipping() stays true until the outermost of them
        // closes.
        if (m_stack.size() >= static_cast<std::size_t>(kMaxRtfDepth)) {
            ++m_overflow;  // too deep: everything inside is skipped
            return;
        }
        // The inner group starts as a copy of the outer formatting, so changes inside it vanish at
        // its close.
        GroupState inner = state();
        m_stack.push_back(inner);
        // Marks the next control word as the group's first, the only place a destination name is
        // recognised.
        m_groupStart = true;
    }

    void closeGroup() {
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // A font entry whose closing ';' is missing is still stored when its group closes.
        if (state().fontTable) finishFontEntry();
        // The base group stays, so surplus closing braces are ignored.
        if (m_stack.size() > 1) m_stack.pop_back();
        m_groupStart = false;
    }

    bool skipping() const {
        return m_overflow > 0 || m_stack.back().skip || m_stack.back().fontTable;
    }

    // Reads up to 32 letters, an optional '-' and digits, and swallows one space delimiter.
    // Example: "\fs24 " gives word "fs" with parameter 24; "\b0" gives "b" with 0; "\b" alone has
    // no parameter.
    void controlWord() {
        if (m_at >= m_in.size()) return;
        const char c = m_in[m_at];
        if (!isLetter(c)) {
            ++m_at;
            controlSymbol(c);
            return;
        }
        const std::size_t begin = m_at;
        while (m_at < m_in.size() && isLetter(m_in[m_at]) && m_at - begin < 32) ++m_at;
        const std::string_view word = m_in.substr(begin, m_at - begin);
        bool hasParam = false;
        long param = 0;
        bool negative = false;
        if (m_at < m_in.size() && m_in[m_at] == '-') {
            negative = true;
            ++m_at;
        }
        while (m_at < m_in.size() && m_in[m_at] >= '0' && m_in[m_at] <= '9') {
            // The value stops growing once it reaches 10,000,000, so the long cannot overflow,
            // though the remaining digits are still consumed: 99999999999 ends as 99999999.
            if (param < 10'000'000) param = param * 10 + (m_in[m_at] - '0');
            hasParam = true;
            ++m_at;
        }
        if (negative) param = -param;
        if (m_at < m_in.size() && m_in[m_at] == ' ') ++m_at;
        // Cleared before applyWord so only the first word after a brace can open a destination.
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        applyWord(word, hasParam, static_cast<int>(param), groupStart);
    }

    // A backslash, '{' or '}' after a backslash is that literal character.
    void controlSymbol(char c) {
        m_groupStart = false;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                addByte(c);
                break;
            // \'xx is one CP932 byte added through the byte buffer, so a double-byte character
            // written as two escapes is decoded whole in flushBytes.
            case '\'': {
                if (m_at + 1 < m_in.size()) {
                    const int hi = hexValue(m_in[m_at]), lo = hexValue(m_in[m_at + 1]);
                    if (hi >= 0 && lo >= 0) {
                        m_at += 2;
                        if (m_pendingSkip > 0) {
                            --m_pendingSkip;
                        } else {
                            addByte(static_cast<char>(hi * 16 + lo));
                        }
                    }
                }
                break;
            }
            case '~':
                addByte(' ');
                break;
            case '_':
                addByte('-');
                break;
            case '*':
                state().skip = true;
                break;  // an ignorable destination
            // A backslash before a source line break ends a paragraph as \par does.
            case '\n':
            case '\r':
                paragraphEnd();
                break;
            default:
                break;
        }
    }

    void applyWord(std::string_view w, bool hasParam, int param, bool groupStart) {
        // Non-text destinations are recognised only as the group's first word; the whole group,
        // inner groups included, is then dropped by skipping().
        if (groupStart && isSkippedDestination(w)) {
            state().skip = true;
            return;
        }
        // \fonttbl turns its group into the font table wherever it appears in the group.
        if (w == "fonttbl") {
            state().fontTable = true;
            return;
        }
        GroupState& s = state();
        // A toggle without a parameter, or with a nonzero one, is on: \b and \b1 set bold, \b0
        // clears it.
        const bool on = !hasParam || param != 0;
        if (w == "f") {
            // Inside the font table \fN numbers the entry being read rather than choosing the text
            // font.
            if (s.fontTable)
                m_fontNumber = param;
            else
                s.font = param;
        } else if (w == "fs") {
            // Half points; values outside 1 to 3276 fall back to 0, the body size. \fs24 becomes
            // 12 pt in flushText.
            s.sizeHalfPt = (param > 0 && param <= 3276) ? param : 0;
        } else if (w == "b") {
            s.bold = on;
        } else if (w == "i") {
            s.italic = on;
        } else if (w == "ul") {
            s.underline = on;
        } else if (w == "ulnone") {
            s.underline = false;
        } else if (w == "plain") {
            s.bold = s.italic = s.underline = false;
            s.sizeHalfPt = 0;
        } else if (w == "uc") {
            s.unicodeSkip = (param >= 0 && param <= 8) ? param : 1;
        } else if (w == "u") {
            const int unit = param < 0 ? param + 65536 : param;
            if (unit > 0 && unit < 65536) addText(QString(QChar(static_cast<char16_t>(unit))));
            m_pendingSkip = s.unicodeSkip;
        } else if (w == "par" || w == "line" || w == "sect") {
            paragraphEnd();
        } else if (w == "page") {
            paragraphEnd();
            // The page break follows the paragraph end and any pending text, so layout receives
            // them in document order.
            flushText();
            if (!skipping()) hand({RtfItem::Kind::PageBreak, {}, {}, 0, false, false, false});
        } else if (w == "tab") {
            // A tab becomes four blanks.
            addText(QStringLiteral("    "));
        } else if (w == "emdash") {
            addText(QStringLiteral("—"));
        } else if (w == "endash") {
            addText(QStringLiteral("–"));
        } else if (w == "bullet") {
            addText(QStringLiteral("•"));
        }
    }

    void addByte(char c) {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (m_overflow > 0 || state().skip) return;
        // In the font table the bytes up to ';' are the current entry's name.
        if (state().fontTable) {
            if (c == ';') {
                finishFontEntry();
            } else {
                m_fontBytes.push_back(c);
            }
            return;
        }
        if (skipping()) return;
        // The format is checked before the byte is kept, so one run never mixes two formats.
        ensureFormat();
        m_bytes.push_back(c);
    }

    void ensureFormat() {
        // When the current group's formatting differs from the collected run's, the run is handed
        // on first and the new key becomes the run's.
        if (m_format == formatKey()) return;
        flushText();
        m_format = formatKey();
    }

    void addText(const QString& text) {
        if (skipping()) return;
        ensureFormat();
        // Pending raw bytes are decoded first so the text keeps its place after them.
        flushBytes();
        m_text += text;
    }

    void finishFontEntry() {
        // An entry needs a name and a number from \fN; a repeated number replaces its name, and
        // once 4096 numbers are held no further entry is stored.
        if (!m_fontBytes.empty() && m_fontNumber >= 0 && m_fonts.size() < 4096) {
            m_fonts[m_fontNumber] = QString::fromStdString(cp932::toUtf8(m_fontBytes)).trimmed();
        }
        m_fontBytes.clear();
        m_fontNumber = -1;
    }

    // The formatting of the text collected now, to split runs where it changes.
    std::array<int, 5> formatKey() const {
        const GroupState& s = m_stack.back();
        return {s.font, s.sizeHalfPt, s.bold, s.italic, s.underline};
    }

    // Bytes are decoded together, so a CP932 lead byte and its trail byte from separate escapes
    // become one character.
    void flushBytes() {
        if (m_bytes.empty()) return;
        m_text += QString::fromStdString(cp932::toUtf8(m_bytes));
        m_bytes.clear();
    }

    void flushText() {
        flushBytes();
        if (m_text.isEmpty()) return;
        RtfItem item;
        item.text = std::move(m_text);
        const auto& f = m_format;
        // A font number absent from the table leaves fontName empty.
        const auto font = m_fonts.find(f[0]);
        if (font != m_fonts.end()) item.fontName = font->second;
        // Half points to points; 0 stays 0, the body size.
        item.fontSize = f[1] / 2.0;
        item.bold = f[2] != 0;
        item.italic = f[3] != 0;
        item.underline = f[4] != 0;
        // Cleared so the next run starts empty whatever the move left behind.
        m_text.clear();
        hand(std::move(item));
    }

    void paragraphEnd() {
        // Paragraph ends inside skipped groups are dropped along with their text.
        if (skipping()) return;
        flushText();
        hand({RtfItem::Kind::ParagraphEnd, {}, {}, 0, false, false, false});
    }

    // Hands an item on; a sink that takes no more stops the parse.
    void hand(RtfItem&& item) {
        if (!m_stopped && !m_sink(std::move(item))) m_stopped = true;
    }

    std::string_view m_in;
    std::size_t m_at = 0;
    std::vector<GroupState> m_stack;
    // Group opens past kMaxRtfDepth not yet closed.
    int m_overflow = 0;
    bool m_groupStart = false;
    int m_pendingSkip = 0;
    std::string m_bytes;
    QString m_text;
    std::array<int, 5> m_format{-1, 0, 0, 0, 0};  // of m_bytes and m_text
    std::map<int, QString> m_fonts;
    std::string m_fontBytes;
    // Number of the font-table entry being read; -1 until \fN names it.
    int m_fontNumber = -1;
    const RtfSink& m_sink;
    bool m_stopped = false;
};

// Each non-empty line becomes one text item in the body font, decoded from CP932, then a paragraph
// end; an empty line gives the paragraph end alone, so blank lines keep their height.
void plainText(std::string_view bytes, const RtfSink& sink) {
    PrintFileLines lines(bytes);
    std::string_view line;
    while (lines.next(line)) {
        if (!line.empty()) {
            RtfItem item;
            item.text = QString::fromStdString(cp932::toUtf8(line));
            if (!sink(std::move(item))) return;
        }
        if (!sink({RtfItem::Kind::ParagraphEnd, {}, {}, 0, false, false, false})) return;
    }
}

}  // namespace

bool ParseRtf(std::string_view bytes, const RtfSink& sink) {
    // Leading blanks and line breaks are passed over only for the "{\rtf" test; the parser and
    // plainText still receive the untrimmed bytes.
    std::string_view start = bytes;
    while (!start.empty() &&
           (start.front() == ' ' || start.front() == '\r' || start.front() == '\n')) {
        start.remove_prefix(1);
    }
    if (start.substr(0, 5) != "{\\rtf") {
        plainText(bytes, sink);
        return false;
    }
    Parser(bytes, sink).run();
    return true;
}

RtfDocument ParseRtf(std::string_view bytes) {
    RtfDocument doc;
    // Every item is kept in order in the document; the collector never stops the parse.
    doc.isRtf = ParseRtf(bytes, [&doc](RtfItem&& item) {
        doc.items.push_back(std::move(item));
        return true;
    });
    return doc;
}

}  // namespace preview
