/*
 * Picks how a picture is stored. A picture that is null, has a palette or has any pixel that is
 * not opaque is Lossless. Otherwise a grid of pixels is sampled and their distinct colours, alpha
 * ignored, are counted: enough distinct colours make it Jpeg.
 */
#include "formats/PictureStorage.h"

#include <algorithm>
#include <vector>

namespace preview {

namespace {

constexpr int kSampleSide = 64;
// Distinct values among the samples from which a picture counts as a photo: an eighth of them
// in colour, and 48 grey levels at most (a grey picture has 256).
constexpr std::size_t kPhotoShare = 8;
constexpr std::size_t kPhotoGreyLevels = 48;

bool hasTranslucentPixel(const QImage& image) {
    if (!image.hasAlphaChannel()) return false;
    // ARGB32 is used as it stands, so every pixel reads as one QRgb.
    const QImage argb = image.format() == QImage::Format_ARGB32 ||
                                image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb p) { return qAlpha(p) != 255; }))
            return true;
    }
    return false;
}

}  // namespace

PictureStorage StorageFor(const QImage& image) {
    if (image.isNull() || image.colorCount() > 0 || hasTranslucentPixel(image))
        return PictureStorage::Lossless;
    // Example: 1000 pixels wide steps 15 from x 7, giving 67 columns, so a side can exceed 64
    // samples.
    const int stepX = std::max(1, image.width() / kSampleSide);
    const int stepY = std::max(1, image.height() / kSampleSide);
    std::vector<QRgb> samples;
    samples.reserve(std::size_t(kSampleSide + 1) * (kSampleSide + 1));
    bool grey = true;
    for (int y = stepY / 2; y < image.height(); y += stepY) {
        for (int x = stepX / 2; x < image.width(); x += stepX) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFFu;
            grey = grey && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
            samples.push_back(pixel);
        }
    }
    std::sort(samples.begin(), samples.end());
    const std::size_t distinct =
        std::size_t(std::unique(samples.begin(), samples.end()) - samples.begin());
    // Example: 4096 samples need 512 distinct colours, or 48 when all are grey. The minimum of 2
    // keeps a one-pixel picture Lossless.
    std::size_t photo = std::max<std::size_t>(2, samples.size() / kPhotoShare);
    if (grey) photo = std::min(photo, kPhotoGreyLevels);
    return distinct >= photo ? PictureStorage::Jpeg : PictureStorage::Lossless;
}

}  // namespace preview
