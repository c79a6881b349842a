// VDF: a round trip of a whole document, and hostile files refused without touching the
// document in the control.
#include "preview/VdfFormat.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "PageControlFixture.h"

namespace preview {
namespace {

// Returns true only when the file opened for writing and every byte was written, so a short write
// fails the caller's ASSERT instead of leaving a partial file to be read back.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Saves the fixture's sample document, reloads it into a fresh control, and compares pages, fonts,
// the first picture, page count, preview page and a rendered page. Pictures are compared after
// converting both to RGB32, because a decoded image may come back in another pixel format than the
// one that was stored.
TEST(VdfFormat, roundTripKeepsEveryPageItemTagFontAndPicture) {
    QTemporaryDir dir;
    PageControl original;
    buildSampleDocument(original);
    const QString path = dir.filePath(QStringLiteral("doc.vdf"));
    QString error;
    ASSERT_TRUE(original.saveDocument(path, &error)) << error.toStdString();

    PageControl loaded;
    ASSERT_TRUE(loaded.loadDocument(path, &error)) << error.toStdString();
    const PageDocument& a = original.document();
    const PageDocument& b = loaded.document();
    EXPECT_EQ(a.pages, b.pages);
    EXPECT_EQ(a.fonts, b.fonts);
    ASSERT_EQ(a.images.size(), b.images.size());
    EXPECT_EQ(a.images[0].convertToFormat(QImage::Format_RGB32),
              b.images[0].convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(loaded.pageCount(), 3);
    EXPECT_EQ(loaded.previewPage(), 1);
    // Drawn alike.
    EXPECT_EQ(original.renderPage(2, 36), loaded.renderPage(2, 36));
}

// A hostile variant of a valid document's bytes.
struct Corruption {
    // Used by PrintTo and as the suffix of each instantiated test's name, so it has to be a valid
    // gtest name.
    const char* name;
    // Receives the valid encoding by value. Entries that build their bytes through encodedWith
    // ignore it.
    std::function<QByteArray(QByteArray)> apply;
};

// A minimal document: one font, one page of two characters at x 100 and 200, one text run covering
// both, and one outline tag. Each corruption changes a single field of it, so each refusal is tied
// to that field.
PageDocument smallDocument() {
    PageDocument doc;
    doc.fonts.push_back(FontSpec{QStringLiteral("ＭＳ 明朝"), 10.0});
    Page page;
    page.text = u"ab";
    page.charX = {100, 200};
    TextRun run;
    run.count = 2;
    page.items.push_back(run);
    page.tags.push_back(PageTag{QStringLiteral("%TOC|1|x"), 1, 2});
    doc.pages.push_back(page);
    return doc;
}

// Encodes a changed copy, so a corruption can be a well-formed encoding that carries an invalid
// value, without patching bytes at known offsets.
QByteArray encodedWith(const std::function<void(PageDocument&)>& change) {
    PageDocument doc = smallDocument();
    change(doc);
    return encodeVdf(doc);
}

// Writes the value little-endian over four existing bytes: 0x01020304 at 8 gives bytes 04 03 02 01
// at positions 8 to 11. at + 4 must not pass the array's size.
void putU32(QByteArray& bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Every patching lambda returns its modified copy through the comma operator after putU32. The
// value written at byte 8 is kVdfVersion + 1, one past the version the encoder writes.
const Corruption kCorruptions[] = {
    {"empty", [](QByteArray) { return QByteArray(); }},
    {"wrongMagic", [](QByteArray b) { return b.replace(0, 3, "XYZ"); }},
    {"futureVersion", [](QByteArray b) { return putU32(b, 8, kVdfVersion + 1), b; }},
    {"hugeFontCount", [](QByteArray b) { return putU32(b, 12, 0xFFFFFFFFu), b; }},
    {"hugePageCount", [](QByteArray b) { return putU32(b, 20, 20000), b; }},
    // Once the header is known to be wrong, its counts allocate nothing.
    {"wrongMagicWithHugeCounts",
     [](QByteArray b) {
         b.replace(0, 3, "XYZ");
         for (int at : {12, 16, 20}) putU32(b, at, 0xFFFFFFFFu);
         return b;
     }},
    {"trailingBytes", [](QByteArray b) { return b + "x"; }},
    {"missingEndMark", [](QByteArray b) { return b.left(b.size() - 4) + "XEND"; }},
    {"fontIndexUnknown",
     [](QByteArray) {
         // Index 3 points past the one-entry font list of smallDocument.
         return encodedWith(
             [](PageDocument& d) { std::get<TextRun>(d.pages[0].items[0]).font = 3; });
     }},
    {"runBeyondText",
     [](QByteArray) {
         // A count of 9 runs past the page's two characters.
         return encodedWith(
             [](PageDocument& d) { std::get<TextRun>(d.pages[0].items[0]).count = 9; });
     }},
    {"unknownPaper",
     [](QByteArray) {
         return encodedWith([](PageDocument& d) { d.pages[0].format.paperCode = 10; });
     }},
    {"paperSizeNotItsCode",
     [](QByteArray) { return encodedWith([](PageDocument& d) { d.pages[0].format.width = 1; }); }},
    {"coordinateOutOfRange",
     [](QByteArray) {
         // 1 << 30 twips lies far outside any page, so the decoder has to range-check coordinates,
         // not only read them.
         return encodedWith([](PageDocument& d) { d.pages[0].charX[1] = 1 << 30; });
     }},
    {"penStyleOutOfRange",
     [](QByteArray) {
         return encodedWith([](PageDocument& d) {
             Shape shape;
             shape.penStyle = 9;
             d.pages[0].items.push_back(shape);
         });
     }},
    {"pictureWithoutImage",
     [](QByteArray) {
         return encodedWith([](PageDocument& d) { d.pages[0].items.push_back(Picture{}); });
     }},
    {"fontSizeZero",
     [](QByteArray) { return encodedWith([](PageDocument& d) { d.fonts[0].size = 0; }); }},
    // Impossible header counts (a billion pictures) must size nothing.
    {"impossibleHeaderCounts",
     [](QByteArray) { return QByteArray::fromBase64("TUJYVkRGDQoBAAAAAgBNAABCWFZERg0KAQE="); }},
};

// gtest calls this to name a parameter in failure output. Without it, the struct holding a
// std::function would be printed as raw bytes.
void PrintTo(const Corruption& c, std::ostream* os) {
    *os << c.name;
}

class HostileVdf : public ::testing::TestWithParam<Corruption> {};

// The untouched bytes are decoded first, so every case is known to start from an accepted
// encoding. The control holding the sample must then refuse the patched file, report an error, and
// keep its pages and page count: a failed load must neither clear nor half-replace the document.
TEST_P(HostileVdf, isRefusedAndTheCurrentDocumentStays) {
    QTemporaryDir dir;
    const QByteArray valid = encodeVdf(smallDocument());
    PageDocument probe;
    QString error;
    ASSERT_TRUE(decodeVdf(valid, probe, &error)) << error.toStdString();

    const QString path = dir.filePath(QStringLiteral("bad.vdf"));
    ASSERT_TRUE(writeBytes(path, GetParam().apply(valid)));
    PageControl control;
    buildSampleDocument(control);
    const PageDocument before = control.document();
    EXPECT_FALSE(control.loadDocument(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(control.document().pages, before.pages);
    EXPECT_EQ(control.pageCount(), 3);
}

// The third argument gives each instantiation the corruption's name instead of an index.
INSTANTIATE_TEST_SUITE_P(Corruptions, HostileVdf, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks every proper prefix, from zero bytes to one short of the whole. Each must be refused and
// leave the output with no pages.
TEST(VdfFormat, everyTruncationIsRefused) {
    PageControl control;
    buildSampleDocument(control);
    const QByteArray valid = encodeVdf(control.document());
    for (qsizetype n = 0; n < valid.size(); ++n) {
        PageDocument doc;
        QString error;
        ASSERT_FALSE(decodeVdf(valid.left(n), doc, &error)) << "length " << n;
        ASSERT_TRUE(doc.pages.empty());
    }
}

// 400 lines of 1000 characters, each with its own position, make a large file. The trailing page
// with no text gives a zero-length read. Chopping the last five bytes checks that truncation is
// still refused at this size.
TEST(VdfFormat, aFileOfManyReadWindowsRoundTripsAndItsTruncationIsRefused) {
    QTemporaryDir dir;
    PageControl original;
    original.startDoc();
    for (int line = 0; line < 400; ++line) {  // 2.4 MB of text and positions
        original.setCurrentX(1440);
        original.setCurrentY(1440 + line * 30);
        original.printText(QString(1000, QLatin1Char('x')));
    }
    original.newPage();  // and a page without text: a read of no bytes
    original.endDoc();
    const QString path = dir.filePath(QStringLiteral("big.vdf"));
    QString error;
    ASSERT_TRUE(original.saveDocument(path, &error));
    PageControl loaded;
    ASSERT_TRUE(loaded.loadDocument(path, &error)) << error.toStdString();
    EXPECT_EQ(loaded.document().pages, original.document().pages);
    ASSERT_TRUE(writeBytes(path, encodeVdf(original.document()).chopped(5)));
    EXPECT_FALSE(loaded.loadDocument(path, &error));
}

// Both a missing path and a folder fail to load, and the missing file's error text carries its
// name. Saving onto a folder fails as well.
TEST(VdfFormat, aMissingFileOrAFolderIsRefusedWithItsName) {
    QTemporaryDir dir;
    PageControl control;
    QString error;
    EXPECT_FALSE(control.loadDocument(dir.filePath(QStringLiteral("none.vdf")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.vdf")));
    EXPECT_FALSE(control.loadDocument(dir.path(), &error));
    EXPECT_FALSE(control.saveDocument(dir.path(), &error));
}

// A noisy colour picture, as a phone's photo is.
QImage photo(int width, int height) {
    // Each channel mixes x and y so that neighbouring pixels differ. Blue stays within 80 to 176,
    // since (x * y) % 97 ranges from 0 to 96.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, (y * 3 + x / 7 * 13) % 256, (x * y) % 97 + 80));
    return image;
}

// Pictures are stored as the exports store them: a photo as JPEG, a picture's file where it
// passes through; the document reopens with them, and keeps that file for the exports.
TEST(VdfFormat, photosAreStoredAsJpegAndTheirFilesAsTheyAre) {
    // Picture 0 has no file (nullptr) and is encoded by the codec. Picture 1 carries its JPEG
    // bytes, which must appear unchanged in the output. The size bound of 400 * 300 * 3 / 4 =
    // 90000 bytes plus the file is a quarter of the photo's 360000 RGB bytes.
    PageDocument doc = smallDocument();
    doc.images = {photo(400, 300), photo(200, 150)};
    QByteArray file;
    {
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo(200, 150).save(&buffer, "JPEG", 80));
    }
    doc.pictureFiles = {nullptr, parseEncodedPicture(file.toStdString())};
    ASSERT_TRUE(doc.pictureFile(1));
    for (std::uint32_t i : {0u, 1u}) doc.pages[0].items.push_back(Picture{0, 0, 1440, 1440, i});
    const QByteArray bytes = encodeVdf(doc);
    EXPECT_TRUE(bytes.contains(file));
    EXPECT_LT(bytes.size(), 400 * 300 * 3 / 4 + file.size());

    PageDocument read;
    QString error;
    ASSERT_TRUE(decodeVdf(bytes, read, &error)) << error.toStdString();
    ASSERT_EQ(read.images.size(), 2u);
    EXPECT_EQ(read.images[0].size(), QSize(400, 300));
    ASSERT_TRUE(read.pictureFile(1));
    EXPECT_EQ(read.pictureFile(1)->bytes, file.toStdString());
    // Saved again, the document is the same file.
    EXPECT_EQ(encodeVdf(read), bytes);
}

// A PNG whose chunks take more bytes than its pixels allow a stored one is stored again, so
// that what is saved reopens.
TEST(VdfFormat, aPngFileLargerThanItsPixelsIsStoredAgain) {
    PageDocument doc = smallDocument();
    doc.images = {QImage(20, 10, QImage::Format_Grayscale8)};
    doc.images[0].fill(90);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(doc.images[0].save(&buffer, "PNG"));
    }
    // The type field is part of this string, which is why the length written below is text.size()
    // - 4 while the CRC covers type and data together.
    const std::string text = "tEXt" + std::string(2 << 20, 'x');  // 2 MB of text after IHDR
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    std::string file = png.toStdString();
    const auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // Offset 33 is just past the 8-byte PNG signature and the 25-byte IHDR chunk (length, type, 13
    // data bytes, CRC), so the large chunk follows IHDR. The decoded pixels must still equal the
    // original grey image.
    file.insert(33, be32(std::uint32_t(text.size() - 4)) + text + be32(std::uint32_t(crc)));
    doc.pictureFiles = {parseEncodedPicture(file)};
    ASSERT_TRUE(doc.pictureFile(0));
    doc.pages[0].items.push_back(Picture{0, 0, 1440, 1440, 0});
    PageDocument read;
    QString error;
    ASSERT_TRUE(decodeVdf(encodeVdf(doc), read, &error)) << error.toStdString();
    EXPECT_EQ(read.images.at(0).convertToFormat(QImage::Format_Grayscale8), doc.images[0]);
}

// A file of the first version (pictures as PNG only) still opens; a JPEG in it does not.
TEST(VdfFormat, aFileOfTheFirstVersionOpens) {
    // Setting byte 8 to 1 after encoding makes the decoder read the bytes as the first version. A
    // plain blue picture reads back equal. The same patch on a noisy photo, which the encoder is
    // expected to store as JPEG, must be refused.
    PageDocument doc = smallDocument();
    doc.images = {QImage(30, 20, QImage::Format_RGB32)};
    doc.images[0].fill(Qt::blue);
    QByteArray first = encodeVdf(doc);
    putU32(first, 8, 1);
    PageDocument read;
    QString error;
    ASSERT_TRUE(decodeVdf(first, read, &error)) << error.toStdString();
    EXPECT_EQ(read.images[0].convertToFormat(QImage::Format_RGB32), doc.images[0]);
    EXPECT_EQ(read.pages, doc.pages);

    doc.images = {photo(64, 64)};
    QByteArray withJpeg = encodeVdf(doc);
    putU32(withJpeg, 8, 1);
    EXPECT_FALSE(decodeVdf(withJpeg, read, &error));
}

}  // namespace
}  // namespace preview
