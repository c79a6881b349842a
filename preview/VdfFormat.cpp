/*
 * Saves a laid-out PageDocument in the VDF byte format and reads it back. encodeVdf writes, all
 * little-endian, a header with counts, the fonts, each picture as length-prefixed PNG or JPEG
 * bytes, then for each page its paper, text units, character x positions, items and tags, and an
 * end mark. Reading follows the same order through Reader, which checks every count against the
 * bytes left and the PageModelLimits totals and keeps the first failure. A WorkBudget is charged
 * as bytes are taken; when it runs out the document is cut, keeping what was read, rather than
 * refused.
 */
#include "preview/VdfFormat.h"

#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/EncodedPicture.h"
#include "formats/FileFailure.h"
#include "formats/PictureDecoder.h"
#include "formats/PictureStorage.h"
#include "formats/WorkBudget.h"

namespace preview {

namespace {

// Written after the last page; a whole read requires it and no bytes after it.
constexpr char kEndMark[4] = {'V', 'E', 'N', 'D'};
// Longest side in pixels allowed for a picture that is parsed or decoded.
constexpr int kMaxImageSide = 20000;

// Appends little-endian values to a growing byte array; take() moves the result out.
class Writer {
  public:
    void bytes(const void* data, std::size_t n) {
        m_out.append(static_cast<const char*>(data), static_cast<qsizetype>(n));
    }
    void u8(std::uint8_t v) { m_out.append(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v & 0xFF));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void units(const char16_t* text, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) u16(static_cast<std::uint16_t>(text[i]));
    }
    // A string is its count of UTF-16 units, then the units at two bytes each, as Reader::string
    // reads it.
    void string(const QString& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        units(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
    }
    QByteArray take() { return std::move(m_out); }

  private:
    QByteArray m_out;
};

// Reads little-endian values from bytes in memory or from a file streamed a window at a time
// (so a file is refused at its first fault without being read whole); the first failure
// sticks and names what was being read. A pointer from raw() lives until the next read.
class Reader {
  public:
    // Memory mode: m_data points into `bytes`, which must outlive the reader, and m_fd stays -1.
    explicit Reader(const QByteArray& bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.constData())),
          m_size(std::size_t(bytes.size())) {}
    // Streaming mode: size is the file's length known beforehand, and the descriptor's current
    // offset is taken as position 0.
    Reader(int fd, std::size_t size) : m_size(size), m_fd(fd) {}

    bool ok() const { return m_error.isEmpty(); }
    std::size_t position() const { return m_pos; }
    const QString& error() const { return m_error; }
    std::size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos == m_size; }

    // Keeps only the first message, with the position where it arose, and always returns false so
    // callers can return its result.
    bool fail(const QString& what) {
        if (m_error.isEmpty()) m_error = QStringLiteral("%1 (at byte %2)").arg(what).arg(m_pos);
        return false;
    }
    // Checks without moving; after any failure every later read fails too, so a sequence of reads
    // can be checked once at its end.
    bool take(std::size_t n, const char* what) {
        if (!ok()) return false;
        if (n > remaining()) return fail(QStringLiteral("the file ends inside %1").arg(what));
        return true;
    }
    // The next n bytes, without taking them.
    const unsigned char* peek(std::size_t n, const char* what) {
        // A non-null pointer for zero bytes tells an empty read apart from a failure.
        static constexpr unsigned char kNothing[1] = {0};
        if (!take(n, what)) return nullptr;
        if (n == 0) return kNothing;
        // In memory every byte is at hand; a streamed read can still come up short if the file is
        // shorter than its known size.
        if (m_fd >= 0 && !fill(n)) {
            fail(QStringLiteral("the file cannot be read inside %1").arg(what));
            return nullptr;
        }
        return m_data + (m_pos - m_windowStart);
    }
    const unsigned char* raw(std::size_t n, const char* what) {
        const unsigned char* p = peek(n, what);
        if (p) m_pos += n;
        return p;
    }
    // Passes over n bytes without reading them.
    bool skip(std::size_t n, const char* what) {
        if (!take(n, what)) return false;
        m_pos += n;
        // The window is dropped and the descriptor moved, so the bytes passed over are never read.
        if (m_fd >= 0) {
            m_window.clear();
            m_windowStart = m_pos;
            if (::lseek(m_fd, off_t(m_pos), SEEK_SET) < 0)
                return fail(QStringLiteral("the file cannot be read inside %1").arg(what));
        }
        return true;
    }
    std::uint8_t u8(const char* what) {
        const unsigned char* p = raw(1, what);
        // A failed read gives 0; callers test ok() before using values.
        return p ? p[0] : 0;
    }
    std::uint16_t u16(const char* what) {
        const unsigned char* p = raw(2, what);
        return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    std::uint32_t u32(const char* what) {
        const unsigned char* p = raw(4, what);
        return p ? std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                       (std::uint32_t(p[3]) << 24)
                 : 0;
    }
    std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }
    // A count of elements of at least minBytes each, at most `limit`.
    std::uint32_t count(const char* what, std::size_t minBytes, std::size_t limit) {
        // Example: 10 strings of at least 2 bytes need 20 bytes left; a count of 1,000,000 with
        // 100 bytes left fails before anything is allocated.
        const std::uint32_t n = u32(what);
        if (!ok()) return 0;
        if (n > limit || std::size_t(n) * minBytes > remaining()) {
            fail(QStringLiteral("the count of %1 (%2) is impossible").arg(what).arg(n));
            return 0;
        }
        return n;
    }
    std::int32_t coordinate(const char* what) {
        // The value is returned even when out of range; the stuck failure makes callers discard
        // it.
        const std::int32_t v = i32(what);
        if (ok() && (v < -PageModelLimits::maxCoordinate || v > PageModelLimits::maxCoordinate)) {
            fail(QStringLiteral("%1 %2 is out of range").arg(what).arg(v));
        }
        return v;
    }
    QString string(const char* what, std::size_t limit) {
        // After a count failure n is 0, and raw still fails on the stuck error, so an empty string
        // comes back.
        const std::uint32_t n = count(what, 2, limit);
        const unsigned char* p = raw(std::size_t(n) * 2, what);
        if (!p) return QString();
        QString s(static_cast<qsizetype>(n), Qt::Uninitialized);
        for (std::uint32_t i = 0; i < n; ++i) {
            s[i] = QChar(static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
        }
        return s;
    }

  private:
    // Read ahead 1 MiB at a time, less at the file's end, more when one read needs more.
    static constexpr std::size_t kWindow = 1 << 20;

    // Makes the n bytes at m_pos available in the window, reading on from the file.
    bool fill(std::size_t n) {
        // Unread window bytes past m_pos move to the start, then the window refills to max(n,
        // kWindow) bytes, never past the file's end. A 4-byte read with 100 bytes left in the
        // window reads nothing; a 16 MiB picture grows the window to 16 MiB.
        const std::size_t at = m_pos - m_windowStart;
        const std::size_t have = m_window.size() - at;
        if (have >= n) return true;
        if (have > 0) std::memmove(m_window.data(), m_window.data() + at, have);
        m_window.resize(std::min(std::max(n, kWindow), m_size - m_pos));
        m_windowStart = m_pos;
        std::size_t filled = have;
        while (filled < m_window.size()) {
            const ssize_t got = ::read(m_fd, m_window.data() + filled, m_window.size() - filled);
            // A read interrupted by a signal is retried.
            if (got < 0 && errno == EINTR) continue;
            // End of file or an error stops filling; a window shorter than n makes fill report
            // failure.
            if (got <= 0) break;
            filled += std::size_t(got);
        }
        m_window.resize(filled);
        // Reset because resize may move the vector's storage.
        m_data = m_window.data();
        return filled >= n;
    }

    const unsigned char* m_data = nullptr;
    std::size_t m_size;
    std::size_t m_pos = 0;
    QString m_error;
    // Streaming: the window holds the file's bytes from m_windowStart on.
    int m_fd = -1;
    std::vector<unsigned char> m_window;
    std::size_t m_windowStart = 0;
};

// Bytes a stored PNG may take for its pixels: 8 a pixel, and 1 MB of other chunks.
bool pngBytesFit(std::size_t bytes, std::size_t pixels) {
    // A 100 by 100 PNG may take up to 80,000 + 1,048,576 bytes. Zero pixels never fit, so a
    // picture whose header gave no size is refused.
    return pixels != 0 && bytes <= 8 * pixels + (1 << 20);
}

// A picture as it is stored: the file it was decoded from where there is one (a PNG only while
// its bytes fit its pixels, as the reader asks), a photo as JPEG, any other as PNG.
QByteArray encodePicture(const PageDocument& document, std::size_t index) {
    // A JPEG file is kept as it came, a PNG file only while pngBytesFit holds, as decode refuses
    // one that fails it. fromRawData does not copy, so the result points into the document's file
    // bytes.
    if (const EncodedPicture* file = document.pictureFile(index);
        file && (file->kind == EncodedPicture::Kind::Jpeg ||
                 pngBytesFit(file->bytes.size(),
                             std::size_t(file->width) * std::size_t(file->height))))
        return QByteArray::fromRawData(file->bytes.data(), qsizetype(file->bytes.size()));
    const QImage& image = document.images[index];
    // Otherwise the image is encoded anew, as JPEG when StorageFor chooses it.
    const bool jpeg = StorageFor(image) == PictureStorage::Jpeg;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "JPEG" : "PNG");
    if (jpeg) writer.setQuality(kJpegQuality);
    writer.write(image);
    return bytes;
}

void writeItem(Writer& w, const PageItem& item) {
    // Kind byte 0 is text, 1 a line, 2 an ellipse, 3 a picture; fields follow in readItem's order.
    // A text run takes 25 bytes, a shape 23 and a picture 21, so the reader's floor of 17 bytes an
    // item holds for every kind.
    if (const auto* run = std::get_if<TextRun>(&item)) {
        w.u8(0);
        w.i32(run->x), w.i32(run->y), w.i32(run->endX);
        w.u32(run->first), w.u32(run->count);
        w.u16(run->font);
        // The reader accepts only angles 0 to 3599.
        w.u16(static_cast<std::uint16_t>(run->angle));
    } else if (const auto* shape = std::get_if<Shape>(&item)) {
        w.u8(shape->kind == ShapeKind::Line ? 1 : 2);
        w.u8(shape->penStyle), w.u8(shape->fillStyle);
        w.i32(shape->penWidth);
        w.i32(shape->x1), w.i32(shape->y1), w.i32(shape->x2), w.i32(shape->y2);
    } else {
        const auto& picture = std::get<Picture>(item);
        w.u8(3);
        w.i32(picture.x), w.i32(picture.y), w.i32(picture.width), w.i32(picture.height);
        w.u32(picture.image);
    }
}

// Totals over the whole file, against PageModelLimits.
struct Totals {
    // Running sums across pages and pictures, so each PageModelLimits bound holds for the whole
    // file, not one page.
    std::size_t items = 0, text = 0, tags = 0, pixels = 0;
};

bool readItem(Reader& r, const PageDocument& doc, const Page& page, PageItem& item) {
    // A failed kind read returns at once; later fields are read without tests and checked together
    // after them.
    const std::uint8_t kind = r.u8("an item kind");
    if (!r.ok()) return false;
    if (kind == 0) {
        TextRun run;
        run.x = r.coordinate("a text x");
        run.y = r.coordinate("a text y");
        run.endX = r.coordinate("a text end");
        run.first = r.u32("a text start");
        run.count = r.u32("a text length");
        run.font = r.u16("a font index");
        const std::uint16_t angle = r.u16("a text angle");
        if (!r.ok()) return false;
        // The run must lie inside this page's text, read before the items; the 64-bit sum keeps a
        // huge start plus length from wrapping. An empty run is refused.
        if (std::uint64_t(run.first) + run.count > page.text.size() || run.count == 0) {
            return r.fail(QStringLiteral("a text run lies outside the page's text"));
        }
        // Fonts are all read before any page, so the index is checked against the full table.
        if (run.font >= doc.fonts.size()) return r.fail(QStringLiteral("a font index is unknown"));
        if (angle >= 3600) return r.fail(QStringLiteral("a text angle is out of range"));
        run.angle = static_cast<std::int16_t>(angle);
        item = run;
        return true;
    }
    if (kind == 1 || kind == 2) {
        Shape shape;
        shape.kind = kind == 1 ? ShapeKind::Line : ShapeKind::Ellipse;
        shape.penStyle = r.u8("a pen style");
        shape.fillStyle = r.u8("a fill style");
        shape.penWidth = r.i32("a pen width");
        shape.x1 = r.coordinate("x1"), shape.y1 = r.coordinate("y1");
        shape.x2 = r.coordinate("x2"), shape.y2 = r.coordinate("y2");
        if (!r.ok()) return false;
        // Pen style 0 to 5, fill style 0 or 1, pen width 0 to 14400.
        if (shape.penStyle > 5 || shape.fillStyle > 1 || shape.penWidth < 0 ||
            shape.penWidth > 14400) {
            return r.fail(QStringLiteral("a pen is out of range"));
        }
        item = shape;
        return true;
    }
    if (kind == 3) {
        Picture picture;
        picture.x = r.coordinate("a picture x");
        picture.y = r.coordinate("a picture y");
        picture.width = r.coordinate("a picture width");
        picture.height = r.coordinate("a picture height");
        picture.image = r.u32("a picture index");
        if (!r.ok()) return false;
        if (picture.width < 0 || picture.height < 0) {
            return r.fail(QStringLiteral("a picture has a negative size"));
        }
        // Picture indexes refer to the image list, already padded to the header's count when pages
        // are read.
        if (picture.image >= doc.images.size()) {
            return r.fail(QStringLiteral("a picture index is unknown"));
        }
        item = picture;
        return true;
    }
    return r.fail(QStringLiteral("unknown item kind %1").arg(kind));
}

// The work of one read: the file's bytes earn the budget their share and are charged before
// a large part of them is taken (a picture, a page's text) and as the rest is taken. Bytes
// passed over unread earn and cost nothing.
struct ReadWork {
    WorkBudget& budget;
    std::size_t bytesCharged = 0;
    // Grants and charges the bytes up to `end` not charged yet.
    bool bytesUpTo(std::size_t end) {
        // Each byte is granted and charged once however often this is called with the same or a
        // smaller end.
        if (end <= bytesCharged) return true;
        const std::size_t more = end - bytesCharged;
        bytesCharged = end;
        budget.grantInput(more);
        // The grant is made before the charge is tested; false means the budget could not take it.
        return budget.charge(Work::FileByte, more);
    }
    // The bytes up to `end` were passed over.
    void passOver(std::size_t end) { bytesCharged = std::max(bytesCharged, end); }
};

// Reads a page; false on a fault. When the budget is spent the page keeps the items read
// before and `cut` is set.
bool readPage(Reader& r, const PageDocument& doc, Totals& totals, ReadWork& work, Page& page,
              bool& cut) {
    WorkBudget& budget = work.budget;
    const std::int32_t code = r.i32("a paper code");
    const std::uint8_t orientation = r.u8("an orientation");
    const std::int32_t width = r.i32("a paper width");
    const std::int32_t height = r.i32("a paper height");
    if (!r.ok()) return false;
    // The paper code and orientation must be known before pageFormatFor is asked.
    if (!isKnownPaperCode(code) || orientation > 1) {
        return r.fail(QStringLiteral("unknown paper %1/%2").arg(code).arg(orientation));
    }
    page.format = pageFormatFor(code, orientation);
    // The stored width and height must equal those the code gives, so they cannot be set freely.
    if (page.format.width != width || page.format.height != height) {
        return r.fail(QStringLiteral("the paper size does not match its code"));
    }
    // Each unit takes 6 bytes in the file, 2 for the character and 4 for its x, which is the floor
    // checked; the limit is what earlier pages leave of maxTextUnits.
    const std::uint32_t units =
        r.count("text units", 6, PageModelLimits::maxTextUnits - totals.text);
    // The whole text and x table are charged before reading; if the budget cannot take them the
    // page stays empty and the load is cut there.
    if (!work.bytesUpTo(r.position() + std::size_t(units) * 6) ||
        !budget.charge(Work::Glyph, units)) {
        cut = true;
        return r.ok();
    }
    const unsigned char* text = r.raw(std::size_t(units) * 2, "the page text");
    if (!text) return false;
    page.text.resize(units);
    for (std::uint32_t i = 0; i < units; ++i) {
        page.text[i] = static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8));
    }
    page.charX.resize(units);
    for (std::uint32_t i = 0; i < units; ++i) page.charX[i] = r.coordinate("a character x");
    totals.text += units;
    // The limit is what earlier pages leave of maxItems.
    const std::uint32_t items = r.count("items", 17, PageModelLimits::maxItems - totals.items);
    for (std::uint32_t i = 0; i < items && r.ok(); ++i) {
        PageItem item;
        // Bytes up to the item's start are charged, then one Item; failing either cuts the page,
        // keeping the items before it.
        if (!work.bytesUpTo(r.position()) || !budget.charge(Work::Item)) {
            cut = true;
            return r.ok();
        }
        // A refused item fails the reader, which ends the loop through r.ok().
        if (readItem(r, doc, page, item)) page.items.push_back(item);
    }
    totals.items += items;
    // Each tag takes at least 12 bytes: its count and its two coordinates.
    const std::uint32_t tags = r.count("tags", 12, PageModelLimits::maxTags - totals.tags);
    for (std::uint32_t i = 0; i < tags && r.ok(); ++i) {
        PageTag tag;
        if (!work.bytesUpTo(r.position()) || !budget.charge(Work::Item)) {
            cut = true;
            return r.ok();
        }
        tag.text = r.string("a tag text", PageModelLimits::maxNameUnits);
        tag.x = r.coordinate("a tag x");
        tag.y = r.coordinate("a tag y");
        page.tags.push_back(std::move(tag));
    }
    totals.tags += tags;
    return r.ok();
}

}  // namespace

QByteArray encodeVdf(const PageDocument& document) {
    Writer w;
    w.bytes(kVdfMagic, sizeof kVdfMagic);
    w.u32(kVdfVersion);
    w.u32(static_cast<std::uint32_t>(document.fonts.size()));
    w.u32(static_cast<std::uint32_t>(document.images.size()));
    w.u32(static_cast<std::uint32_t>(document.pages.size()));
    for (const FontSpec& font : document.fonts) {
        w.string(font.name);
        // Hundredths of a point: 10.5 pt is stored as 1050.
        w.i32(static_cast<std::int32_t>(std::lround(font.size * 100)));
        // Flag bits: 1 bold, 2 italic, 4 underline; the reader refuses any other bit.
        w.u8(static_cast<std::uint8_t>((font.bold ? 1 : 0) | (font.italic ? 2 : 0) |
                                       (font.underline ? 4 : 0)));
    }
    for (std::size_t i = 0; i < document.images.size(); ++i) {
        // A picture left out of a cut load is kept as one transparent pixel.
        QByteArray picture;
        if (document.images[i].isNull()) {
            PageDocument blank;
            blank.images.emplace_back(1, 1, QImage::Format_ARGB32);
            blank.images.back().fill(Qt::transparent);
            picture = encodePicture(blank, 0);
        } else {
            picture = encodePicture(document, i);
        }
        // The picture's byte length precedes its bytes, as readers need it to skip or charge the
        // picture.
        w.u32(static_cast<std::uint32_t>(picture.size()));
        w.bytes(picture.constData(), std::size_t(picture.size()));
    }
    for (const Page& page : document.pages) {
        w.i32(page.format.paperCode);
        w.u8(static_cast<std::uint8_t>(page.format.orientation));
        w.i32(page.format.width);
        w.i32(page.format.height);
        w.u32(static_cast<std::uint32_t>(page.text.size()));
        w.units(page.text.data(), page.text.size());
        for (std::int32_t x : page.charX) w.i32(x);
        w.u32(static_cast<std::uint32_t>(page.items.size()));
        for (const PageItem& item : page.items) writeItem(w, item);
        w.u32(static_cast<std::uint32_t>(page.tags.size()));
        for (const PageTag& tag : page.tags) {
            w.string(tag.text);
            w.i32(tag.x);
            w.i32(tag.y);
        }
    }
    w.bytes(kEndMark, sizeof kEndMark);
    return w.take();
}

namespace {

struct Header {
    std::uint32_t version = 0, fonts = 0, images = 0, pages = 0;
};

// The magic, version and counts; the counts must fit in the `fileSize` bytes of the file.
Header readHeader(Reader& r, std::size_t fileSize) {
    Header h;
    // A short file fails in raw; the magic is compared only when its bytes were there.
    const unsigned char* magic = r.raw(sizeof kVdfMagic, "the header");
    if (magic && std::memcmp(magic, kVdfMagic, sizeof kVdfMagic) != 0) {
        r.fail(QStringLiteral("not a VDF file"));
    }
    h.version = r.u32("the header");
    // Versions 1 to kVdfVersion are read; JPEG pictures are recognised from version 2 on.
    if (r.ok() && (h.version < 1 || h.version > kVdfVersion))
        r.fail(QStringLiteral("unknown VDF version %1").arg(h.version));
    h.fonts = r.u32("the header");
    h.images = r.u32("the header");
    h.pages = r.u32("the header");
    // Each font takes at least 9 bytes, each picture 4 and each page 25, so the counts are checked
    // against the file size before any loop. Example: 1,000,000 pages need at least 25,000,000
    // bytes.
    if (r.ok() && (h.fonts > PageModelLimits::maxFonts || h.images > PageModelLimits::maxImages ||
                   h.pages > PageModelLimits::maxPages ||
                   kVdfHeaderBytes + std::size_t(h.fonts) * 9 + std::size_t(h.images) * 4 +
                           std::size_t(h.pages) * 25 + sizeof kEndMark >
                       fileSize)) {
        r.fail(QStringLiteral("impossible counts of fonts, images or pages"));
    }
    return h;
}

bool decode(Reader& r, std::size_t size, PageDocument& document, QString* error, WorkBudget* lent) {
    WorkBudget own;
    // Without a lent budget a fresh local one applies for this read alone.
    WorkBudget& budget = lent ? *lent : own;
    // The bytes read earn their share as they are read: a saved document reopens as whole as
    // it was laid out.
    ReadWork work{budget};
    bool cut = false, pictureRefused = false;
    PageDocument doc;
    Totals totals;
    // A failed header leaves the reader failed, so none of the loops below runs.
    const Header header = readHeader(r, size);
    const std::uint32_t fonts = header.fonts, images = header.images, pages = header.pages;
    for (std::uint32_t i = 0; i < fonts && r.ok(); ++i) {
        FontSpec font;
        font.name = r.string("a font name", PageModelLimits::maxNameUnits);
        const std::int32_t size = r.i32("a font size");
        const std::uint8_t flags = r.u8("font flags");
        if (!r.ok()) break;
        // Size from 0.01 to 1638 pt; only the three flag bits encodeVdf writes may be set.
        if (size < 1 || size > 163800 || (flags & ~7u) != 0) {
            r.fail(QStringLiteral("font %1 is out of range").arg(i + 1));
            break;
        }
        font.size = size / 100.0;
        font.bold = flags & 1, font.italic = flags & 2, font.underline = flags & 4;
        doc.fonts.push_back(std::move(font));
    }
    for (std::uint32_t i = 0; i < images && r.ok(); ++i) {
        // The picture's byte length, at most what remains of the file.
        const std::uint32_t n = r.count("picture bytes", 1, r.remaining());
        // The size in the PNG's header, before the picture's bytes are read: within the
        // budget, and no more bytes than its pixels could take uncompressed (8 a pixel).
        const unsigned char* head = r.peek(std::min<std::size_t>(n, 24), "a picture");
        if (!head) break;
        const auto be32 = [head](int at) {
            return std::size_t(head[at]) << 24 | std::size_t(head[at + 1]) << 16 |
                   std::size_t(head[at + 2]) << 8 | std::size_t(head[at + 3]);
        };
        // A JPEG's size lies anywhere in it: its structure is read with its bytes.
        const bool jpeg = header.version >= 2 &&
                          isJpegSignature(std::string_view(reinterpret_cast<const char*>(head),
                                                           std::min<std::size_t>(n, 24)));
        const bool png = n >= 24 &&
                         isPngSignature(std::string_view(reinterpret_cast<const char*>(head), 8)) &&
                         std::memcmp(head + 12, "IHDR", 4) == 0;
        const std::size_t width = png ? be32(16) : 0, height = png ? be32(20) : 0;
        const std::size_t pixels = width * height;
        // Anything not a JPEG must be a PNG whose byte length fits its pixels.
        if (!jpeg && !pngBytesFit(n, pixels)) {
            r.fail(QStringLiteral("picture %1 is no PNG").arg(i + 1));
            break;
        }
        // A picture beyond the pixel budget is not read: it stays null.
        if (!jpeg && (width > kMaxImageSide || height > kMaxImageSide ||
                      pixels > PageModelLimits::maxImagePixels - totals.pixels)) {
            pictureRefused = true;
            // Bytes up to the picture are still charged; its own bytes are passed over.
            if (!work.bytesUpTo(r.position())) {
                cut = true;
                break;
            }
            r.skip(n, "a picture");
            work.passOver(r.position());
            // A null image keeps the picture indexes in pages aligned.
            doc.images.emplace_back();
            continue;
        }
        // The whole picture is charged before it is read.
        if (!work.bytesUpTo(r.position() + n)) {
            cut = true;
            break;
        }
        const unsigned char* data = r.raw(n, "a picture");
        if (!data) break;
        std::shared_ptr<const EncodedPicture> file =
            parseEncodedPicture(std::string(reinterpret_cast<const char*>(data), n), kMaxImageSide);
        if (jpeg && !file) {
            r.fail(QStringLiteral("picture %1 is no JPEG this program writes").arg(i + 1));
            break;
        }
        // A JPEG's pixels are checked after parsing, since its size is known only then.
        if (jpeg && std::size_t(file->width) * std::size_t(file->height) >
                        PageModelLimits::maxImagePixels - totals.pixels) {
            pictureRefused = true;
            doc.images.emplace_back();
            continue;
        }
        // Held at its stored size, which its header must give as checked above.
        const QSize stored =
            jpeg ? QSize(file->width, file->height) : QSize(int(width), int(height));
        // The size callback accepts only the size from the stored header and answers an empty size
        // for any other.
        DecodedPicture decoded = decodePictureBytes(
            reinterpret_cast<const char*>(data), n, kMaxImageSide,
            [stored](QSize own) { return own == stored ? own : QSize(); }, budget);
        // A null image not marked refused is unreadable and fails the file; a refused one stays
        // null and marks the document as incomplete.
        if (decoded.image.isNull() && !decoded.refused) {
            r.fail(QStringLiteral("picture %1 is not a readable picture").arg(i + 1));
            break;
        }
        pictureRefused = pictureRefused || decoded.refused;
        QImage image = std::move(decoded.image);
        totals.pixels += std::size_t(image.width()) * std::size_t(image.height());
        // Its file kept for the exports, as the load keeps it, when the budget holds it too.
        if (file && !image.isNull() && file->width == image.width() &&
            file->height == image.height() &&
            budget.affords(Work::PictureByte, file->heldBytes())) {
            budget.charge(Work::PictureByte, file->heldBytes());
            // pictureFiles grows to this picture's index, earlier new entries staying null.
            doc.pictureFiles.resize(doc.images.size() + 1);
            doc.pictureFiles.back() = std::move(file);
        }
        doc.images.push_back(std::move(image));
    }
    // Pictures the budget could not take stay null (drawn as nothing). A failed header leaves
    // its counts unchecked: nothing is sized by them then.
    if (r.ok()) doc.images.resize(images);
    if (r.ok() && !cut) doc.pages.reserve(pages);
    for (std::uint32_t i = 0; i < pages && r.ok() && !cut; ++i) {
        Page page;
        if (!budget.charge(Work::Page)) {
            cut = true;
            break;
        }
        if (readPage(r, doc, totals, work, page, cut)) doc.pages.push_back(std::move(page));
        // Charges the page's last bytes; a failure ends the loop after this page.
        cut = cut || !work.bytesUpTo(r.position());
    }
    // The end mark is checked only for a whole read; a cut document need not reach it.
    if (!cut) {
        const unsigned char* end = r.raw(sizeof kEndMark, "the end mark");
        if (end && std::memcmp(end, kEndMark, sizeof kEndMark) != 0)
            r.fail(QStringLiteral("the end mark is missing"));
        if (r.ok() && !r.atEnd()) r.fail(QStringLiteral("bytes follow the end mark"));
    }
    if (!r.ok()) {
        if (error) *error = r.error();
        return false;
    }
    // A cut document keeps what was read before the cut, at least one page.
    if (doc.pages.empty()) doc.pages.emplace_back();
    if (cut || pictureRefused) budget.exhaust();
    // The output is replaced only on success; a failed read leaves `document` untouched.
    document = std::move(doc);
    return true;
}

}  // namespace

bool decodeVdf(const QByteArray& bytes, PageDocument& document, QString* error,
               WorkBudget* budget) {
    // Memory read: the whole array is the file.
    Reader r(bytes);
    return decode(r, std::size_t(bytes.size()), document, error, budget);
}

bool writeVdfFile(const PageDocument& document, const QString& path, QString* error) {
    // The whole document is encoded in memory before the file is touched.
    return ReplaceFileReporting(path, encodeVdf(document), error);
}

bool readVdfFile(const QString& path, PageDocument& document, QString* error, WorkBudget* budget) {
    safefile::Descriptor file;
    std::uintmax_t size = 0;
    const safefile::Outcome opened =
        safefile::openRegularFile(QFile::encodeName(path).toStdString(), file, size);
    // A file over kVdfMaxFileBytes is refused before reading and reported as too large.
    if (!opened.ok() || size > kVdfMaxFileBytes) {
        safefile::Outcome refused = opened;
        if (opened.ok()) refused.status = safefile::Status::TooLarge;
        if (error) *error = DescribeFileFailure(path, refused);
        return false;
    }
    // Streamed: the header and counts are checked before the body is read.
    Reader r(file.get(), std::size_t(size));
    QString reason;
    // The reader's detailed reason stays in `reason`; the caller gets a fixed message naming the
    // path.
    if (!decode(r, std::size_t(size), document, &reason, budget)) {
        // The reader's detail names the field and byte for diagnosis; the user sees the verdict.
        if (error) *error = QStringLiteral("%1: VDFﾌｧｲﾙの形式が正しくありません").arg(path);
        return false;
    }
    return true;
}

}  // namespace preview
