#pragma once
// How an export stores a picture: a photo or a scan as JPEG, a screenshot, a drawing or a
// picture with transparency losslessly (PNG in a .docx, Flate in a PDF), where JPEG would blur
// its sharp edges or lose its transparency.

#include <QImage>

namespace preview {

enum class PictureStorage { Jpeg, Lossless };

// The JPEG quality of the pictures a .docx stores (a PDF's are written by QPdfWriter at 94).
inline constexpr int kJpegQuality = 90;

// Lossless for a picture with a palette, with a pixel that is not opaque, or whose sampled
// pixels hold few distinct colours (the flat areas of screenshots and drawings); Jpeg for the
// rest. Reads at most 64 x 64 sampled pixels, and every alpha value of a picture with an
// alpha channel. Example: a screenshot of a dialog is Lossless, a phone photo Jpeg.
PictureStorage StorageFor(const QImage& image);

}  // namespace preview
