// Which picture files pass through as they are, and what a PDF is told about them.
#include "formats/EncodedPicture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace preview {
namespace {

std::string jpeg(QImage::Format format, bool progressive = false) {
    QImage image(40, 30, format);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes.toStdString();
}

std::string be32(std::size_t value) {
    return {char(value >> 24 & 0xFF), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF),
            char(value & 0xFF)};
}

std::string chunk(const char* type, const std::string& data) {
    const std::string body = type + data;
    return be32(data.size()) + body +
           be32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
}

// A PNG of 16 x 2 pixels of `depth` bits and `colour` type, with `extra` chunks before its data.
std::string png(int depth, int colour, int interlace = 0, const std::string& extra = "") {
    const std::string header{
        0, 0, 0, 16, 0, 0, 0, 2, char(depth), char(colour), 0, 0, char(interlace)};
    const int channels = colour == 2 ? 3 : colour == 6 ? 4 : 1;
    const QByteArray rows(2 * (1 + (16 * depth * channels + 7) / 8), '\0');
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + extra +
           chunk("IDAT", qCompress(rows).mid(4).toStdString()) + chunk("IEND", "");
}

// The JPEG with an Exif segment giving `orientation` (one directory entry, big-endian).
std::string exifJpeg(int orientation) {
    const std::string tiff = std::string("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) +
                             char(orientation) + std::string(6, '\0');
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const std::string file = jpeg(QImage::Format_RGB32);
    return file.substr(0, 2) + "\xFF\xE1" + char((body.size() + 2) >> 8) +
           char((body.size() + 2) & 0xFF) + body + file.substr(2);
}

struct Case {
    const char* name;
    std::string file;
    int components;  // 0: refused
    int bits = 8;
};

TEST(EncodedPicture, passesThroughOnlyWhatEveryReaderShowsAlike) {
    const Case cases[] = {
        {"grey PNG", png(8, 0), 1},
        {"RGB PNG", png(8, 2), 3},
        {"1-bit grey PNG", png(1, 0), 1, 1},
        {"PNG with alpha", png(8, 6), 0},
        {"16-bit PNG", png(16, 0), 0},
        {"interlaced PNG", png(8, 2, 1), 0},
        {"transparent grey PNG", png(8, 0, 0, chunk("tRNS", std::string(2, '\0'))), 0},
        {"PNG cut short", png(8, 2).substr(0, 60), 0},
        {"grey JPEG", jpeg(QImage::Format_Grayscale8), 1},
        {"colour JPEG", jpeg(QImage::Format_RGB32), 3},
        {"progressive JPEG", jpeg(QImage::Format_RGB32, true), 3},
        {"JPEG without a scan", jpeg(QImage::Format_RGB32).substr(0, 200), 0},
        {"JPEG as drawn by its Exif data", exifJpeg(1), 3},
        {"JPEG turned by its Exif data", exifJpeg(6), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = parseEncodedPicture(c.file);
        // Any cut of the file reads nothing beyond its end.
        for (std::size_t cut = 0; cut < c.file.size(); cut += 7)
            parseEncodedPicture(c.file.substr(0, cut));
        ASSERT_EQ(picture != nullptr, c.components != 0);
        if (!picture) continue;
        const bool isJpeg = picture->kind == EncodedPicture::Kind::Jpeg;
        EXPECT_EQ(isJpeg, c.file[0] == '\xFF');
        EXPECT_EQ(picture->components, c.components);
        EXPECT_EQ(picture->bitsPerComponent, c.bits);
        EXPECT_EQ(QSize(picture->width, picture->height),
                  QImage::fromData(QByteArray::fromStdString(c.file)).size());
        // A PNG's data is its IDAT chunks; a progressive JPEG has more than one scan.
        EXPECT_EQ(picture->imageData.empty(), isJpeg);
        EXPECT_EQ(picture->scans > 1, picture->progressive);
    }
}

}  // namespace
}  // namespace preview
