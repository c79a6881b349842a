#include "formats/EncodedPicture.h"

#include <cstring>

namespace preview {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t be16(const unsigned char* p) {
    return std::uint32_t(p[0]) << 8 | p[1];
}
std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The orientation an Exif segment (APP1 "Exif\0\0" and a TIFF structure) gives in its first
// directory (tag 0x0112); 1, as drawn, when it gives none or cannot be read.
unsigned exifOrientation(const unsigned char* segment, std::size_t size) {
    if (size < 14 || std::memcmp(segment, "Exif\0\0", 6) != 0) return 1;
    const unsigned char* tiff = segment + 6;
    const std::size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    const auto u16 = [&](std::size_t at) -> std::uint32_t {
        return little ? std::uint32_t(tiff[at + 1]) << 8 | tiff[at] : be16(tiff + at);
    };
    const auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? u16(at + 2) << 16 | u16(at) : be32(tiff + at);
    };
    const std::size_t directory = u32(4);
    if (directory > n - 2) return 1;
    const std::size_t entries = u16(directory);
    for (std::size_t k = 0; k < entries; ++k) {
        const std::size_t at = directory + 2 + 12 * k;
        if (at + 12 > n) break;
        if (u16(at) == 0x0112) return u16(at + 8);
    }
    return 1;
}

// The JPEG's frame, components and scans; false when it does not qualify. Markers are walked
// from the start; inside a scan the data is searched for the next marker (0xFF not followed by
// a stuffed 0x00 or a restart marker).
bool parseJpeg(EncodedPicture& picture, int maxSide) {
    const auto* b = reinterpret_cast<const unsigned char*>(picture.bytes.data());
    const std::size_t n = picture.bytes.size();
    bool frame = false, inScan = false, rgbNames = false;
    int adobeTransform = -1;
    std::size_t pos = 2;
    while (pos < n) {
        if (inScan) {
            const void* mark = std::memchr(b + pos, 0xFF, n - pos);
            if (!mark) break;  // ends inside a scan: decoders show what it holds
            pos = std::size_t(static_cast<const unsigned char*>(mark) - b);
            std::size_t next = pos + 1;
            while (next < n && b[next] == 0xFF) ++next;
            if (next >= n) break;
            if (b[next] == 0x00 || (b[next] >= 0xD0 && b[next] <= 0xD7)) {
                pos = next + 1;
                continue;
            }
            inScan = false;
        }
        if (b[pos] != 0xFF) return false;
        while (pos < n && b[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= n) break;
        const unsigned code = b[pos++];
        if (code == 0xD9) break;  // end of image
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;
        if (code == 0xD8 || pos + 2 > n) return false;
        const std::size_t length = be16(b + pos);
        if (length < 2 || length > n - pos) return false;
        const unsigned char* segment = b + pos + 2;
        const std::size_t size = length - 2;
        const bool sof =
            code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (sof) {
            // Baseline, extended and progressive Huffman only; one frame.
            if (frame || code > 0xC2 || size < 6) return false;
            const int components = segment[5];
            if (segment[0] != 8 || (components != 1 && components != 3) ||
                size < 6 + 3 * std::size_t(components))
                return false;
            picture.height = int(be16(segment + 1));
            picture.width = int(be16(segment + 3));
            if (picture.width == 0 || picture.height == 0 || picture.width > maxSide ||
                picture.height > maxSide)
                return false;
            picture.components = components;
            picture.progressive = code == 0xC2;
            rgbNames =
                components == 3 && segment[6] == 'R' && segment[9] == 'G' && segment[12] == 'B';
            frame = true;
        } else if (code == 0xE1 && exifOrientation(segment, size) != 1) {
            // Drawn as stored here; a word processor would turn it as the Exif data says.
            return false;
        } else if (code == 0xEE && size >= 12 && std::memcmp(segment, "Adobe", 5) == 0) {
            adobeTransform = segment[11];
        } else if (code == 0xDA) {
            if (!frame) return false;
            ++picture.scans;
            inScan = true;
        }
        pos += length;
    }
    if (!frame || picture.scans == 0) return false;
    if (picture.components == 3) {
        // A reader of the file takes 3 components for YCbCr unless an Adobe marker says RGB
        // (transform 0); libjpeg also takes components named R, G, B for RGB.
        if (adobeTransform > 1 || (adobeTransform < 0 && rgbNames)) return false;
    }
    picture.kind = EncodedPicture::Kind::Jpeg;
    picture.bitsPerComponent = 8;
    return true;
}

// The PNG's header and IDAT chunks; false when it does not qualify.
bool parsePng(EncodedPicture& picture, int maxSide) {
    const auto* b = reinterpret_cast<const unsigned char*>(picture.bytes.data());
    const std::size_t n = picture.bytes.size();
    std::size_t pos = sizeof kPngSignature;
    bool header = false, dataEnded = false;
    for (;;) {
        if (n - pos < 12) return false;  // a chunk takes 12 bytes besides its data; no IEND
        const std::size_t length = be32(b + pos);
        if (length > n - pos - 12) return false;
        const unsigned char* type = b + pos + 4;
        const std::size_t data = pos + 8;
        const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (!header) {
            if (!is("IHDR") || length != 13) return false;
            const unsigned char* h = b + data;
            const std::uint32_t width = be32(h), height = be32(h + 4);
            const int depth = h[8], colour = h[9];
            if (width == 0 || height == 0 || width > std::uint32_t(maxSide) ||
                height > std::uint32_t(maxSide) || h[10] != 0 || h[11] != 0 || h[12] != 0)
                return false;
            const bool grey = colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8);
            if (!grey && !(colour == 2 && depth == 8)) return false;
            picture.width = int(width), picture.height = int(height);
            picture.components = grey ? 1 : 3;
            picture.bitsPerComponent = depth;
            header = true;
        } else if (is("IDAT")) {
            if (dataEnded) return false;  // the image data is one run of chunks
            picture.imageData.emplace_back(data, length);
        } else if (is("IEND")) {
            break;
        } else {
            if (!picture.imageData.empty()) dataEnded = true;
            // Transparency, or a critical chunk this program does not know.
            if (is("tRNS") || (type[0] & 0x20) == 0) {
                if (!(is("PLTE") && picture.components == 3)) return false;
            }
        }
        pos = data + length + 4;
    }
    if (picture.imageData.empty()) return false;
    picture.kind = EncodedPicture::Kind::Png;
    return true;
}

}  // namespace

bool isJpegSignature(std::string_view head) {
    return head.size() >= 3 && head.compare(0, 3, "\xFF\xD8\xFF") == 0;
}

bool isPngSignature(std::string_view head) {
    return head.size() >= sizeof kPngSignature &&
           std::memcmp(head.data(), kPngSignature, sizeof kPngSignature) == 0;
}

std::shared_ptr<const EncodedPicture> parseEncodedPicture(std::string bytes, int maxSide) {
    auto picture = std::make_shared<EncodedPicture>();
    const bool jpeg = isJpegSignature(bytes), png = isPngSignature(bytes);
    picture->bytes = std::move(bytes);
    if (jpeg ? !parseJpeg(*picture, maxSide) : !png || !parsePng(*picture, maxSide)) return nullptr;
    return picture;
}

}  // namespace preview
