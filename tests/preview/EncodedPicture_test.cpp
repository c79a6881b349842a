// Which picture files pass through as they are, and what a PDF is told about them.
#include "formats/EncodedPicture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <functional>

namespace preview {
namespace {

std::string written(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes.toStdString();
}

QImage filled(QImage::Format format, int width = 40, int height = 30) {
    QImage image(width, height, format);
    if (format == QImage::Format_Indexed8) image.setColorTable({qRgb(200, 0, 0), qRgb(0, 0, 90)});
    image.fill(format == QImage::Format_Indexed8 ? 1u : uint(qRgb(0, 128, 128)));
    return image;
}

std::string chunk(const char* type, const std::string& data) {
    std::string out;
    for (int k = 3; k >= 0; --k) out += char(data.size() >> (8 * k) & 0xFF);
    const std::string body = type + data;
    out += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    for (int k = 3; k >= 0; --k) out += char(crc >> (8 * k) & 0xFF);
    return out;
}

// A PNG of 16 x 2 pixels of `depth` bits and `colour` type, with `extra` chunks before its data.
std::string png(int depth, int colour, int interlace = 0, const std::string& extra = "") {
    const std::string header{
        0, 0, 0, 16, 0, 0, 0, 2, char(depth), char(colour), 0, 0, char(interlace)};
    const std::string rows(2 * (1 + (16 * depth * (colour == 2 ? 3 : 1) + 7) / 8), '\0');
    const QByteArray data = qCompress(QByteArray(rows.data(), qsizetype(rows.size()))).mid(4);
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + extra +
           chunk("IDAT", data.toStdString()) + chunk("IEND", "");
}

struct Case {
    const char* name;
    std::function<std::string()> file;
    bool passes;
    EncodedPicture::Kind kind = EncodedPicture::Kind::Png;
    int components = 0, bits = 8;
};

const Case kCases[] = {
    {"greyPng", [] { return written(filled(QImage::Format_Grayscale8), "PNG"); }, true,
     EncodedPicture::Kind::Png, 1},
    {"rgbPng", [] { return written(filled(QImage::Format_RGB32), "PNG"); }, true,
     EncodedPicture::Kind::Png, 3},
    {"oneBitGreyPng", [] { return png(1, 0); }, true, EncodedPicture::Kind::Png, 1, 1},
    {"alphaPng", [] { return written(filled(QImage::Format_ARGB32), "PNG"); }, false},
    {"palettePng", [] { return written(filled(QImage::Format_Indexed8), "PNG"); }, false},
    {"sixteenBitPng", [] { return written(filled(QImage::Format_Grayscale16), "PNG"); }, false},
    {"interlacedPng", [] { return png(8, 2, 1); }, false},
    {"transparentGreyPng", [] { return png(8, 0, 0, chunk("tRNS", std::string(2, '\0'))); }, false},
    {"pngCutShort", [] { return png(8, 2).substr(0, 60); }, false},
    {"greyJpeg", [] { return written(filled(QImage::Format_Grayscale8), "JPEG"); }, true,
     EncodedPicture::Kind::Jpeg, 1},
    {"colourJpeg", [] { return written(filled(QImage::Format_RGB32), "JPEG"); }, true,
     EncodedPicture::Kind::Jpeg, 3},
    {"progressiveJpeg", [] { return written(filled(QImage::Format_RGB32), "JPEG", true); }, true,
     EncodedPicture::Kind::Jpeg, 3},
    {"jpegWithoutScan", [] { return written(filled(QImage::Format_RGB32), "JPEG").substr(0, 200); },
     false},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class EncodedPictureCases : public ::testing::TestWithParam<Case> {};

TEST_P(EncodedPictureCases, passesThroughOnlyWhatEveryReaderShowsAlike) {
    const Case& c = GetParam();
    const std::string bytes = c.file();
    const auto picture = parseEncodedPicture(bytes);
    ASSERT_EQ(bool(picture), c.passes);
    if (!picture) return;
    EXPECT_EQ(picture->kind, c.kind);
    EXPECT_EQ(picture->components, c.components);
    EXPECT_EQ(picture->bitsPerComponent, c.bits);
    EXPECT_EQ(QSize(picture->width, picture->height),
              QImage::fromData(QByteArray::fromStdString(bytes)).size());
    // A PNG's data is its IDAT chunks; a JPEG's scans are counted.
    EXPECT_EQ(picture->imageData.empty(), c.kind == EncodedPicture::Kind::Jpeg);
    if (c.kind == EncodedPicture::Kind::Jpeg) {
        EXPECT_EQ(picture->scans > 1, picture->progressive);
    }
    // Any cut of the file reads nothing beyond its end.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7)
        parseEncodedPicture(bytes.substr(0, cut));
}

INSTANTIATE_TEST_SUITE_P(Files, EncodedPictureCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace preview
