#pragma once
// Decodes one picture, from its file or from bytes in memory, for the size it is printed at,
// charging the WorkBudget what it holds before it holds it. LoadCache decodes files with it
// (the load and every export go through it), the VDF reader the pictures a saved document
// holds.
//
// What is held, by kind:
// - JPEG: read with libjpeg itself. It decodes at M/8 of its size (the smallest M that is not
//   below the target), grey as Grayscale8 and colour as RGB32. A JPEG of several scans
//   (progressive) holds a coefficient array of the whole picture, every component at its own
//   sampling, 2 bytes a coefficient, as libjpeg allocates it; its scans are bounded by
//   kMaxJpegScans, and each scan is charged the blocks it passes over (Work::ScanBlock)
//   before it is read.
// - Any other picture: Qt's reader at its own size and its own format (1-bit Mono, grey 8 or 16
//   bits, palette indexed, 32 or 64 bits of colour).
// - Scaled to the target: 1-bit, grey, 16-bit grey and grey palettes by area average into
//   Grayscale8, colour palettes into RGB888, never through 32 bits a pixel; other colour
//   pictures by Qt's smooth scaling (with the 32- or 64-bit copy it may make first).
// The charge is the sum of all of these (Work::PictureByte), made after the header is read and
// before the pixels are.
//
// Input: a file is read through a count. The budget is granted the bytes the decoder really
// takes from it (Work::FileByte charged for each), never the size on disk; a decoder reads at
// most kSlackBytes plus twice the picture's raw size, so padding cannot make it read without
// end. Bytes in memory are neither granted nor charged: their reader did both as it read them.
//
// Errors: a file that is no picture or unreadable gives a null image; one whose charge the
// budget cannot afford (its pixels or a JPEG's scan), a JPEG of too many scans, or one whose
// side as decoded is above maxSide, a null image and `refused`. A refused charge is not made
// and leaves the budget unspent: the caller decides what a refusal ends. Nothing throws;
// libjpeg's errors return through longjmp inside the decoder.

#include <QImage>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "formats/WorkBudget.h"

namespace preview {

struct DecodedPicture {
    QImage image;
    std::uint64_t bytesRead = 0;  // taken from the input (granted when it is a file)
    std::uint64_t held = 0;       // charged as Work::PictureByte
    bool refused = false;         // by the budget or a bound: a cut, not an unreadable file
};

// Scans a JPEG may have. Ordinary progressive JPEGs have 6 to 12 (libjpeg's default script
// writes 10, a per-component script a few more); each scan costs a pass over all of its
// coefficients, so a few hundred bytes of empty refinement scans would cost seconds each
// thousand. libjpeg-turbo's own tools take the same kind of bound.
inline constexpr int kMaxJpegScans = 100;

// `sizeFor` gives the size to hold a picture of its own size at (never larger than it).
DecodedPicture decodePicture(const QString& path, int maxSide,
                             const std::function<QSize(QSize)>& sizeFor, WorkBudget& budget);
// The same for the `n` bytes of a picture file at `data`.
DecodedPicture decodePictureBytes(const char* data, std::size_t n, int maxSide,
                                  const std::function<QSize(QSize)>& sizeFor, WorkBudget& budget);

// The megabytes Qt's allocation limit (QImageReader::setAllocationLimit) must allow so that it
// never refuses a picture of `size` the budget charged `held` bytes for: its check counts more
// than the picture's own depth for some formats (32 bits a pixel for a 1-bit one), so the
// picture as its header describes it at 64 bits a pixel, or `held` if more.
int allocationLimitFor(QSize size, std::uint64_t held);

// `source` scaled to `target` (no larger on either axis) by area average: Mono, MonoLSB,
// Grayscale8, Grayscale16 and grey palettes into Grayscale8, colour palettes into RGB888. A
// null image for other formats and palettes with transparency.
QImage areaScaled(const QImage& source, QSize target);

}  // namespace preview
