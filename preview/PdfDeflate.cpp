#include "preview/PdfDeflate.h"

#include <zlib.h>

#include <algorithm>

namespace {

thread_local int t_defaultLevel = Z_DEFAULT_COMPRESSION;

}  // namespace

// zlib's own deflateInit_ with the level of the scope in place of the default one; the other
// parameters are zlib's defaults for deflateInit.
extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    if (level == Z_DEFAULT_COMPRESSION) level = t_defaultLevel;
    constexpr int kDefaultMemLevel = 8;
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, kDefaultMemLevel, Z_DEFAULT_STRATEGY,
                         version, streamSize);
}

namespace preview {

DeflateLevelScope::DeflateLevelScope(int level) : m_previous(t_defaultLevel) {
    t_defaultLevel = level < 0 ? Z_DEFAULT_COMPRESSION : std::min(level, 9);
}

DeflateLevelScope::~DeflateLevelScope() {
    t_defaultLevel = m_previous;
}

}  // namespace preview
