#include "formats/LoadCache.h"

#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "formats/PictureDecoder.h"
#include "formats/PrintFile.h"
#include "foundation/Cp932.h"
#include "foundation/Numeric.h"

namespace preview {

void LoadCache::clear(WorkBudget* budget) {
    *this = LoadCache{};
    m_external = budget;
}

bool LoadCache::identify(const std::string& path, std::uint64_t limit, FileKey& key,
                         std::uint64_t& size) {
    struct stat info {};
    // A regular file only: a FIFO or device named in a print file must not block.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const auto nanoseconds = [](const timespec& t) {
        return std::uint64_t(t.tv_sec) * 1'000'000'000u + std::uint64_t(t.tv_nsec);
    };
    size = std::uint64_t(info.st_size);
    key = {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), limit, size,
           nanoseconds(info.st_mtim),  nanoseconds(info.st_ctim)};
    return true;
}

QSize LoadCache::decodedSize(QSize own, QSizeF boxMm) {
    if (own.isEmpty() || !(boxMm.width() > 0 && boxMm.height() > 0)) return own;
    const double scale = std::max(boxMm.width() / 25.4 * kPictureDpi / own.width(),
                                  boxMm.height() / 25.4 * kPictureDpi / own.height());
    // Within kKeepOwnSizeAbove of its own size a picture is kept as it is: the scaling pass
    // would cost more time than it saves memory, and it would blur a screenshot's text.
    if (!(scale < kKeepOwnSizeAbove)) return own;
    return QSize(std::clamp(int(std::ceil(own.width() * scale)), 1, own.width()),
                 std::clamp(int(std::ceil(own.height() * scale)), 1, own.height()));
}

namespace {

// Byte offset of the character `count` characters after byte `from` (the line's end at most).
std::size_t charOffset(std::string_view line, std::size_t from, std::size_t count) {
    std::size_t at = from;
    for (std::size_t k = 0; k < count && at < line.size(); ++k) {
        at += cp932::isDoubleByteAt(line, at) ? 2 : 1;
    }
    return std::min(at, line.size());
}

// The bytes of characters [first, first + count) counted from the "?" at byte `at` (count 0:
// to the end).
std::string_view commandField(std::string_view line, std::size_t at, std::size_t first,
                              std::size_t count = 0) {
    const std::size_t begin = charOffset(line, at, first);
    const std::size_t end = count == 0 ? line.size() : charOffset(line, begin, count);
    return line.substr(begin, end - begin);
}

// A "?BM" field in whole millimetres, as the commands read it (a number is ASCII, so its
// CP932 bytes read as its text does).
int wholeMillimetres(std::string_view field) {
    const double value = Val(field);
    return std::isfinite(value) ? ToInt32HalfEven(value).value_or(0) : 0;
}

}  // namespace

void LoadCache::Placement::add(QSizeF boxMm) {
    if (!(boxMm.width() > 0 && boxMm.height() > 0)) {
        ownSize = true;
        return;
    }
    widthMm = std::max(widthMm, boxMm.width());
    heightMm = std::max(heightMm, boxMm.height());
}

void LoadCache::planPictures(std::string_view printFile, const QString& printFileFolder,
                             const QString& programFolder) {
    // By the name's bytes first: a name placed on every page is converted and looked up once.
    std::unordered_map<std::string_view, Placement> byName;
    PrintFileLines lines(printFile);
    std::string_view line;
    while (byName.size() < kMaxPlannedNames && lines.next(line)) {
        // A "?" is never the second byte of a double-byte character: every one found starts one.
        for (std::size_t i = line.find('?'); i != std::string_view::npos;
             i = line.find('?', i + 1)) {
            if (i + 2 >= line.size()) break;
            const PrintCommand code = PrintCommandOf(line[i + 1], line[i + 2]);
            // Both take the rest of the line.
            if (code == PrintCommand::Figure) break;
            if (code != PrintCommand::Bitmap) continue;
            byName[commandField(line, i, 20)].add(
                QSizeF(wholeMillimetres(commandField(line, i, 12, 3)),
                       wholeMillimetres(commandField(line, i, 16, 3))));
            break;
        }
    }
    for (const auto& [bytes, placed] : byName) {
        QString file = QString::fromStdString(cp932::toUtf8(bytes));
        if (file.contains(QLatin1String("%TMPDIR%"))) file = printFileFolder + file.mid(8);
        if (file.contains(QLatin1String("%APPDIR%"))) file = programFolder + file.mid(8);
        FileKey key;
        std::uint64_t fileBytes = 0;
        if (!identify(QFile::encodeName(file).toStdString(), 0, key, fileBytes)) continue;
        Placement& placement = m_placements[key];
        if (placed.ownSize) placement.ownSize = true;
        placement.add(QSizeF(placed.widthMm, placed.heightMm));
    }
}

QImage LoadCache::picture(const QString& path, QSizeF boxMm) {
    FileKey key;
    std::uint64_t fileBytes = 0;
    if (!identify(QFile::encodeName(path).toStdString(), 0, key, fileBytes)) return QImage();
    const auto known = m_pictures.find(key);
    if (known != m_pictures.end()) return known->second.image;
    if (const auto taken = m_taken.find(key); taken != m_taken.end()) {
        Decoded shared = std::move(taken->second);
        m_taken.erase(taken);
        budget().grantInput(shared.bytesRead);
        if (!budget().charge(Work::PictureByte, std::uint64_t(shared.image.sizeInBytes()))) {
            m_budgetExceeded = true;
            shared.image = QImage();
        }
        return (m_pictures[key] = shared).image;
    }
    // The largest box it is placed in.
    Placement placement;
    if (const auto planned = m_placements.find(key); planned != m_placements.end())
        placement = planned->second;
    placement.add(boxMm);
    QSize own;  // as its header gives it
    const auto sizeFor = [&placement, &own](QSize header) {
        own = header;
        return placement.ownSize
                   ? header
                   : decodedSize(header, QSizeF(placement.widthMm, placement.heightMm));
    };
    Decoded& entry = m_pictures[key];
    if (budget().spent()) {
        m_budgetExceeded = true;
        return entry.image;
    }
    DecodedPicture decoded = decodePicture(path, kMaxPictureSide, sizeFor, budget());
    if (decoded.held != 0) ++m_pictureDecodes;
    if (decoded.refused) {
        m_budgetExceeded = true;
        budget().exhaust();
    }
    entry = {std::move(decoded.image), decoded.bytesRead};
    m_decodedBytes += std::size_t(entry.image.sizeInBytes());
    if (!entry.image.isNull() && entry.image.size() == own) keepEncoded(key, path, entry.image);
    return entry.image;
}

void LoadCache::keepEncoded(const FileKey& key, const QString& path, const QImage& image) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const qint64 bytes = file.size();
    // Held beside the picture: charged only when the budget has room for it, else the picture
    // takes the exports' own path.
    if (bytes <= 0 || bytes > qint64(kMaxEncodedFileBytes) ||
        !budget().affords(Work::PictureByte, std::uint64_t(bytes)))
        return;
    std::string data(std::size_t(bytes), '\0');
    if (file.read(data.data(), bytes) != bytes) return;
    auto encoded = parseEncodedPicture(std::move(data), kMaxPictureSide);
    if (!encoded || encoded->width != image.width() || encoded->height != image.height() ||
        !budget().affords(Work::PictureByte, encoded->heldBytes()))
        return;
    budget().charge(Work::PictureByte, encoded->heldBytes());
    m_decodedBytes += std::size_t(encoded->heldBytes());
    m_encoded[key] = std::move(encoded);
}

std::shared_ptr<const EncodedPicture> LoadCache::encodedPicture(const QString& path) const {
    FileKey key;
    std::uint64_t fileBytes = 0;
    if (!identify(QFile::encodeName(path).toStdString(), 0, key, fileBytes)) return nullptr;
    const auto found = m_encoded.find(key);
    return found == m_encoded.end() ? nullptr : found->second;
}

void LoadCache::takePictures(const LoadCache& load) {
    for (const auto& [key, decoded] : load.m_pictures) {
        const auto mine = m_placements.find(key);
        const auto theirs = load.m_placements.find(key);
        if (decoded.image.isNull() || mine == m_placements.end() ||
            theirs == load.m_placements.end())
            continue;
        // Planned in the same boxes, so decoded as picture() would decode it here. The keys
        // hold the files' times: a file written since the load is not matched.
        const Placement &a = mine->second, &b = theirs->second;
        if (a.widthMm == b.widthMm && a.heightMm == b.heightMm && a.ownSize == b.ownSize) {
            m_taken.emplace(key, decoded);
            if (const auto file = load.m_encoded.find(key); file != load.m_encoded.end())
                m_encoded.emplace(key, file->second);
        }
    }
}

void LoadCache::grantFile(const FileKey& key, std::uint64_t bytes) {
    if (m_granted.insert(key.file()).second) budget().grantInput(bytes);
}

template <class Value>
const LoadCache::Entry<Value>& LoadCache::lookUp(Shelf<Value>& shelf, const std::string& path,
                                                 std::size_t limit, Reader<Value> read) {
    static const Entry<Value> kSpent{
        {FigureReadStatus::TooLarge, 0, "the work budget of the load is spent", 0}, Value{}};
    FileKey key;
    std::uint64_t fileBytes = 0;
    if (!identify(path, limit, key, fileBytes)) {
        // The reader words the failure, with the path: its bytes are handled again each time.
        if (!budget().charge(Work::FileByte, path.size())) {
            m_budgetExceeded = true;
            return kSpent;
        }
        shelf.scratch = Entry<Value>{};
        shelf.scratch.result = read(path, shelf.scratch.value, limit);
        return shelf.scratch;
    }
    auto it = shelf.files.find(key);
    // A file known already costs the look-up (a stat and a hash); one read earns the bytes
    // the reader took (none when it refused the file unread) and is charged them.
    if (it != shelf.files.end()) {
        if (budget().charge(Work::Item, kVisitItems)) return it->second;
        m_budgetExceeded = true;
        return kSpent;
    }
    if (budget().spent()) {
        m_budgetExceeded = true;
        return kSpent;
    }
    if (shelf.order.size() >= kMaxCachedFigureFiles) {
        for (std::size_t k = 0; k < kMaxCachedFigureFiles / 2; ++k) {
            shelf.files.erase(shelf.order.front());
            shelf.order.pop_front();
        }
    }
    ++m_figureFileReads;
    Entry<Value> entry;
    entry.result = read(path, entry.value, limit);
    grantFile(key, entry.result.bytesRead);
    if (!budget().charge(Work::FileByte, entry.result.bytesRead)) {
        m_budgetExceeded = true;
        return kSpent;
    }
    it = shelf.files.emplace(key, std::move(entry)).first;
    shelf.order.push_back(key);
    return it->second;
}

template <class Value>
FigureReadResult LoadCache::copy(const Entry<Value>& entry, Value& out) {
    out = entry.value;
    return entry.result;
}

const FigureList& LoadCache::figureList(const std::string& path, std::size_t maxEntries,
                                        FigureReadResult& result) {
    const Entry<FigureList>& entry = lookUp(m_lists, path, maxEntries, &::ReadFigureListFile);
    result = entry.result;
    return entry.value;
}

const FigureData& LoadCache::figureData(const std::string& path, FigureReadResult& result) {
    const Reader<FigureData> read = [](const std::string& file, FigureData& data, std::size_t) {
        return ::ReadFigureDataFile(file, data);
    };
    const Entry<FigureData>& entry = lookUp(m_data, path, 0, read);
    result = entry.result;
    return entry.value;
}

FigureReadResult LoadCache::ReadFigureDataFile(const std::string& path, FigureData& out) {
    FigureReadResult result;
    out = figureData(path, result);
    return result;
}

FigureReadResult LoadCache::LoadLineStyleDefs(const std::string& path,
                                              std::vector<LineStyleDef>& rows,
                                              std::size_t maxRows) {
    return copy(lookUp(m_lineStyles, path, maxRows, &::LoadLineStyleDefs), rows);
}

FigureReadResult LoadCache::LoadTextStyleDefs(const std::string& path,
                                              std::vector<TextStyleDef>& rows,
                                              std::size_t maxRows) {
    return copy(lookUp(m_textStyles, path, maxRows, &::LoadTextStyleDefs), rows);
}

}  // namespace preview
