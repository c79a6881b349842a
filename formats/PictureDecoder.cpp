#include "formats/PictureDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace preview {

namespace {

// Bytes a decoder may read before the picture's size is known (its metadata, an ICC profile),
// and beyond twice its raw size after.
constexpr std::uint64_t kSlackBytes = 16u << 20;
// What libjpeg holds besides the coefficients and our output rows: tables, row buffers.
constexpr std::uint64_t kJpegWorkBytes = 8u << 20;

// Bytes of a QImage of `size` and `bits` a pixel (lines padded to 32 bits, as QImage holds).
std::uint64_t imageBytes(QSize size, std::uint64_t bits) {
    if (size.isEmpty()) return 0;
    return (std::uint64_t(size.width()) * bits + 31) / 32 * 4 * std::uint64_t(size.height());
}

std::uint64_t bitsOf(QImage::Format format) {
    return QImage::toPixelFormat(format == QImage::Format_Invalid ? QImage::Format_ARGB32 : format)
        .bitsPerPixel();
}

// The file descriptor of a regular file opened for reading, closed with it.
class RegularFile {
  public:
    explicit RegularFile(const QString& path) {
        // Non-blocking: a FIFO put in the picture's place must not hold the load up.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RegularFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    int fd() const { return m_fd; }

  private:
    int m_fd = -1;
};

// Reads a file or buffer for Qt's image readers, counting the bytes they take and ending it at
// `cap` bytes read.
class CountingDevice : public QIODevice {
  public:
    explicit CountingDevice(QIODevice& source) : m_source(source) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_source.size(); }
    bool seek(qint64 pos) override { return m_source.seek(pos) && QIODevice::seek(pos); }
    std::uint64_t bytesRead() const { return m_read; }
    void setCap(std::uint64_t cap) { m_cap = cap; }

  protected:
    qint64 readData(char* data, qint64 max) override {
        const std::uint64_t left = m_cap > m_read ? m_cap - m_read : 0;
        const qint64 n =
            m_source.read(data, qint64(std::min<std::uint64_t>(std::uint64_t(max), left)));
        if (n > 0) m_read += std::uint64_t(n);
        return n < 0 ? -1 : n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QIODevice& m_source;
    std::uint64_t m_read = 0;
    std::uint64_t m_cap = kSlackBytes;
};

// Where a picture's bytes come from. A file's bytes are granted to the budget and charged as
// they are read; bytes in memory were granted and charged by whoever read them.
struct Input {
    WorkBudget& budget;
    bool fromFile;
    // `bytes` more were read.
    void took(std::uint64_t bytes) const {
        if (!fromFile) return;
        budget.grantInput(bytes);
        budget.charge(Work::FileByte, bytes);
    }
};

// Charges `count` of `kind` only when the budget affords it: a refused picture leaves the
// budget as it was and its caller decides what the refusal ends.
bool chargeIfAfforded(WorkBudget& budget, Work kind, std::uint64_t count) {
    return budget.affords(kind, count) && budget.charge(kind, count);
}

// ---- JPEG through libjpeg ----
//
// The functions that call libjpeg set their own setjmp and hold no C++ object with a
// destructor: an error longjmps back into them and they return false.

struct JpegReader {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr error{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    bool created = false;
    bool refused = false;  // too many scans, or a scan the budget refused
    int scan = 0;          // the last scan charged
    WorkBudget* budget = nullptr;
    bool ended = false;  // the buffer holds the end marker put in at the file's end
    int fd = -1;
    // Or the bytes in memory, served at the first fill.
    const JOCTET* memory = nullptr;
    std::size_t memorySize = 0;
    std::uint64_t read = 0;  // bytes read into the buffer
    std::uint64_t cap = kSlackBytes;
    JOCTET buffer[1 << 16];

    ~JpegReader() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    // Bytes the decoder has taken (read, less what waits in the buffer).
    std::uint64_t taken() const { return ended ? read : read - source.bytes_in_buffer; }
};

JpegReader& readerOf(j_common_ptr cinfo) {
    return *static_cast<JpegReader*>(cinfo->client_data);
}

void jpegFail(j_common_ptr cinfo) {
    std::longjmp(readerOf(cinfo).jump, 1);
}
void jpegQuiet(j_common_ptr) {}

void jpegInit(j_decompress_ptr) {}
boolean jpegFill(j_decompress_ptr cinfo) {
    JpegReader& r = readerOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (r.memory && r.read < r.memorySize) {
        r.source.next_input_byte = r.memory;
        r.source.bytes_in_buffer = r.memorySize;
        r.read = r.memorySize;
        return TRUE;
    }
    const std::uint64_t left = r.cap > r.read ? r.cap - r.read : 0;
    ssize_t n = 0;
    if (left > 0 && !r.memory) {
        do {
            n = ::read(r.fd, r.buffer, std::min<std::uint64_t>(sizeof r.buffer, left));
        } while (n < 0 && errno == EINTR);
    }
    if (n <= 0) {
        // The end of the file, or of what it may read, ends the picture.
        r.buffer[0] = 0xFF;
        r.buffer[1] = JPEG_EOI;
        r.ended = true;
        n = 2;
    } else {
        r.read += std::uint64_t(n);
    }
    r.source.next_input_byte = r.buffer;
    r.source.bytes_in_buffer = std::size_t(n);
    return TRUE;
}
void jpegSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr& source = *cinfo->src;
    while (count > long(source.bytes_in_buffer)) {
        count -= long(source.bytes_in_buffer);
        jpegFill(cinfo);
    }
    if (count > 0) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= std::size_t(count);
    }
}
void jpegTerm(j_decompress_ptr) {}

// Called before each row of blocks is read: a new scan is charged its blocks before its rows.
void jpegProgress(j_common_ptr common) {
    const auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    JpegReader& r = readerOf(common);
    if (cinfo->input_scan_number == r.scan) return;
    r.scan = cinfo->input_scan_number;
    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo->comps_in_scan; ++c) {
        blocks += std::uint64_t(cinfo->cur_comp_info[c]->width_in_blocks) *
                  cinfo->cur_comp_info[c]->height_in_blocks;
    }
    if (r.scan > kMaxJpegScans || !chargeIfAfforded(*r.budget, Work::ScanBlock, blocks)) {
        r.refused = true;
        std::longjmp(r.jump, 1);
    }
}

bool jpegReadHeader(JpegReader* r) {
    r->cinfo.err = jpeg_std_error(&r->error);
    r->error.error_exit = jpegFail;
    r->error.output_message = jpegQuiet;
    r->cinfo.client_data = r;
    if (setjmp(r->jump)) return false;
    jpeg_create_decompress(&r->cinfo);
    r->created = true;
    r->source.init_source = jpegInit;
    r->source.fill_input_buffer = jpegFill;
    r->source.skip_input_data = jpegSkip;
    r->source.resync_to_restart = jpeg_resync_to_restart;
    r->source.term_source = jpegTerm;
    r->cinfo.src = &r->source;
    r->progress.progress_monitor = jpegProgress;
    r->cinfo.progress = &r->progress;
    return jpeg_read_header(&r->cinfo, TRUE) == JPEG_HEADER_OK;
}

// Sets the output to M/8 of the picture's size, grey or RGB32 (CMYK converted after).
bool jpegSetOutput(JpegReader* r, unsigned eighths) {
    if (setjmp(r->jump)) return false;
    j_decompress_ptr cinfo = &r->cinfo;
    cinfo->scale_num = eighths;
    cinfo->scale_denom = 8;
    if (cinfo->num_components == 1) {
        cinfo->out_color_space = JCS_GRAYSCALE;
    } else if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        cinfo->out_color_space = JCS_CMYK;
    } else {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        cinfo->out_color_space = JCS_EXT_BGRX;
#else
        cinfo->out_color_space = JCS_EXT_XRGB;
#endif
    }
    jpeg_calc_output_dimensions(cinfo);
    return cinfo->output_components == (cinfo->num_components == 1 ? 1 : 4);
}

bool jpegDecode(JpegReader* r, uchar* bits, qsizetype bytesPerLine) {
    if (setjmp(r->jump)) return false;
    j_decompress_ptr cinfo = &r->cinfo;
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = bits + qsizetype(cinfo->output_scanline) * bytesPerLine;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    }
    // Not finished: whatever follows the last line (up to the end marker) is not read.
    return true;
}

// The coefficients libjpeg holds for a picture of several scans: the whole picture, each
// component in blocks of 64, its block rows and columns rounded up to its sampling factors.
std::uint64_t jpegCoefficientBytes(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components) return 0;
    std::uint64_t bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& info = cinfo.comp_info[c];
        const std::uint64_t h = std::uint64_t(std::max(1, info.h_samp_factor));
        const std::uint64_t v = std::uint64_t(std::max(1, info.v_samp_factor));
        bytes += (info.width_in_blocks + h - 1) / h * h *
                 ((info.height_in_blocks + v - 1) / v * v) * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// Adobe's inverted CMYK, as a JPEG's writer stores it, to RGB32 in place.
void cmykToRgb(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        QRgb* out = reinterpret_cast<QRgb*>(p);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            const int k = p[3];
            out[x] = qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
        }
    }
}

// The size M/8 of `own` with the smallest M not below `target` on both axes.
unsigned jpegEighths(QSize own, QSize target) {
    const double f =
        std::min(double(own.width()) / target.width(), double(own.height()) / target.height());
    return unsigned(std::clamp(int(std::ceil(8 / f)), 1, 8));
}

// ---- Scaling ----

bool areaScalable(QImage::Format format) {
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
           format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8 ||
           format == QImage::Format_Grayscale16;
}

bool greyPalette(const QList<QRgb>& table) {
    return std::all_of(table.begin(), table.end(), [](QRgb c) {
        return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qAlpha(c) == 255;
    });
}

bool opaquePalette(const QList<QRgb>& table) {
    return std::all_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) == 255; });
}

// What scaling `image` to `target` holds: the scaled picture and any converted copy first.
std::uint64_t scalingBytes(const QImage& image, QSize target) {
    if (image.size() == target) return 0;
    const QImage::Format format = image.format();
    if (areaScalable(format) && opaquePalette(image.colorTable()))
        return imageBytes(target, greyPalette(image.colorTable()) ? 8 : 24);
    switch (format) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888_Premultiplied:
            return imageBytes(target, 32);
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64_Premultiplied:
            return imageBytes(target, 64);
        case QImage::Format_RGBA64:
            return imageBytes(image.size(), 64) + imageBytes(target, 64);
        default:  // Qt converts to 32 bits a pixel first
            return imageBytes(image.size(), 32) + imageBytes(target, 32);
    }
}

QImage scaled(const QImage& image, QSize target) {
    if (image.size() == target) return image;
    QImage out = areaScaled(image, target);
    if (out.isNull()) out = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out;
}

// `reader` reads from a file or memory.
DecodedPicture decodeJpeg(std::unique_ptr<JpegReader> reader, int maxSide,
                          const std::function<QSize(QSize)>& sizeFor, const Input& input) {
    DecodedPicture out;
    WorkBudget& budget = input.budget;
    reader->budget = &budget;
    const bool header = jpegReadHeader(reader.get());
    out.bytesRead = reader->taken();
    input.took(out.bytesRead);
    if (!header) return out;
    jpeg_decompress_struct& cinfo = reader->cinfo;
    const QSize own(int(cinfo.image_width), int(cinfo.image_height));
    const QSize target = sizeFor(own);
    if (target.isEmpty() || !jpegSetOutput(reader.get(), jpegEighths(own, target))) return out;
    const QSize decoded(int(cinfo.output_width), int(cinfo.output_height));
    if (decoded.width() > maxSide || decoded.height() > maxSide) {
        out.refused = true;  // too large to hold even at an eighth: a cut, not a bad file
        return out;
    }
    const QImage::Format format =
        cinfo.num_components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    const std::uint64_t coefficients = jpegCoefficientBytes(cinfo);
    const std::uint64_t held = coefficients + imageBytes(decoded, bitsOf(format)) +
                               (decoded == target ? 0 : imageBytes(target, bitsOf(format)));
    if (!chargeIfAfforded(budget, Work::PictureByte, held)) {
        out.refused = true;
        return out;
    }
    out.held = held;
    // libjpeg's own bound: it fails rather than hold more than was charged.
    cinfo.mem->max_memory_to_use =
        long(std::min<std::uint64_t>(coefficients + kJpegWorkBytes, std::uint64_t(LONG_MAX)));
    reader->cap = reader->read + kSlackBytes +
                  2 * std::uint64_t(own.width()) * std::uint64_t(own.height()) *
                      std::uint64_t(cinfo.num_components);
    QImage image(decoded, format);
    const bool ok = !image.isNull() && jpegDecode(reader.get(), image.bits(), image.bytesPerLine());
    input.took(reader->taken() - out.bytesRead);
    out.bytesRead = reader->taken();
    if (!ok) {
        out.refused = reader->refused;
        return out;
    }
    if (cinfo.out_color_space == JCS_CMYK) cmykToRgb(image);
    out.image = scaled(image, target);
    return out;
}

// `source`: a file or a buffer, open for reading.
DecodedPicture decodeWithQt(QIODevice& source, int maxSide,
                            const std::function<QSize(QSize)>& sizeFor, const Input& input) {
    DecodedPicture out;
    WorkBudget& budget = input.budget;
    CountingDevice device(source);
    QImageReader reader(&device);
    const QSize own = reader.size();
    const QImage::Format format = reader.imageFormat();
    const auto took = [&] {
        input.took(device.bytesRead() - out.bytesRead);
        out.bytesRead = device.bytesRead();
    };
    took();
    if (!own.isValid() || own.isEmpty()) return out;
    if (own.width() > maxSide || own.height() > maxSide) {
        out.refused = true;  // too large to hold: a cut, not a bad file
        return out;
    }
    const QSize target = sizeFor(own);
    if (target.isEmpty()) return out;
    const std::uint64_t decoded = imageBytes(own, bitsOf(format));
    if (!chargeIfAfforded(budget, Work::PictureByte, decoded)) {
        out.refused = true;
        return out;
    }
    out.held = decoded;
    device.setCap(device.bytesRead() + kSlackBytes + 2 * decoded);
    // Restored after: the limit is shared by every reader of the process.
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(allocationLimitFor(own, decoded));
    QImage image = reader.read();
    QImageReader::setAllocationLimit(limit);
    took();
    if (image.size() != own) return out;
    // A reader that made more than its header said (another format) is charged the rest.
    const std::uint64_t more = std::uint64_t(image.sizeInBytes()) > decoded
                                   ? std::uint64_t(image.sizeInBytes()) - decoded
                                   : 0;
    const std::uint64_t scaling = scalingBytes(image, target);
    if (!chargeIfAfforded(budget, Work::PictureByte, more + scaling)) {
        out.refused = true;
        return out;
    }
    out.held += more + scaling;
    out.image = scaled(image, target);
    return out;
}

// Source pixel k of n spans [k * t, (k + 1) * t) where output pixel j of t spans
// [j * n, (j + 1) * n): its first output pixel and the part of it that falls there.
struct Span {
    int first;
    std::uint64_t weight;  // of t; the rest goes to first + 1
};

std::vector<Span> spans(int n, int t) {
    std::vector<Span> result(std::size_t(n), Span{0, 0});
    for (int k = 0; k < n; ++k) {
        const std::uint64_t lo = std::uint64_t(k) * std::uint64_t(t);
        const int first = int(lo / std::uint64_t(n));
        const std::uint64_t edge = std::uint64_t(first + 1) * std::uint64_t(n);
        result[std::size_t(k)] = {first, std::min<std::uint64_t>(edge - lo, std::uint64_t(t))};
    }
    return result;
}

using Palette = std::vector<std::array<std::uint16_t, 3>>;
using AddRow = void (*)(const uchar*, const std::vector<Span>&, std::uint64_t, const Palette&,
                        std::uint64_t*);

// Adds the `channels` values of each pixel of a source row into `line`, split between the
// two output columns it falls in.
template <QImage::Format format, int channels>
void addRowOf(const uchar* src, const std::vector<Span>& xs, std::uint64_t tw, const Palette& lut,
              std::uint64_t* line) {
    for (std::size_t x = 0; x < xs.size(); ++x) {
        std::uint16_t grey = 0;
        const std::uint16_t* v = &grey;
        if constexpr (format == QImage::Format_Mono)
            v = lut[(src[x >> 3] >> (7 - (x & 7))) & 1].data();
        else if constexpr (format == QImage::Format_MonoLSB)
            v = lut[(src[x >> 3] >> (x & 7)) & 1].data();
        else if constexpr (format == QImage::Format_Indexed8)
            v = lut[src[x]].data();
        else if constexpr (format == QImage::Format_Grayscale8)
            grey = src[x];
        else
            grey = reinterpret_cast<const std::uint16_t*>(src)[x];
        const Span s = xs[x];
        std::uint64_t* at = line + std::size_t(s.first) * channels;
        const std::uint64_t rest = tw - s.weight;
        for (int c = 0; c < channels; ++c) {
            at[c] += v[c] * s.weight;
            at[c + channels] += v[c] * rest;
        }
    }
}

AddRow rowAdder(QImage::Format format, int channels) {
    switch (format) {
        case QImage::Format_Mono:
            return channels == 1 ? addRowOf<QImage::Format_Mono, 1>
                                 : addRowOf<QImage::Format_Mono, 3>;
        case QImage::Format_MonoLSB:
            return channels == 1 ? addRowOf<QImage::Format_MonoLSB, 1>
                                 : addRowOf<QImage::Format_MonoLSB, 3>;
        case QImage::Format_Indexed8:
            return channels == 1 ? addRowOf<QImage::Format_Indexed8, 1>
                                 : addRowOf<QImage::Format_Indexed8, 3>;
        case QImage::Format_Grayscale8:
            return addRowOf<QImage::Format_Grayscale8, 1>;
        default:
            return addRowOf<QImage::Format_Grayscale16, 1>;
    }
}

}  // namespace

QImage areaScaled(const QImage& source, QSize target) {
    const QImage::Format format = source.format();
    const QList<QRgb> table = source.colorTable();
    const int sw = source.width(), sh = source.height();
    const int tw = target.width(), th = target.height();
    if (!areaScalable(format) || !opaquePalette(table) || tw <= 0 || th <= 0 || tw > sw || th > sh)
        return QImage();
    const bool grey = greyPalette(table);
    const int channels = grey ? 1 : 3;
    QImage out(target, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (out.isNull()) return out;
    // The colour of each palette index (a byte, or a bit of a 1-bit picture).
    Palette lut(256);
    for (std::size_t i = 0; i < lut.size(); ++i) {
        const QRgb c = i < std::size_t(table.size()) ? table[qsizetype(i)] : qRgb(0, 0, 0);
        lut[i] = {std::uint16_t(qRed(c)), std::uint16_t(qGreen(c)), std::uint16_t(qBlue(c))};
    }
    const std::uint64_t full = format == QImage::Format_Grayscale16 ? 65535 : 255;
    const std::vector<Span> xs = spans(sw, tw), ys = spans(sh, th);
    const AddRow addRow = rowAdder(format, channels);
    const std::size_t rowValues = std::size_t(tw) * std::size_t(channels);
    std::vector<std::uint64_t> line(rowValues + std::size_t(channels)), current(rowValues),
        next(rowValues);
    const std::uint64_t total = std::uint64_t(sw) * std::uint64_t(sh) * full;
    const auto writeRow = [&](int row) {
        uchar* dst = out.scanLine(row);
        for (std::size_t i = 0; i < rowValues; ++i)
            dst[i] = uchar((current[i] * 255 + total / 2) / total);
    };
    int outRow = 0;
    for (int y = 0; y < sh; ++y) {
        std::fill(line.begin(), line.end(), 0);
        addRow(source.constScanLine(y), xs, std::uint64_t(tw), lut, line.data());
        const Span s = ys[std::size_t(y)];
        if (s.first > outRow) {
            writeRow(outRow);
            current.swap(next);
            std::fill(next.begin(), next.end(), 0);
            outRow = s.first;
        }
        for (std::size_t i = 0; i < rowValues; ++i) current[i] += line[i] * s.weight;
        if (const std::uint64_t rest = std::uint64_t(th) - s.weight; rest != 0) {
            for (std::size_t i = 0; i < rowValues; ++i) next[i] += line[i] * rest;
        }
    }
    writeRow(outRow);
    return out;
}

int allocationLimitFor(QSize size, std::uint64_t held) {
    const std::uint64_t pixels =
        size.isValid() ? std::uint64_t(size.width()) * std::uint64_t(size.height()) : 0;
    return int(std::min<std::uint64_t>((std::max(held, pixels * 8) >> 20) + 1, INT_MAX));
}

DecodedPicture decodePicture(const QString& path, int maxSide,
                             const std::function<QSize(QSize)>& sizeFor, WorkBudget& budget) {
    const RegularFile file(path);
    if (file.fd() < 0) return {};
    unsigned char magic[2] = {0, 0};
    if (::pread(file.fd(), magic, 2, 0) != 2) return {};
    const Input input{budget, true};
    if (magic[0] == 0xFF && magic[1] == 0xD8) {
        auto reader = std::make_unique<JpegReader>();
        reader->fd = file.fd();
        return decodeJpeg(std::move(reader), maxSide, sizeFor, input);
    }
    QFile device;
    if (!device.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
    return decodeWithQt(device, maxSide, sizeFor, input);
}

DecodedPicture decodePictureBytes(const char* data, std::size_t n, int maxSide,
                                  const std::function<QSize(QSize)>& sizeFor, WorkBudget& budget) {
    if (n < 2 || n > std::size_t(std::numeric_limits<qsizetype>::max())) return {};
    const Input input{budget, false};
    if (static_cast<unsigned char>(data[0]) == 0xFF &&
        static_cast<unsigned char>(data[1]) == 0xD8) {
        auto reader = std::make_unique<JpegReader>();
        reader->memory = reinterpret_cast<const JOCTET*>(data);
        reader->memorySize = n;
        return decodeJpeg(std::move(reader), maxSide, sizeFor, input);
    }
    QByteArray bytes = QByteArray::fromRawData(data, qsizetype(n));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    return decodeWithQt(buffer, maxSide, sizeFor, input);
}

}  // namespace preview
