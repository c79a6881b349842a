#pragma once
// The compression level of the PDF export's streams. QPdfWriter compresses every stream it
// writes at zlib's default level, with no way to ask for another; libqpdf does the same. This
// program therefore defines zlib's deflateInit_ itself (the entry point of deflateInit, which
// both call), so that a stream opened at the default level takes the level of the export under
// way on that thread. Every other caller, and every explicit level, is left as it was.

namespace preview {

// While it lives, zlib streams that this thread opens at the default level use `level`
// (0 stores them uncompressed, 1 to 9 as zlib's levels, above 9 as 9, below 0 zlib's default).
class DeflateLevelScope {
  public:
    explicit DeflateLevelScope(int level);
    ~DeflateLevelScope();
    DeflateLevelScope(const DeflateLevelScope&) = delete;
    DeflateLevelScope& operator=(const DeflateLevelScope&) = delete;

  private:
    int m_previous;
};

}  // namespace preview
