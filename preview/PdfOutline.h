#pragma once
// The libqpdf step of the PDF export, kept apart with plain standard types: libqpdf's headers
// do not compile as C++20 under clang, so this one file is built as C++17 there.
//
// finishPdf reads a PDF from memory and writes it back to memory with every stream decoded and
// then compressed (compress) or left uncompressed; a file with compressed streams and no bold
// pass is kept as it is (not even read when the caller knows that no bold pass was drawn). The
// outline (bookmarks) follows as an update of that file, written as text so that its memory is that
// of its text. Text drawn with the alpha kBoldPassAlpha (the second pass of simulated bold) becomes
// opaque and is marked as standing for no text, so that the text layer holds bold text once.
// Pictures passed through as they are: the stand-in image of each (PassedPictures) gets the
// file's own data, written as it is whether or not the other streams are compressed.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/EncodedPicture.h"

namespace preview {

// Alpha (of 255) of the emboldening pass of simulated bold as the export draws it.
constexpr int kBoldPassAlpha = 254;

// A bookmark: level 1 at the top, a level-n item under the last item of level n-1 (or higher
// up when there is none); it shows page `page` (0-based) with the point (left, top), in
// points from the page's top-left corner, at the window's top-left corner.
struct OutlineItem {
    int level = 1;
    std::string title;  // UTF-8
    int page = 0;
    double left = 0;
    double top = 0;
};

// The pictures whose stand-ins the PDF holds: each an image of kStandInWidth x 1 RGB pixels
// whose 24 bytes are `mark`, then the index into `files` (4 bytes, big-endian), then 4 zero
// bytes. `mark` is drawn at random for each export, so that no other picture matches it.
struct PassedPictures {
    static constexpr int kStandInWidth = 8;
    std::array<unsigned char, 16> mark{};
    std::vector<std::shared_ptr<const EncodedPicture>> files;
};

// The finished PDF; empty with the reason when libqpdf refused the input. `outline` is called
// for the bookmarks once the pages are finished (the caller may let `pdf` go then), so that a
// large outline and the pages are not held at once. `boldPass` false: no text of `pdf` was
// drawn with kBoldPassAlpha.
std::string finishPdf(std::string_view pdf,
                      const std::function<std::vector<OutlineItem>()>& outline, bool compress,
                      bool boldPass, std::string& reason,
                      const PassedPictures& passed = PassedPictures());

}  // namespace preview
