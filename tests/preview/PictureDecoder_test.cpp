#include "formats/PictureDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace preview {
namespace {

// An image of `format` and `width` x 1 whose pixels (indexes, grey or 16-bit values) are
// `pixels`.
QImage row(QImage::Format format, const std::vector<int>& pixels, QList<QRgb> table = {}) {
    QImage image(int(pixels.size()), 1, format);
    image.setColorTable(table);
    for (int x = 0; x < image.width(); ++x) {
        if (format == QImage::Format_Grayscale16)
            reinterpret_cast<quint16*>(image.scanLine(0))[x] = quint16(pixels[std::size_t(x)]);
        else if (format == QImage::Format_Grayscale8)
            image.scanLine(0)[x] = uchar(pixels[std::size_t(x)]);
        else
            image.setPixel(x, 0, uint(pixels[std::size_t(x)]));
    }
    return image;
}

// Each output pixel is the average of the source area it covers, parts of pixels weighed by
// the part that falls in it; grey and 1-bit pictures stay one byte a pixel.
TEST(AreaScaled, averagesTheAreaEachPixelCovers) {
    const QList<QRgb> blackWhite{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    struct Case {
        const char* name;
        QImage source;
        int width;
        QImage::Format format;  // Invalid: not scaled here
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"1-bit halves",
         row(QImage::Format_Mono, {0, 1, 0, 1}, blackWhite),
         2,
         QImage::Format_Grayscale8,
         {128, 128}},
        {"1-bit LSB",
         row(QImage::Format_MonoLSB, {1, 1, 0, 0}, blackWhite),
         2,
         QImage::Format_Grayscale8,
         {255, 0}},
        {"grey, a pixel split",
         row(QImage::Format_Grayscale8, {0, 255, 0}),
         2,
         QImage::Format_Grayscale8,
         {85, 85}},
        {"16-bit grey",
         row(QImage::Format_Grayscale16, {65535, 0, 65535, 65535}),
         1,
         QImage::Format_Grayscale8,
         {191}},
        {"colour palette",
         row(QImage::Format_Indexed8, {0, 1}, {qRgb(255, 0, 0), qRgb(0, 0, 255)}),
         1,
         QImage::Format_RGB888,
         {128, 0, 128}},
        {"colour", QImage(4, 1, QImage::Format_RGB32), 2, QImage::Format_Invalid, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = areaScaled(c.source, QSize(c.width, 1));
        EXPECT_EQ(out.format(), c.format);
        if (out.isNull()) continue;
        EXPECT_EQ(std::vector<int>(out.constScanLine(0), out.constScanLine(0) + c.bytes.size()),
                  c.bytes);
    }
}

}  // namespace
}  // namespace preview
