#pragma once
// What one load of a print file reads besides the file itself: the pictures of "BM" lines and
// the figure list, data and definition files of "FG" lines. Each is read and decoded once per
// load, however often the document names it: files are keyed by what they are (device and
// inode), so "a.png", "./a.png" and a link to it are one entry, and a file that names one
// large picture or data file a thousand times costs one read.
//
// Pictures are kept at the size they are printed: at most kPictureDpi of the largest box the
// document places them in (planPictures notes the boxes before the layout), never above their
// own size, at their own depth where they can (PictureDecoder.h: a JPEG scaled by libjpeg as it
// decodes, 1-bit and grey pictures kept grey). The screen, printing, the PDF and the Word
// export all draw that one picture. A picture decoded at its own size whose file can pass
// through (EncodedPicture.h) keeps that file too, read once and charged as bytes held, so that
// the exports store the file as it is. A decoded picture is used again only while its file is
// unchanged (same device, inode, size and modification and change times to the nanosecond); a
// file written again is decoded again.
//
// Budgets: every file earns the load's WorkBudget only the bytes its reader really took, once
// (WorkBudget::grantInput, by what the file is, however it is spelt or often read): a picture
// the bytes its decoder read (never its size on disk), a figure file the bytes parsed; a file
// refused or left unread earns nothing. A picture is charged what it holds, before it holds it
// (see PictureDecoder.h). A read of a figure file is charged its bytes, every later look-up
// kVisitItems, a path naming no regular file its bytes (a list or data file is handed out
// shared, never copied; the drawer charges the drawing of what it holds, each time). A decoded
// side above kMaxPictureSide is refused; a picture that would pass the budget, or a JPEG of too
// many scans, is refused too and sets budgetExceeded(), which ends the load as a full page
// model does. At most kMaxCachedFigureFiles figure files of each kind are kept (the oldest half
// is dropped beyond that), so a document naming many files holds a bounded number of them.
//
// Owned by the PreviewDocument and by the Word export, cleared at the start of every load or
// export; not thread-safe.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/EncodedPicture.h"
#include "formats/FigureFiles.h"
#include "formats/WorkBudget.h"

namespace preview {

class LoadCache {
  public:
    static constexpr int kMaxPictureSide = 20000;
    // Largest picture file kept as it is for the exports.
    static constexpr std::size_t kMaxEncodedFileBytes = std::size_t(1) << 30;
    static constexpr std::size_t kMaxCachedFigureFiles = 64;
    // Distinct picture names planPictures notes, at most (as many pictures as a page model
    // holds).
    static constexpr std::size_t kMaxPlannedNames = 10'000;
    // Items a look-up of a figure file known already is charged: a stat and a hash.
    static constexpr std::uint64_t kVisitItems = 4;

    // Forgets every file; from now on work is charged to `budget` (null: a budget of the
    // cache's own with the limit of a load), which must outlive the next clear().
    void clear(WorkBudget* budget = nullptr);
    WorkBudget& budget() { return m_external ? *m_external : m_own; }

    // Pictures are decoded at most at this resolution of the box they are placed in.
    static constexpr double kPictureDpi = 300;
    // A picture that would be scaled by this or more is kept at its own size (at most 333 dpi).
    static constexpr double kKeepOwnSizeAbove = 0.9;
    // The size a picture of `own` pixels is decoded at when placed in a box of `boxMm`
    // millimetres (stretched to it): kPictureDpi of the box on both axes, its proportions
    // kept, never above its own size. An empty box (the picture's own size) gives `own`.
    // Example: 4000 x 3000 pixels in 150 x 110 mm give 1772 x 1329.
    static QSize decodedSize(QSize own, QSizeF boxMm);

    // Notes the box of every "?BM" picture of a print file (its bytes as laid out), with its
    // name resolved as the command resolves it: "%TMPDIR%" stands for `printFileFolder` and
    // "%APPDIR%" for `programFolder`. Call it after clear() and before the first picture(). A
    // picture not noted (beyond kMaxPlannedNames names) is decoded for the box it is first
    // drawn in.
    void planPictures(std::string_view printFile, const QString& printFileFolder,
                      const QString& programFolder);

    // The picture of a regular file decoded for the largest of `boxMm` and the boxes noted by
    // planPictures (decodedSize; an empty box stands for its own size), or a null image
    // (unreadable, refused by a budget). A file is decoded once; a later call returns that
    // picture, whatever its box.
    QImage picture(const QString& path, QSizeF boxMm = QSizeF());
    // Takes the pictures `load` decoded for files planned here in the same boxes (shared, no
    // pixels copied); call it after planPictures. picture() returns one taken without decoding
    // it again while its file is unchanged: at its first look-up it earns this budget the bytes
    // its decoder read and is charged its bytes once (what the caller makes of it, as the Word
    // export stores it). Pictures `load` did not decode, and files changed since, are decoded
    // here as any other.
    void takePictures(const LoadCache& load);
    // The file of a picture decoded at its own size, kept as it is for the exports when it can
    // pass through (EncodedPicture.h; its bytes charged as held); null otherwise. Takes the
    // same path as picture(), after it.
    std::shared_ptr<const EncodedPicture> encodedPicture(const QString& path) const;

    // The readers of FigureFiles.h, answered from the cache after the first read of a path.
    // The list file without a copy: valid until the next look-up of a list file.
    const FigureList& figureList(const std::string& path, std::size_t maxEntries,
                                 FigureReadResult& result);
    FigureReadResult ReadFigureDataFile(const std::string& path, FigureData& out);
    // The data file without a copy: valid until the next look-up of a data file.
    const FigureData& figureData(const std::string& path, FigureReadResult& result);
    FigureReadResult LoadLineStyleDefs(const std::string& path, std::vector<LineStyleDef>& rows,
                                       std::size_t maxRows);
    FigureReadResult LoadTextStyleDefs(const std::string& path, std::vector<TextStyleDef>& rows,
                                       std::size_t maxRows);

    // A picture was refused: the load's pixels would pass the budget, or a JPEG has too many
    // scans.
    bool budgetExceeded() const { return m_budgetExceeded; }
    // Work done since clear(), for the cost tests.
    std::size_t pictureDecodes() const { return m_pictureDecodes; }
    std::size_t figureFileReads() const { return m_figureFileReads; }
    std::size_t decodedBytesHeld() const { return m_decodedBytes; }

  private:
    // What a file is (its device and inode) and which contents it has (its size and its
    // modification and change times in nanoseconds).
    struct FileKey {
        std::uint64_t device = 0, inode = 0, limit = 0;
        std::uint64_t size = 0, modified = 0, changed = 0;
        bool operator==(const FileKey&) const = default;
        // The file whatever its contents.
        FileKey file() const { return {device, inode, 0}; }
    };
    struct FileKeyHash {
        std::size_t operator()(const FileKey& key) const {
            return std::hash<std::uint64_t>()(key.inode * 0x9E3779B97F4A7C15u ^ key.device ^
                                              key.modified * 31 ^ key.size) ^
                   key.limit;
        }
    };
    // A decoded picture and the bytes its decoder read from the file.
    struct Decoded {
        QImage image;
        std::uint64_t bytesRead = 0;
    };
    // The boxes a picture is placed in: the largest width and height (mm), and whether it is
    // also placed at its own size.
    struct Placement {
        double widthMm = 0, heightMm = 0;
        bool ownSize = false;
        void add(QSizeF boxMm);
    };
    template <class Value>
    struct Entry {
        FigureReadResult result;
        Value value;
    };
    // Files of one kind, with the order they were read in.
    template <class Value>
    struct Shelf {
        std::unordered_map<FileKey, Entry<Value>, FileKeyHash> files;
        std::deque<FileKey> order;
        Entry<Value> scratch;  // what a path that names no regular file gave
    };
    template <class Value>
    using Reader = FigureReadResult (*)(const std::string& path, Value& out, std::size_t limit);
    // The file read once under its path and limit (entries or rows); valid until the next
    // look-up on the shelf.
    template <class Value>
    const Entry<Value>& lookUp(Shelf<Value>& shelf, const std::string& path, std::size_t limit,
                               Reader<Value> read);
    template <class Value>
    static FigureReadResult copy(const Entry<Value>& entry, Value& out);

    // Keeps the file of `image`, decoded at its own size from `path`, when it passes through.
    void keepEncoded(const FileKey& key, const QString& path, const QImage& image);
    // Grants the budget the bytes of the file `key` names, once per file and load.
    void grantFile(const FileKey& key, std::uint64_t bytes);
    // The key and size of a regular file; false for anything else.
    static bool identify(const std::string& path, std::uint64_t limit, FileKey& key,
                         std::uint64_t& size);

    WorkBudget m_own;
    WorkBudget* m_external = nullptr;
    std::unordered_set<FileKey, FileKeyHash> m_granted;  // files whose bytes were granted
    // Pictures
    std::unordered_map<FileKey, Decoded, FileKeyHash> m_pictures;
    std::unordered_map<FileKey, Placement, FileKeyHash> m_placements;
    std::unordered_map<FileKey, Decoded, FileKeyHash> m_taken;  // by takePictures, not looked up
    std::unordered_map<FileKey, std::shared_ptr<const EncodedPicture>, FileKeyHash> m_encoded;
    std::size_t m_decodedBytes = 0;
    bool m_budgetExceeded = false;
    // Figure files
    Shelf<FigureList> m_lists;
    Shelf<FigureData> m_data;
    Shelf<std::vector<LineStyleDef>> m_lineStyles;
    Shelf<std::vector<TextStyleDef>> m_textStyles;
    // Work
    std::size_t m_pictureDecodes = 0;
    std::size_t m_figureFileReads = 0;
};

}  // namespace preview
