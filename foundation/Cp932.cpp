/*
 * Converts text between CP932 (Shift_JIS) bytes and UTF-8 through iconv, writing '?' for each byte
 * or character that cannot be converted, and measures or cuts text by its CP932 byte length.
 * convertWith is the shared conversion loop: Converter opens a fresh UTF-8 to CP932 conversion for
 * each call, while a Decoder keeps one CP932 to UTF-8 conversion open across calls. The truncation
 * helpers encode text to learn its width and never split a double-byte character.
 */
#include "foundation/Cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace cp932 {
namespace {

// iconv_open returns (iconv_t)-1 when the platform has no conversion between the two charsets;
// that case becomes an exception rather than a handle every later call would fail on.
iconv_t openConversion(const char* to, const char* from) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    return cd;
}

// Converts as much as possible; returns false on an invalid or unconvertible sequence,
// leaving in/inLeft at that sequence.
bool convertWith(iconv_t cd, const char*& in, std::size_t& inLeft, std::string& out) {
    // glibc's CP932 conversion costs about 15 us a call whatever it converts: a small buffer
    // made a long text cost 90 ns a byte instead of 4.
    char buffer[16384];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // iconv takes a non-const char** but only reads the input, so the cast is needed just to
        // fit its signature.
        char* inPtr = const_cast<char*>(in);
        const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        in = inPtr;
        // Output is appended before the error check, so what converted ahead of a bad sequence is
        // kept.
        out.append(buffer, sizeof buffer - outLeft);
        if (rc == static_cast<std::size_t>(-1)) {
            // E2BIG only means the buffer filled up; it has already been drained into out, so the
            // loop runs again from where iconv stopped.
            if (errno == E2BIG) continue;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
            return false;
        }
    }
    return true;
}

// RAII handle of one iconv conversion.
class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(openConversion(to, from)) {}
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool convert(const char*& in, std::size_t& inLeft, std::string& out) {
        return convertWith(m_cd, in, inLeft, out);
    }

  private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
std::size_t utf8SequenceLength(unsigned char c) {
    // Lead bytes F0–F4 start four-byte sequences, E0–EF three and C2–DF two; continuation bytes,
    // C0, C1 and F5–FF count as 1, so a skip always moves forward. For example, 0xE3 gives 3.
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    return 1;
}

}  // namespace

std::string toUtf8(std::string_view sjis) {
    // Opens and closes a conversion on every call; a caller converting many strings can keep one
    // Decoder instead.
    return Decoder().toUtf8(sjis);
}

Decoder::Decoder() : m_cd(openConversion("UTF-8", "CP932")) {}

Decoder::~Decoder() {
    iconv_close(static_cast<iconv_t>(m_cd));
}

std::string Decoder::toUtf8(std::string_view sjis) {
    std::string out;
    // The reserve is only a hint; the string grows past it when needed.
    out.reserve(sjis.size() * 3 / 2);
    const char* in = sjis.data();
    std::size_t left = sjis.size();
    // Each failure writes '?' and skips exactly one byte before resuming, so after a bad
    // double-byte pair its second byte is decoded on its own.
    while (!convertWith(static_cast<iconv_t>(m_cd), in, left, out)) {
        out += '?';
        ++in;
        --left;
    }
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    Converter conv("CP932", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    // A whole UTF-8 sequence is skipped so that one unencodable character gives one '?'; std::min
    // keeps a sequence cut short at the end from running past the input. A four-byte emoji
    // starting with 0xF0, for example, becomes a single '?'.
    while (!conv.convert(in, left, out)) {
        const std::size_t skip =
            std::min(left, utf8SequenceLength(static_cast<unsigned char>(*in)));
        out += '?';
        in += skip;
        left -= skip;
    }
    return out;
}

// True only when the whole text converts with no substitution; an empty string gives true.
bool canEncode(std::string_view utf8) {
    Converter conv("CP932", "UTF-8");
    std::string out;
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    return conv.convert(in, left, out);
}

std::size_t byteLength(std::string_view utf8) {
    // Each '?' written for an unencodable character counts as one byte.
    return fromUtf8(utf8).size();
}

std::string_view cutAtBoundary(std::string_view sjis, std::size_t maxBytes) {
    if (sjis.size() <= maxBytes) return sjis;
    std::size_t pos = 0;
    while (pos < maxBytes) {
        // This walks character by character and stops before a double-byte character that would
        // straddle the limit: with maxBytes 3 and "AB" followed by one double-byte character, pos
        // goes 0→1→2, and 2+2 > 3 stops at 2.
        const std::size_t width = isDoubleByteAt(sjis, pos) ? 2 : 1;
        if (pos + width > maxBytes) break;
        pos += width;
    }
    return sjis.substr(0, pos);
}

std::string truncateUtf8ToBytes(std::string_view utf8, std::size_t maxBytes) {
    const std::string sjis = fromUtf8(utf8);
    // When the text fits, the input comes back unchanged rather than its '?'-substituted
    // re-encoding.
    if (sjis.size() <= maxBytes) return std::string(utf8);
    std::string out;
    std::size_t bytes = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t len =
            std::min(utf8.size() - pos, utf8SequenceLength(static_cast<unsigned char>(utf8[pos])));
        const std::string_view ch = utf8.substr(pos, len);
        // Each character is measured by its own encoding, so an unencodable one counts as a
        // one-byte '?'. With maxBytes 3, "aあい" keeps "aあ" (1+2 bytes), because い would make 5.
        const std::size_t width = fromUtf8(ch).size();
        if (bytes + width > maxBytes) break;
        out += ch;
        bytes += width;
        pos += len;
    }
    return out;
}

}  // namespace cp932
