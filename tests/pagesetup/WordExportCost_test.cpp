#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

#include "RecordingWordDocument.h"
#include "WordFixtures.h"
#include "pagesetup/CWordReport.h"
#include "pagesetup/DocxDocument.h"
#include "pagesetup/WordTexts.h"
#include "tests/support/FakeUiServices.h"

using namespace word;
using preview::Work;

namespace {

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small 16-bit RGBA PNG whose header says it is `claimed` x `claimed` pixels.
std::string DeepPng(std::uint32_t claimed) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGBA64).save(&buffer, "PNG");
    std::string bytes = png.toStdString();
    const auto put = [&bytes](int at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = char(v >> (24 - 8 * k));
    };
    put(16, claimed);  // IHDR width, height, then its CRC over type and data
    put(20, claimed);
    put(29, Crc32(std::string_view(bytes).substr(12, 17)));
    return bytes;
}

// A figure list on a paper of w x h mm naming one data file.
std::string FigureList(ScratchFolder& folder, const std::string& name, int w, int h,
                       const std::string& data) {
    const std::string list = folder.file(name);
    ScratchFolder::write(list, AsPrintedFile("図\n " + std::to_string(w) + " " + std::to_string(h) +
                                             "\n" + data + "\n 0 0\nEND\n"));
    return list;
}

struct CostCase {
    const char* name;
    // Writes the files; returns the print file (UTF-8, LF).
    std::function<std::string(ScratchFolder&)> input;
    bool stopped;  // by the budget
    Work kind;     // counted work with a ceiling
    std::uint64_t ceiling;
};

class WordExportCost : public testing::TestWithParam<CostCase> {};

// The export of `print` (UTF-8, LF) into out.docx, which holds "old" before; the figure
// fixture beside it.
struct FileExport {
    ScratchFolder folder;
    FakeWordDesktop desktop;
    FakeUiServices ui;
    DocxDocument doc{&desktop};
    preview::WorkBudget budget;
    WordExportFault fault = WordExportFault::None;

    FileExport() {
        WriteFigureFixture(folder);
        ScratchFolder::write(folder.file("Preview.ini"), "");
        ScratchFolder::write(folder.file("out.docx"), "old");
    }
    bool run(const std::string& print) {
        ScratchFolder::write(folder.file("print.txt"), AsPrintedFile(print));
        const QString dir = QString::fromStdString(folder.path());
        doc.setOutputPath(dir + "/out.docx");
        CWordReport report(doc, desktop, &ui, {dir + "/Preview.ini", dir, dir + "/app"});
        const bool done = report.Run(dir + "/print.txt");
        budget = report.Budget();
        fault = report.LastFault();
        return done;
    }
};

// Each pattern scaled down: the counted work stays under its ceiling; a spent budget ends the
// export with its message and leaves the existing output file whole.
TEST_P(WordExportCost, StaysWithinTheBudget) {
    const CostCase& c = GetParam();
    FileExport e;
    EXPECT_EQ(e.run(c.input(e.folder)), !c.stopped);
    EXPECT_LE(e.budget.count(c.kind), c.ceiling);
    if (c.stopped) {
        EXPECT_EQ(e.fault, WordExportFault::BudgetSpent);
        ASSERT_EQ(e.ui.messages.size(), 1u);
        EXPECT_EQ(e.ui.messages[0].text, QString::fromUtf8(texts::ExportTooLarge));
        EXPECT_EQ(ScratchFolder::read(e.folder.file("out.docx")), "old");
    } else {
        EXPECT_TRUE(e.ui.messages.empty());
        EXPECT_NE(ScratchFolder::read(e.folder.file("out.docx")), "old");
    }
}

const CostCase kCostCases[] = {
    // 8 bytes a pixel (512 MB), refused from its header: nothing decoded.
    {"PictureTooDeepForTheBudget",
     [](ScratchFolder& f) {
         ScratchFolder::write(f.file("deep.png"), DeepPng(8000));
         return "text\n?BM;000;000;010;010;" + f.file("deep.png") + "\n";
     },
     true, Work::PictureByte, 0},
    // A photo placed small and larger: decoded once by the JPEG decoder at 3/8 for 40 x 30 mm
    // (600 x 450, kept 473 x 355) and charged for that alone, not again when it is stored.
    {"PhotoPlacedTwiceIsChargedOnceForItsLargerBox",
     [](ScratchFolder& f) {
         QImage photo(1600, 1200, QImage::Format_RGB32);
         photo.fill(Qt::darkCyan);
         photo.save(QString::fromStdString(f.file("photo.jpg")));
         return "?BM;000;000;020;015;" + f.file("photo.jpg") + "\n?BM;000;000;040;030;" +
                f.file("photo.jpg") + "\n";
     },
     false, Work::PictureByte, (600 * 450 + 473 * 355) * 4},
    // Forty different figures of 1000 x 1000 mm share one pool of pixels.
    {"ManyLargeFiguresShareThePixels",
     [](ScratchFolder& f) {
         const std::string data = f.file("figure.dat");
         std::string print;
         for (int i = 0; i < 40; ++i)
             print += "?FG;000;000;" +
                      FigureList(f, "big" + std::to_string(i) + ".lst", 1000, 1000, data) + "\n";
         return print;
     },
     true, Work::PictureByte, 4ull * CWordReport::kFigurePixels},
    // Long texts of a figure: every glyph counted, their pixels only inside the picture
    // (1772 pixels wide, 10-point glyphs 42 pixels high).
    {"LongFigureTextsDrawnAsFarAsSeen",
     [](ScratchFolder& f) {
         std::string data = "t1\nt2\n0, 0, 0, 0, 150, 130\n文字情報\n";
         for (int i = 0; i < 30; ++i)
             data += std::string(1500, 'W') + "\n" + std::to_string(i) + ", 60, 1, 3\n";
         ScratchFolder::write(f.file("texts.dat"), AsPrintedFile(data + "END\n"));
         return "?FG;000;000;" + FigureList(f, "texts.lst", 150, 130, f.file("texts.dat")) + "\n";
     },
     false, Work::GlyphArea, 30ull * 1772 * 42},
    // Headings on one page: the budget ends the export long before half a million.
    {"HeadingsBeyondTheBudget",
     [](ScratchFolder&) {
         std::string print;
         for (int i = 0; i < 500'000; ++i) print += "?R1\n";
         return print;
     },
     true, Work::OutlineEntry, 500'000},
};

INSTANTIATE_TEST_SUITE_P(Patterns, WordExportCost, testing::ValuesIn(kCostCases),
                         [](const auto& info) { return info.param.name; });

// Ordinary text costs well under its share of each byte: 3,000 pages export as 300 do.
TEST(WordExportCost, ALongTextSpendsLessThanItsShareOfEachByte) {
    const std::string line(70, 'x');
    std::string print;
    for (int page = 0; page < 300; ++page) {
        for (int k = 0; k < 50; ++k) print += line + "\n";
        print += "\f";
    }
    FileExport e;
    ASSERT_TRUE(e.run(print));
    EXPECT_LE(e.budget.used(), 80 * e.budget.input());
    EXPECT_EQ(e.budget.input(), print.size() + 300 * 50);  // with the CRs
}

// A list named by many spellings is drawn once, and the data file it names under many
// spellings is read once: each entry is drawn, each file's bytes charged and granted once.
TEST(WordExportCost, AFigureSpeltManyWaysIsReadAndDrawnOnce) {
    FileExport once, many;
    const auto withData = [](FileExport& e, int spellings) {
        std::string entries;
        for (int k = 0; k < spellings; ++k)
            entries += e.folder.path() + std::string(k + 1, '/') + "figure.dat\n 0 0\n";
        const std::string list = e.folder.file("many.lst");
        ScratchFolder::write(list, AsPrintedFile("図\n 150 130\n" + entries + "END\n"));
        std::string print;
        for (int k = 0; k < 50; ++k)
            print += "?FG;000;000;" + e.folder.path() + std::string(k + 1, '/') + "many.lst\n";
        return print;
    };
    ASSERT_TRUE(once.run(withData(once, 1)));
    ASSERT_TRUE(many.run(withData(many, 20)));
    EXPECT_GT(once.budget.count(Work::FigureItem), 0u);
    EXPECT_EQ(many.budget.count(Work::FigureItem), 20 * once.budget.count(Work::FigureItem));
    EXPECT_EQ(many.budget.count(Work::PictureByte), once.budget.count(Work::PictureByte));
    EXPECT_EQ(many.budget.count(Work::FileByte) - once.budget.count(Work::FileByte),
              many.budget.input() - once.budget.input());
}

// Handed the load's cache, the export places the pictures the load decoded (the same pixels,
// charged their bytes once as they are stored) and decodes only the one the load did not.
TEST(WordExportCost, ThePicturesOfTheLoadAreNotDecodedAgain) {
    ScratchFolder folder;
    const QString dir = QString::fromStdString(folder.path());
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    std::string print;
    for (const char* name : {"a.png", "b.png"}) {
        picture.save(dir + "/" + name);
        print += "?BM;000;000;020;015;" + folder.file(name) + "\n";
    }
    ScratchFolder::write(folder.file("print.txt"), print);
    preview::LoadCache load;
    load.clear();
    load.planPictures(print, dir + "/", dir + "/app");
    const QImage a = load.picture(dir + "/a.png", QSizeF(20, 15));
    RecordingWordDocument doc;
    FakeWordDesktop desktop;
    CWordReport report(doc, desktop, nullptr, {dir + "/Preview.ini", dir, dir + "/app"});
    report.UsePicturesOf(&load);
    ASSERT_TRUE(report.Run(dir + "/print.txt"));
    EXPECT_EQ(report.Pictures().pictureDecodes(), 1u);
    EXPECT_EQ(doc.pictureKeys.size(), 2u);
    EXPECT_TRUE(doc.pictureKeys.count(a.cacheKey()));
    EXPECT_GE(report.Budget().count(Work::PictureByte), 2u * std::uint64_t(a.sizeInBytes()));
}

// A 1-bit A4 scan at 1000 dpi (12 MB as it is held, 386 MB at 32 bits a pixel) is exported,
// kept grey at 300 dpi of its box; written again after the load, the export places the new
// picture, not the load's.
TEST(WordExportCost, AOneBitScanIsExportedAndAPictureChangedSinceTheLoadIsReadAgain) {
    ScratchFolder folder;
    const QString dir = QString::fromStdString(folder.path());
    QImage scan(8268, 11693, QImage::Format_Mono);
    scan.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    scan.fill(0);
    ASSERT_TRUE(scan.save(dir + "/scan.png"));
    const std::string print = "?BM;000;000;190;270;" + folder.file("scan.png") + "\n";
    ScratchFolder::write(folder.file("print.txt"), print);
    const auto exported = [&](const preview::LoadCache* load) {
        RecordingWordDocument doc;
        FakeWordDesktop desktop;
        CWordReport report(doc, desktop, nullptr, {dir + "/Preview.ini", dir, dir + "/app"});
        report.UsePicturesOf(load);
        EXPECT_TRUE(report.Run(dir + "/print.txt"));
        return doc.calls.filter(QStringLiteral("inline")).join(' ');
    };
    EXPECT_TRUE(exported(nullptr).startsWith("inline 2255x3189 "));

    preview::LoadCache load;
    load.clear();
    load.planPictures(print, dir + "/", dir + "/app");
    EXPECT_EQ(load.picture(dir + "/scan.png", QSizeF(190, 270)).format(),
              QImage::Format_Grayscale8);
    QImage changed(100, 100, QImage::Format_Grayscale8);
    changed.fill(0);
    ASSERT_TRUE(changed.save(dir + "/scan.png"));
    EXPECT_TRUE(exported(&load).startsWith("inline 100x100 "));
}

// A failed export leaves the old file whole.
TEST(WordExportCost, AFailedExportLeavesTheOldFile) {
    FileExport e;
    EXPECT_FALSE(e.run("text\n?BM;000;000;010;010;" + e.folder.file("none.png") + "\nmore\n"));
    EXPECT_EQ(ScratchFolder::read(e.folder.file("out.docx")), "old");
}

}  // namespace
