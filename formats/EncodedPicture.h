#pragma once
// A picture file that an export can store as it is, instead of encoding its decoded pixels
// again: a JPEG as its own DCT data, a PNG as its own compressed image data (a PDF takes a PNG's
// IDAT chunks as Flate with PNG predictors). Only what every reader of a PDF, .docx or VDF shows
// as this program's decoder does qualifies:
//   JPEG: 8-bit baseline, extended or progressive; grey (1 component) or YCbCr / Adobe RGB
//         (3 components); not CMYK, not 3 components named R, G, B without an Adobe marker;
//   PNG:  not interlaced; grey of 1, 2, 4 or 8 bits, or RGB of 8 bits; no tRNS (no
//         transparency), so never a palette, alpha or 16 bits.
//
// Plain C++ (C++17), no Qt: the PDF export's libqpdf step includes it. The parse reads nothing
// beyond the bytes it is given, every length is checked, and its cost is linear in their size
// (a JPEG's scans are counted by one pass over its data). Shared, never copied:
// std::shared_ptr<const EncodedPicture>.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace preview {

struct EncodedPicture {
    enum class Kind : std::uint8_t { Jpeg, Png };
    Kind kind = Kind::Jpeg;
    int width = 0, height = 0;
    int components = 0;        // 1 grey, 3 RGB
    int bitsPerComponent = 8;  // 8; a grey PNG 1, 2, 4 or 8
    std::string bytes;         // the whole file
    // PNG: its IDAT chunks' data, (offset, length) in `bytes`, in order.
    std::vector<std::pair<std::size_t, std::size_t>> imageData;
    // JPEG: a progressive one and its scans (the decoder passes over its coefficients once a
    // scan).
    bool progressive = false;
    std::uint32_t scans = 0;

    // Bytes held for it (the file, and the IDAT list).
    std::uint64_t heldBytes() const {
        return bytes.size() + imageData.size() * sizeof(imageData[0]) + sizeof(*this);
    }
    // "jpeg" or "png"; "image/jpeg" or "image/png".
    const char* extension() const { return kind == Kind::Jpeg ? "jpeg" : "png"; }
    const char* mimeType() const { return kind == Kind::Jpeg ? "image/jpeg" : "image/png"; }
};

// The file described, when it is a JPEG or PNG that qualifies (see above); null for anything
// else, for a fault found in its structure and for a side above `maxSide`.
std::shared_ptr<const EncodedPicture> parseEncodedPicture(std::string bytes, int maxSide = 20000);

// The kind a file's first bytes name (a JPEG's or a PNG's signature), whether it qualifies or
// not; false for neither.
bool isJpegSignature(std::string_view head);
bool isPngSignature(std::string_view head);

}  // namespace preview
