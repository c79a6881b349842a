// What hostile documents cost, counted in work (decodes, reads, fonts, bytes held) rather
// than time: each pattern of a small file that once held Preview for minutes, scaled down.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "formats/LoadCache.h"
#include "formats/PictureDecoder.h"
#include "formats/WorkBudget.h"
#include "foundation/Cp932.h"
#include "preview/PageControl.h"
#include "preview/PageRenderer.h"
#include "preview/PreviewDocument.h"
#include "preview/PreviewTexts.h"
#include "preview/StartUp.h"
#include "preview/VdfFormat.h"
#include "tests/foundation/ScratchFolder.h"

namespace preview {
namespace {

// The sanitizers' shadow memory and quarantine make a process's peak memory meaningless.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMemoryMeasured = false;
#else
constexpr bool kPeakMemoryMeasured = true;
#endif

class CostBudget : public ::testing::Test {
  protected:
    static DocumentContext contextIn(const ScratchFolder& dir) {
        CreateDefaultIniFile(dir.file("Preview.ini"));
        DocumentContext context;
        context.iniPath = dir.file("Preview.ini");
        context.programFolder = QString::fromStdString(dir.path());
        context.printFileFolder = QString::fromStdString(dir.path());
        ScratchFolder::write(dir.file("LINE_PRN.DEF"), "\"L\"\r\n1, 0, 0, \"a\"\r\nEND\r\n");
        ScratchFolder::write(
            dir.file("STR_PRN.DEF"),
            cp932::fromUtf8("\"S\"\r\n1, 0, \"ＭＳ 明朝\", 200, 0, 0, 0, \"a\"\r\nEND\r\n"));
        return context;
    }
    LoadOutcome load(const std::string& name, const std::string& bytes) {
        ScratchFolder::write(dir.file(name), bytes);
        return document.LoadDocument(QString::fromStdString(dir.file(name)));
    }
    static std::string repeat(const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    }
    // A PNG of one pixel whose header claims width x height (with the header's CRC-32).
    static std::string pngClaiming(quint32 width, quint32 height) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(1, 1, QImage::Format_Grayscale8).save(&buffer, "PNG");
        quint32 crc = ~0u;
        for (int i = 0; i < 8; ++i)
            png[16 + i] = char((i < 4 ? width : height) >> (24 - i % 4 * 8));
        for (int i = 12; i < 29; ++i) {
            crc ^= quint8(png[i]);
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
        for (int i = 0; i < 4; ++i) png[29 + i] = char(~crc >> (24 - 8 * i));
        return png.toStdString();
    }

    // A uniform grey JPEG of side x side with one-code Huffman tables and no scan data (libjpeg
    // fills it in). Progressive: a DC scan and `refinements` empty AC refinement scans; `fill`:
    // a fill byte before the frame marker.
    static std::string jpeg(int side, int components, bool progressive, int refinements = 0,
                            bool fill = false) {
        const auto segment = [](int marker, const std::string& body) {
            const std::size_t n = body.size() + 2;
            return std::string{'\xFF', char(marker), char(n >> 8), char(n)} + body;
        };
        std::string frame{8, char(side >> 8), char(side), char(side >> 8), char(side)};
        std::string scan{char(components)};
        frame += char(components);
        for (char c = 1; c <= components; ++c) frame += {c, 0x11, 0}, scan += {c, 0};
        const std::string table = std::string(1, 1) + std::string(16, 0);  // "0" for symbol 0
        std::string out = "\xFF\xD8" + segment(0xDB, std::string(1, 0) + std::string(64, 1)) +
                          (fill ? "\xFF" : "") + segment(progressive ? 0xC2 : 0xC0, frame) +
                          segment(0xC4, '\0' + table) + segment(0xC4, '\x10' + table);
        out += segment(0xDA, scan + (progressive ? std::string(3, 0) : std::string{0, 63, 0}));
        for (int k = 0; k < refinements; ++k) out += segment(0xDA, {1, 1, 0, 1, 63, 0x10});
        return out + "\xFF\xD9";
    }
    static std::string png(QImage image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.fill(0);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

    ScratchFolder dir;
    PageControl control;
    PreviewDocument document{control, contextIn(dir)};
};

TEST_F(CostBudget, sizeAndStyleChangesKeepABoundedFontCacheAndStopWhenTheModelIsFull) {
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0 MS Mincho;}{\\f1 Arial;}}";
    for (const char* style : {"", "\\b", "\\i", "\\b\\i"}) {
        for (int n = 1; n <= 1100; ++n) {
            rtf += "{\\f" + std::to_string(n % 2) + "\\fs" + std::to_string(n) + style + " a}";
        }
    }
    const LoadOutcome outcome = load("sizes.rtf", rtf + "}");
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.truncatedAtPage, control.pageCount());  // 4,400 fonts, 4,096 held
    EXPECT_LE(control.fonts().size(), FontFactory::kCapacity);
    EXPECT_LE(control.fonts().made(), PageModelLimits::maxFonts + 16);
}

TEST_F(CostBudget, aPictureNamedOnEveryPageIsDecodedOnce) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("pic.png"))));
    const LoadOutcome outcome =
        load("bm.prn", repeat("?BM;010;010;050;050;" + dir.file("pic.png") + "\r\n\f", 300));
    EXPECT_EQ(outcome.truncatedAtPage, 0);
    EXPECT_EQ(control.pageCount(), 301);
    EXPECT_EQ(document.loadCache().pictureDecodes(), 1u);
    EXPECT_EQ(control.document().images.size(), 1u);
}

TEST_F(CostBudget, picturesBeyondTheBudgetAreRefusedFromTheirHeader) {
    ScratchFolder::write(dir.file("wide.png"), pngClaiming(30000, 10));    // a side too long
    ScratchFolder::write(dir.file("big.png"), pngClaiming(20000, 20000));  // 400 MB of grey
    for (const char* name : {"wide.png", "big.png"}) {
        const LoadOutcome outcome = load(
            "bm.prn", "text\r\n\f?BM;010;010;050;050;" + dir.file(name) + "\r\nnever laid out\r\n");
        EXPECT_EQ(outcome.truncatedAtPage, 2) << name;
        EXPECT_TRUE(document.loadCache().budgetExceeded()) << name;
        EXPECT_EQ(document.loadCache().pictureDecodes(), 0u) << name;
        EXPECT_TRUE(control.document().pages[0].text.starts_with(u"text")) << name;
        EXPECT_EQ(control.document().pages[1].text.find(u"never"), std::u16string::npos) << name;
    }
}

// Pictures of few bytes that ask for much: each is held at its own depth and at most at 300 dpi
// of its box, charged what it holds (never 32 bits a pixel of a grey one), or refused as a cut.
TEST_F(CostBudget, picturesAreChargedAsTheyAreHeldAndRefusedAsACut) {
    const auto mono = [] {
        QImage image(4000, 4000, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        return image;
    };
    QImage palette(400, 300, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(200, 30, 30)});
    struct Case {
        const char* name;
        std::string file;
        const char* boxMm;
        QSize kept;  // empty: cut
        QImage::Format format;
        std::uint64_t charged;  // at most
    };
    const Case cases[] = {
        {"scans within the bound",
         jpeg(64, 1, true, 90),
         "100;100;",
         {64, 64},
         QImage::Format_Grayscale8,
         64 * 64 * 3},
        {"scans past the bound", jpeg(64, 1, true, 150), "010;010;", {}, {}, 64 * 64 * 3},
        {"scans past the budget", jpeg(4096, 1, true, 90), "010;010;", {}, {}, 4096 * 4096 * 3},
        {"fill byte, grey", jpeg(20000, 1, true, 0, true), "010;010;", {}, {}, 0},
        {"fill byte, colour", jpeg(20000, 3, true, 0, true), "010;010;", {}, {}, 0},
        {"grey JPEG at an eighth",
         jpeg(30000, 1, false),
         "020;020;",
         {237, 237},
         QImage::Format_Grayscale8,
         3752 * 3750 + 240 * 237},
        {"grey PNG",
         png(QImage(2000, 2000, QImage::Format_Grayscale8)),
         "050;050;",
         {591, 591},
         QImage::Format_Grayscale8,
         2000 * 2000 + 592 * 591},
        {"16-bit grey PNG",
         png(QImage(1000, 1000, QImage::Format_Grayscale16)),
         "020;020;",
         {237, 237},
         QImage::Format_Grayscale8,
         2000 * 1000 + 240 * 237},
        {"1-bit PNG",
         png(mono()),
         "050;050;",
         {591, 591},
         QImage::Format_Grayscale8,
         500 * 4000 + 592 * 591},
        {"palette PNG",
         png(palette),
         "020;015;",
         {237, 178},
         QImage::Format_RGB888,
         400 * 300 + 712 * 178},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder::write(dir.file("picture"), c.file);
        const LoadOutcome outcome =
            load("bm.prn", "?BM;010;010;" + std::string(c.boxMm) + dir.file("picture") + "\r\n");
        EXPECT_EQ(outcome.truncatedAtPage, c.kept.isEmpty() ? 1 : 0);
        // A picture kept at its own size also holds its file (and its index) for the exports.
        EXPECT_LE(document.loadBudget().count(Work::PictureByte), c.charged + c.file.size() + 256);
        ASSERT_EQ(control.document().images.size(), c.kept.isEmpty() ? 0u : 1u);
        if (c.kept.isEmpty()) continue;
        EXPECT_EQ(control.document().images[0].size(), c.kept);
        EXPECT_EQ(control.document().images[0].format(), c.format);
    }
    // A picture earns the budget the bytes its decoder reads, not its size on disk.
    ScratchFolder::write(dir.file("picture"), png(QImage(1, 1, QImage::Format_Grayscale8)));
    std::filesystem::resize_file(dir.file("picture"), std::uintmax_t(1) << 40);
    EXPECT_EQ(load("bm.prn", "?BM;010;010;010;010;" + dir.file("picture") + "\r\n").truncatedAtPage,
              0);
    EXPECT_LT(document.loadBudget().input(), 1000u);
}

// A saved document's JPEG is decoded as a picture file is: its scans are charged and bounded.
TEST_F(CostBudget, aSavedJpegOfTooManyScansIsACutAndOfFewReopensAsItWas) {
    for (const int refinements : {5, 150}) {
        SCOPED_TRACE(refinements);
        const bool kept = refinements < kMaxJpegScans;
        PageDocument saved;
        saved.pages.emplace_back();
        saved.images = {QImage(64, 64, QImage::Format_Grayscale8)};
        saved.pictureFiles = {parseEncodedPicture(jpeg(64, 1, true, refinements))};
        ASSERT_TRUE(saved.pictureFile(0));
        const QByteArray bytes = encodeVdf(saved);
        WorkBudget budget;
        PageDocument read;
        QString error;
        ASSERT_TRUE(decodeVdf(bytes, read, &error, &budget)) << error.toStdString();
        EXPECT_EQ(budget.spent(), !kept);
        EXPECT_EQ(read.images[0].size(), kept ? QSize(64, 64) : QSize(0, 0));
        EXPECT_GT(budget.count(Work::ScanBlock), 0u);
        // A byte of the file is granted and charged once at most: by the VDF reader.
        EXPECT_LE(budget.input(), std::uint64_t(bytes.size()));
        EXPECT_EQ(budget.count(Work::FileByte), budget.input());
        if (kept) {
            EXPECT_EQ(encodeVdf(read), bytes);
        }
    }
}

TEST_F(CostBudget, aFigureListNamedOnEveryLineIsReadOnceWithItsDataAndDefinitions) {
    ScratchFolder::write(dir.file("fig.dat"),
                         cp932::fromUtf8("t\r\nt\r\n0, 0, 0, 0, 1, 1\r\n座標情報\r\n1, 0, 0\r\n"
                                         "2, 5, 5\r\nEND\r\n線分情報\r\n1, 1, 2, 1\r\nEND\r\n"));
    ScratchFolder::write(dir.file("fig.lst"),
                         "t\r\n 150           130\r\n" +
                             repeat(dir.file("fig.dat") + "\r\n 0             0\r\n", 20) +
                             "END\r\n");
    const LoadOutcome outcome =
        load("fg.prn", repeat("?FG;010;010;" + dir.file("fig.lst") + "\r\n", 100));
    EXPECT_EQ(outcome.truncatedAtPage, 0);
    EXPECT_EQ(document.loadCache().figureFileReads(), 4u);  // list, data, two definitions
    const auto& items = control.document().pages[0].items;
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](auto& i) { return i.index() == 1; }),
              100 * 20);  // shapes
}

TEST_F(CostBudget, aLongLineHoldsOnlyTheTextOnThePaper) {
    const LoadOutcome outcome = load("line.prn", repeat(cp932::fromUtf8("あいうABC "), 100000));
    EXPECT_EQ(outcome.truncatedAtPage, 0);
    const Page& page = control.document().pages[0];
    EXPECT_LE(page.text.size(), 2u * 4096u);  // of 700,000 characters
    EXPECT_TRUE(page.text.starts_with(u"あいうABC "));
}

TEST_F(CostBudget, moreFormFeedsThanPagesCutTheDocumentAndSaySo) {
    const LoadOutcome outcome = load(
        "ff.prn", "first\r\n" + std::string(PageModelLimits::maxPages + 50, '\f') + "lost\r\n");
    EXPECT_EQ(outcome.truncatedAtPage, int(PageModelLimits::maxPages));
    EXPECT_EQ(control.pageCount(), int(PageModelLimits::maxPages));
}

TEST_F(CostBudget, aHugeFileThatIsNoVdfIsRefusedBeforeItIsRead) {
    const std::string path = dir.file("huge.vdf");
    ScratchFolder::write(path, "");
    std::filesystem::resize_file(path, std::uintmax_t(1) << 30);  // sparse: a GiB of zeros
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(document.LoadDocument(QString::fromStdString(path)).ok);
    ::getrusage(RUSAGE_SELF, &after);
    if (kPeakMemoryMeasured) {
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
    }
}

// A JPEG placed small is scaled by its decoder: 1600 x 1200 in 20 x 15 mm decodes at 2/8
// (400 x 300) and is kept at 300 dpi of the box; the budget is charged for those two only.
TEST_F(CostBudget, aJpegPlacedSmallIsDecodedSmall) {
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString path = QString::fromStdString(dir.file("photo.jpg"));
    ASSERT_TRUE(photo.save(path, "JPEG"));
    WorkBudget budget;
    LoadCache cache;
    cache.clear(&budget);
    const QImage small = cache.picture(path, QSizeF(20, 15));
    EXPECT_EQ(small.size(), QSize(237, 178));
    EXPECT_EQ(budget.count(Work::PictureByte), 400u * 300 * 4 + 237u * 178 * 4);
    // Placed at its own size, or in a box larger than 300 dpi asks for, it stays whole.
    EXPECT_EQ(LoadCache::decodedSize(QSize(1600, 1200), QSizeF()), QSize(1600, 1200));
    EXPECT_EQ(LoadCache::decodedSize(QSize(1600, 1200), QSizeF(200, 150)), QSize(1600, 1200));
    EXPECT_EQ(LoadCache::decodedSize(QSize(4000, 3000), QSizeF(150, 110)), QSize(1772, 1329));
    // A full-HD screenshot in 160 x 90 mm (305 dpi) is kept as it is, not blurred by 2 %.
    EXPECT_EQ(LoadCache::decodedSize(QSize(1920, 1080), QSizeF(160, 90)), QSize(1920, 1080));

    // Placed in 20 x 15 mm, then in 40 x 30 mm: decoded once, for the larger box, and drawn
    // from that one picture on both pages.
    const LoadOutcome outcome =
        load("two.prn", "?BM;010;010;020;015;" + dir.file("photo.jpg") +
                            "\r\n\f?BM;010;010;040;030;" + dir.path() + "/./photo.jpg\r\n");
    EXPECT_EQ(outcome.truncatedAtPage, 0);
    EXPECT_EQ(document.loadCache().pictureDecodes(), 1u);
    ASSERT_EQ(control.document().images.size(), 1u);
    EXPECT_EQ(control.document().images[0].size(), QSize(473, 355));
    EXPECT_EQ(document.loadBudget().count(Work::PictureByte), 600u * 450 * 4 + 473u * 355 * 4);
}

// Ordinary picture documents, scaled down to a quarter of their sides: every page loads, each
// picture decoded once and kept at 300 dpi of its box (a grey one grey), never above its own
// size.
TEST_F(CostBudget, ordinaryPictureDocumentsLoadWholeAtTheirPrintedSize) {
    struct Case {
        const char* name;
        const char* suffix;
        bool grey, progressive;
        QSize own;
        int pages;
        const char* boxMm;  // width;height; of the "?BM" command
        QSize kept;
    };
    const Case cases[] = {
        {"phone photos", ".jpg", false, false, {1000, 750}, 30, "038;028;", {449, 337}},
        {"progressive photos", ".jpg", false, true, {1000, 750}, 2, "038;028;", {449, 337}},
        {"screenshots", ".png", false, false, {480, 270}, 20, "040;023;", {480, 270}},
        {"grey A4 scans", ".png", true, false, {620, 877}, 15, "042;060;", {501, 709}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder files;
        QImage picture(c.own, c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        std::string prn;
        for (int page = 0; page < c.pages; ++page) {
            const std::string name = files.file(std::to_string(page) + c.suffix);
            QImageWriter writer(QString::fromStdString(name));
            writer.setProgressiveScanWrite(c.progressive);
            ASSERT_TRUE(writer.write(picture));
            prn += (page > 0 ? "\f?BM;020;020;" : "?BM;020;020;") + std::string(c.boxMm) + name +
                   "\r\n";
        }
        const LoadOutcome outcome = load("doc.prn", prn);
        EXPECT_EQ(outcome.truncatedAtPage, 0);
        EXPECT_EQ(control.pageCount(), c.pages);
        EXPECT_EQ(document.loadCache().pictureDecodes(), std::size_t(c.pages));
        ASSERT_EQ(control.document().images.size(), std::size_t(c.pages));
        for (const QImage& kept : control.document().images) {
            EXPECT_EQ(kept.size(), c.kept);
            EXPECT_EQ(kept.format() == QImage::Format_Grayscale8, c.grey);
        }
    }
}

// What a load charges for the work it really does, pattern by pattern: each case writes its
// files and returns the print file; the load must charge `kind` exactly `charged` times (or
// at most, when `atMost`).
TEST_F(CostBudget, aLoadChargesWhatItsInputReallyCosts) {
    const auto savePicture = [](const std::string& path, QImage::Format format, bool progressive,
                                QSize size = {64, 48}) {
        QImage picture(size, format);
        picture.fill(Qt::darkCyan);
        QImageWriter writer(QString::fromStdString(path));
        writer.setProgressiveScanWrite(progressive);
        ASSERT_TRUE(writer.write(picture)) << path;
    };
    struct Case {
        const char* name;
        std::function<std::string(const ScratchFolder&)> make;
        Work kind;
        std::uint64_t charged;
        bool atMost = false;
        const char* keptFile = nullptr;  // held as it is for the exports, charged too
    };
    const Case cases[] = {
        {"16-bit RGBA pictures: bytes, not pixels",
         [&](const ScratchFolder& d) {
             std::string prn;
             for (const char* name : {"a.png", "b.png"}) {
                 savePicture(d.file(name), QImage::Format_RGBA64, false);
                 prn += "?BM;010;010;050;050;" + d.file(name) + "\r\n";
             }
             return prn;
         },
         Work::PictureByte, 2 * 64 * 48 * 8},
        {"one picture under three spellings is decoded once",
         [&](const ScratchFolder& d) {
             savePicture(d.file("p.png"), QImage::Format_Grayscale8, false, {2900, 2900});
             std::filesystem::create_symlink(d.file("p.png"), d.file("link.png"));
             std::string prn;
             for (const char* name : {"p.png", "./p.png", "link.png"})
                 prn += "?BM;010;010;050;050;" + d.file(name) + "\r\n";
             return prn;
         },
         // The whole grey picture while it decodes, then 591 x 591 kept grey for 50 x 50 mm
         // (lines padded to 32 bits).
         Work::PictureByte, 2900 * 2900 + 592 * 591},
        {"a progressive JPEG holds its coefficients while it decodes",
         [&](const ScratchFolder& d) {
             savePicture(d.file("p.jpg"), QImage::Format_RGB32, true);
             return "?BM;010;010;050;050;" + d.file("p.jpg") + "\r\n";
         },
         // 4:2:0: 2 bytes a coefficient of the luma's 64 x 48, and of each chroma's 32 x 24.
         Work::PictureByte, 64 * 48 * 4 + (64 * 48 + 2 * 32 * 24) * 2, false, "p.jpg"},
        {"long figure texts record only what the paper can show",
         [&](const ScratchFolder& d) {
             std::string data =
                 "t\r\nt\r\n0, 0, 0, 0, 1, 1\r\n座標情報\r\n1, 0, 0\r\nEND\r\n文字情報\r\n";
             for (int k = 0; k < 100; ++k)
                 data += repeat("あ", 1500) + "\r\n" + std::to_string(k) + ", 0, 1, 3\r\n";
             ScratchFolder::write(d.file("t.dat"), cp932::fromUtf8(data + "END\r\n"));
             ScratchFolder::write(d.file("t.lst"), "t\r\n 150           130\r\n" + d.file("t.dat") +
                                                       "\r\n 0             0\r\nEND\r\n");
             return "?FG;010;010;" + d.file("t.lst") + "\r\n";
         },
         Work::Glyph, 100 * 1500 * 3 + 100 * 200, true},  // converted, then at most 200 kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder files;
        const LoadOutcome outcome = load("case.prn", c.make(files));
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.truncatedAtPage, 0);
        EXPECT_EQ(control.document().images.size(),
                  c.kind == Work::PictureByte ? document.loadCache().pictureDecodes() : 0u);
        std::uint64_t charged = document.loadBudget().count(c.kind);
        if (c.keptFile)
            charged -= std::filesystem::file_size(files.file(c.keptFile)) + sizeof(EncodedPicture);
        if (c.atMost) {
            EXPECT_LE(charged, c.charged);
        } else {
            EXPECT_EQ(charged, c.charged);
        }
    }
    // The last case's characters beyond the paper are not held.
    EXPECT_LE(control.document().pages[0].text.size(), 100u * 200u);
}

// Ordinary documents, scaled down, load whole, and each kind of input spends at most
// `perByte` units for each of its bytes, well below the kUnitsPerInputByte that a byte earns:
// the same documents at full size (32,000 pages of text, 3,000 pages with a heading each, the
// reports' figures) load whole too.
TEST_F(CostBudget, ordinaryDocumentsLoadWholeWithinTheirShareOfEachByte) {
    const std::string line =
        "Anchored sheet-pile wall: section forces, embedment and deflection 1234\r\n";
    const auto text = [&](int pages, const std::string& heading) {
        std::string out;
        for (int p = 0; p < pages; ++p) {
            out += p > 0 ? "\f" : "";
            if (!heading.empty()) out += heading + std::to_string(p + 1) + "\r\n";
            out += repeat(line, 50);
        }
        return out;
    };
    // A figure of 1,000 points joined by lines on each of 20 pages, each its own data file.
    const auto figures = [&] {
        std::string data = "t\r\nt\r\n50, 20, 0, 0, 50, 20\r\n座標情報\r\n", lines, prn;
        for (int k = 1; k <= 1000; ++k) {
            data += std::to_string(k) + ", " + std::to_string(k % 50) + ".000000, " +
                    std::to_string(k / 50) + ".000000\r\n";
            if (k > 1)
                lines += std::to_string(k) + ", " + std::to_string(k - 1) + ", " +
                         std::to_string(k) + ", 1\r\n";
        }
        data = cp932::fromUtf8(data + "END\r\n線分情報\r\n" + lines + "END\r\n");
        for (int p = 0; p < 20; ++p) {
            const std::string dat = dir.file(std::to_string(p) + ".dat"), lst = dat + ".lst";
            ScratchFolder::write(dat, data);
            ScratchFolder::write(lst, "t\r\n 150 130\r\n" + dat + "\r\n 0 0\r\nEND\r\n");
            prn += (p > 0 ? "\f" : "") + repeat(line, 10) + "?FG;000;000;" + lst + "\r\n";
        }
        return prn;
    };
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 MS Mincho;}}\\f0\\fs20 ";
    for (int p = 0; p < 50 * 300; ++p) rtf += line.substr(0, 70) + "\\par ";
    struct Case {
        const char* name;
        std::string file, bytes;
        int pages;  // 0: as many as it takes
        std::uint64_t perByte;
    };
    const Case cases[] = {
        {"long text", "text.prn", text(300, ""), 300, 35},
        {"a heading on every page", "heading.prn", text(300, "?R1Chapter "), 300, 35},
        {"figures", "figures.prn", figures(), 20, 70},
        {"long text as RTF", "text.rtf", rtf + "}", 0, 60},  // each word measured and placed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadOutcome outcome = load(c.file, c.bytes);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.truncatedAtPage, 0);
        if (c.pages > 0) {
            EXPECT_EQ(control.pageCount(), c.pages);
        }
        const WorkBudget& budget = document.loadBudget();
        EXPECT_LE(budget.used(), c.perByte * budget.input());
        // Saved, it reopens whole, for a sixth of what its bytes earn.
        const std::string vdf = dir.file("saved.vdf");
        QString error;
        ASSERT_TRUE(control.saveDocument(QString::fromStdString(vdf), &error));
        const int pages = control.pageCount();
        const LoadOutcome reopened = document.LoadDocument(QString::fromStdString(vdf));
        EXPECT_EQ(reopened.truncatedAtPage, 0);
        EXPECT_EQ(control.pageCount(), pages);
        EXPECT_LE(budget.used(), budget.input() * 16);
    }
    // Pages of one line each: 32,767 of them fit the base of a load.
    load("lines.prn", text(1, "") + repeat("\f" + line, 999));
    EXPECT_EQ(control.pageCount(), 1000);
    EXPECT_LE(document.loadBudget().used() / 1000 * PageModelLimits::maxPages, WorkBudget::kLoad);
}

// An RTF of many page breaks holds the pages it lays out, not the file's items: it stops at
// the page model's last page.
TEST_F(CostBudget, anRtfOfPageBreaksStopsAtTheLastPage) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const LoadOutcome outcome =
        load("pages.rtf", "{\\rtf1\\ansi " + repeat("\\page", 1'000'000) + "}");
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(outcome.truncatedAtPage, int(PageModelLimits::maxPages));
    if (kPeakMemoryMeasured) {
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
    }
}

// A saved document beyond its budget: a picture the budget cannot take stays null, reading
// stops at the page where the budget runs out, and the document read so far saves and reads
// back whole.
TEST_F(CostBudget, aSavedDocumentBeyondItsBudgetKeepsWhatWasReadAndSavesAgain) {
    PageDocument saved;
    saved.fonts.push_back(FontSpec{QStringLiteral("ＭＳ 明朝"), 10.0});
    saved.images.push_back(QImage(1000, 1000, QImage::Format_RGBA64));
    saved.images.back().fill(Qt::red);
    for (int p = 0; p < 3; ++p) {
        Page page;
        for (int i = 0; i < 100; ++i)
            page.items.push_back(Shape{ShapeKind::Line, 0, 1, 0, 0, i, 9, i});
        page.items.push_back(Picture{0, 0, 500, 500, 0});
        saved.pages.push_back(page);
    }
    // 8 MB of picture from a PNG of a few kilobytes, and empty pages of 25 bytes each: both
    // ask far more than their bytes earn (a budget without a base).
    saved.pages.resize(1000);
    const QByteArray file = encodeVdf(saved);
    WorkBudget budget(0);
    PageDocument read;
    QString error;
    ASSERT_TRUE(decodeVdf(file, read, &error, &budget)) << error.toStdString();
    EXPECT_TRUE(budget.spent());
    EXPECT_EQ(budget.count(Work::PictureByte), 0u);
    ASSERT_EQ(read.images.size(), 1u);
    EXPECT_TRUE(read.images[0].isNull());
    ASSERT_GT(read.pages.size(), 3u);
    EXPECT_LT(read.pages.size(), saved.pages.size());
    EXPECT_EQ(read.pages[2].items.size(), 101u);
    PageDocument again;
    ASSERT_TRUE(decodeVdf(encodeVdf(read), again, &error)) << error.toStdString();
    EXPECT_EQ(again.pages, read.pages);

    // A file whose picture claims more bytes than the budget takes: passed over unread.
    again.fonts.clear();  // its picture begins at byte 24
    const QByteArray small = encodeVdf(again);
    const auto n = quint32(quint8(small[24])) | quint32(quint8(small[25])) << 8 |
                   quint32(quint8(small[26])) << 16 | quint32(quint8(small[27])) << 24;
    const std::string claim = pngClaiming(20000, 20000);
    const quint32 size = quint32(claim.size());
    ScratchFolder::write(dir.file("capped.vdf"),
                         small.left(24).toStdString() +
                             std::string(reinterpret_cast<const char*>(&size), 4) + claim +
                             small.mid(28 + qsizetype(n)).toStdString());
    WorkBudget fresh;
    ASSERT_TRUE(readVdfFile(QString::fromStdString(dir.file("capped.vdf")), read, &error, &fresh))
        << error.toStdString();
    EXPECT_TRUE(read.images[0].isNull());
    EXPECT_TRUE(fresh.spent());
    EXPECT_EQ(read.pages, again.pages);
}

// Drawing a page costs what can be seen on it: hostile pages drawn at 96 dpi stay within a
// ceiling of counted work, and a page that would pass its budget is drawn up to it and marked.
constexpr std::int32_t kFar = PageModelLimits::maxCoordinate;

void addShapes(Page& page, int count, ShapeKind kind, std::uint8_t penStyle, std::int32_t penWidth,
               QRect box) {
    for (int i = 0; i < count; ++i) {
        page.items.push_back(
            Shape{kind, penStyle, 1, penWidth, box.left(), box.top(), box.right(), box.bottom()});
    }
}

// `count` runs of `length` characters of one font at (x, y), each character `pitch` on.
void addRuns(Page& page, int count, int length, std::int32_t pitch, char16_t first = u'あ') {
    for (int r = 0; r < count; ++r) {
        const auto at = std::uint32_t(page.text.size());
        for (int i = 0; i < length; ++i) {
            page.text.push_back(char16_t(first + i % 2000));
            page.charX.push_back(1440 + i * pitch);
        }
        page.items.push_back(
            TextRun{1440, 1440 + r * 200, 1440 + length * pitch, at, std::uint32_t(length), 0, 0});
    }
}

struct DrawCase {
    const char* name;
    double fontSize;
    std::function<void(Page&)> build;
    bool whole;
    Work kind;
    std::uint64_t ceiling;  // counts of `kind`
};

class DrawCost : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawCost, aPageCostsWhatCanBeSeenOnIt) {
    const DrawCase& c = GetParam();
    PageDocument document;
    document.fonts.push_back(FontSpec{QStringLiteral("ＭＳ 明朝"), c.fontSize});
    document.pages.emplace_back();
    c.build(document.pages[0]);
    PageControl control;
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    WorkBudget budget(WorkBudget::kPageDraw);
    EXPECT_EQ(drawPage(painter, document, 0, control.fonts(), twipsToDevice(96, 96), QRectF(), 255,
                       &budget),
              c.whole);
    painter.end();
    EXPECT_LE(budget.count(c.kind), c.ceiling);
    EXPECT_LE(budget.used(), WorkBudget::kPageDraw);
    // The note of a page cut short sits in its top-left corner; whole pages have none there.
    EXPECT_EQ(image.pixelColor(14, 14) != Qt::white, !c.whole);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DrawCost,
    ::testing::Values(
        // Distinct glyphs of the largest font at one spot: drawn until the page's budget.
        DrawCase{"giantGlyphsAtOneSpot", 1638, [](Page& p) { addRuns(p, 1, 300, 0, u'\u4E00'); },
                 false, Work::Glyph, 60},
        // Widest dashed pen round the coordinate limit: no part of it reaches the paper.
        DrawCase{"dashedEllipsesAroundThePaper", 10,
                 [](Page& p) {
                     addShapes(p, 100, ShapeKind::Ellipse, 1, 14400,
                               QRect(QPoint(-kFar, -kFar), QPoint(kFar, kFar)));
                 },
                 true, Work::PathSegment, 0},
        // ... and one whose edge crosses the paper: only that arc is stroked.
        DrawCase{"dashedEllipsesThroughThePaper", 10,
                 [](Page& p) {
                     addShapes(p, 100, ShapeKind::Ellipse, 1, 14400,
                               QRect(QPoint(-kFar, -kFar / 2), QPoint(6000, kFar / 2)));
                 },
                 true, Work::PathSegment, 100 * 20},
        DrawCase{"thinDashedLineAcrossTheCoordinateRange", 10,
                 [](Page& p) {
                     addShapes(p, 10, ShapeKind::Line, 3, 0, QRect(-kFar, 8000, 2 * kFar, 1));
                 },
                 true, Work::PathSegment, 10 * 200},
        // Texts far longer than the paper is wide: the glyphs beyond it are not drawn.
        DrawCase{"longTextsRunningOffThePaper", 10, [](Page& p) { addRuns(p, 100, 1500, 200); },
                 true, Work::Glyph, 100 * 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CostBudget, anEllipseFarLargerThanThePaperIsDrawnWhereItCrossesIt) {
    PageDocument document;
    document.pages.emplace_back();
    addShapes(document.pages[0], 1, ShapeKind::Ellipse, 0, 300,
              QRect(QPoint(-kFar, -kFar / 2), QPoint(6000, kFar / 2)));
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(drawPage(painter, document, 0, control.fonts(), twipsToDevice(96, 96)));
    painter.end();
    for (int y : {10, 561, 1110}) {  // its right edge, x = 6000 twips (400 px), 20 px wide
        EXPECT_EQ(image.pixelColor(399, y), Qt::black) << y;
        EXPECT_EQ(image.pixelColor(385, y), Qt::white) << y;
        EXPECT_EQ(image.pixelColor(415, y), Qt::white) << y;
    }
}

TEST_F(CostBudget, aPdfExportPastItsBudgetStopsAndLeavesTheOldFile) {
    PageDocument heavy;
    for (int p = 0; p < 8; ++p) {  // each page its whole share: wide strokes across it
        heavy.pages.emplace_back();
        addShapes(heavy.pages.back(), 500, ShapeKind::Line, 0, 14400, QRect(0, 8000, 11906, 1));
    }
    ScratchFolder::write(dir.file("heavy.vdf"), encodeVdf(heavy).toStdString());
    ASSERT_TRUE(document.LoadDocument(QString::fromStdString(dir.file("heavy.vdf"))).ok);
    const QString pdf = QString::fromStdString(dir.file("old.pdf"));
    ScratchFolder::write(dir.file("old.pdf"), "the old file");
    QString error;
    EXPECT_FALSE(control.exportPdf(pdf, PdfOptions(), &error));
    EXPECT_EQ(error, QString::fromUtf8(texts::PdfExportTooLarge).arg(6));
    EXPECT_EQ(ScratchFolder::read(dir.file("old.pdf")), "the old file");
}

// Files earn the load only the bytes read of them: a sparse data file refused unread and a
// picture of a saved document passed over by seeking earn nothing.
TEST_F(CostBudget, filesEarnOnlyTheBytesReadOfThem) {
    ScratchFolder::write(dir.file("big.dat"), "");
    std::filesystem::resize_file(dir.file("big.dat"), std::uintmax_t(1) << 30);
    ScratchFolder::write(dir.file("big.lst"), "t\r\n 10            10\r\n" + dir.file("big.dat") +
                                                  "\r\n 0 0\r\nEND\r\n");
    EXPECT_TRUE(load("fg.prn", "?FG;010;010;" + dir.file("big.lst") + "\r\n").ok);
    EXPECT_LT(control.document().inputBytes, 4096u);

    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const std::string png = pngClaiming(30000, 30000), hole(64 << 20, '\0');
    const std::string page =
        le32(9) + '\0' + le32(11906) + le32(16838) + le32(0) + le32(0) + le32(0);
    {
        std::ofstream vdf(dir.file("sparse.vdf"), std::ios::binary);
        vdf << "MBXVDF\r\n" << le32(1) << le32(0) << le32(1) << le32(1) << le32(64 << 20) << png;
        vdf.seekp(std::streamoff(64 << 20) - std::streamoff(png.size()), std::ios::cur);
        vdf << page << "VEND";
    }
    ASSERT_TRUE(document.LoadDocument(QString::fromStdString(dir.file("sparse.vdf"))).ok);
    EXPECT_LT(control.document().inputBytes, 4096u);
}

// A list named again is handed out as it was read: one read, one copy, whatever its size.
TEST_F(CostBudget, aListVisitedTwentyThousandTimesIsReadAndHeldOnce) {
    const std::string list = std::string(1 << 20, 'T') + "\r\n 10 10\r\nEND\r\n";
    ScratchFolder::write(dir.file("title.lst"), list);
    LoadCache cache;
    cache.clear();
    FigureReadResult read;
    const FigureList* first = &cache.figureList(dir.file("title.lst"), 20, read);
    for (int k = 0; k < 20000; ++k)
        ASSERT_EQ(&cache.figureList(dir.file("title.lst"), 20, read), first);
    EXPECT_EQ(cache.budget().count(Work::FileByte), list.size());
    EXPECT_EQ(cache.budget().input(), list.size());
}

// A line is charged on the screen by its length in device pixels.
TEST_F(CostBudget, aLineOnTheScreenCostsItsLength) {
    for (const int twips : {1500, 9000}) {  // 100 and 600 pixels at 96 dpi
        PageDocument document;
        document.pages.emplace_back();
        addShapes(document.pages[0], 1, ShapeKind::Line, 0, 0, QRect(100, 100, twips, 1));
        QImage image(1200, 1200, QImage::Format_RGB32);
        QPainter painter(&image);
        WorkBudget budget(WorkBudget::kPageDraw);
        EXPECT_TRUE(drawPage(painter, document, 0, control.fonts(), twipsToDevice(96, 96), QRectF(),
                             255, &budget));
        EXPECT_NEAR(double(budget.count(Work::StrokeLength)), twips / 15.0, 2) << twips;
    }
}

}  // namespace
}  // namespace preview
