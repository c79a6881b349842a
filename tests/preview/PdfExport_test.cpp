// PDF export checked from outside: pdfinfo, pdftotext and qpdf --json read the written file.
#include "preview/PdfExport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "PageControlFixture.h"
#include "preview/PdfDeflate.h"
#include "preview/PrintDocument.h"

namespace preview {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PdfExportTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // ASSERT_TRUE in SetUp stops the test before buildSampleDocument runs when the temporary
        // folder could not be made, so no test writes to an invalid path.
        ASSERT_TRUE(m_dir.isValid());
        // The fixture's control is filled by buildSampleDocument before each test, and every
        // TEST_P and TEST_F below exports from that same content unless it builds its own control.
        buildSampleDocument(m_control);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    PageControl m_control;
};

TEST_P(PdfExportTest, writesPagesTextOutlineAndTheChosenCompression) {
    const QString file = path(QStringLiteral("out.pdf"));
    QString error;
    // PdfOptions carries the outline prefix "%TOC|" and the deflate level taken from the test
    // parameter (0 or 3); on failure the error text is streamed into the assertion message.
    ASSERT_TRUE(m_control.exportPdf(file, PdfOptions{QStringLiteral("%TOC|"), GetParam()}, &error))
        << error.toStdString();

    bool found = false;
    // The -f 1 -l 3 range makes pdfinfo print one size line per page; found reports whether the
    // tool could be started, and only then is its output checked.
    const QString info = runTool(QStringLiteral("pdfinfo"),
                                 {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                  QStringLiteral("3"), file},
                                 &found);
    if (!found) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           3"))) << info.toStdString();
    // 595 x 842 points is A4 portrait, so a second page of 842 x 595 shows that the export keeps
    // each page's own orientation instead of one format for the whole file.
    EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  595 x 842 pts")));
    EXPECT_TRUE(info.contains(QStringLiteral("Page    2 size:  842 x 595 pts")));

    // The "-" argument sends pdftotext's output to standard output, which runTool returns as the
    // string searched below.
    const QString text = runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, &found);
    EXPECT_TRUE(text.contains(QStringLiteral("1. 設計条件")));
    EXPECT_TRUE(text.contains(QStringLiteral("1.1 荷重 Load")));
    EXPECT_TRUE(text.contains(QStringLiteral("Landscape 横")));

    const QString json =
        runTool(QStringLiteral("qpdf"),
                {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), file}, &found);
    // --json-key=outlines keeps only the outline tree in qpdf's JSON; each entry has a title,
    // destpageposfrom1 (the 1-based destination page), a dest array and kids.
    const QJsonArray outlines = QJsonDocument::fromJson(json.toUtf8())["outlines"].toArray();
    ASSERT_EQ(outlines.size(), 2) << json.toStdString();
    const QJsonObject chapter = outlines[0].toObject();
    EXPECT_EQ(chapter["title"].toString(), QStringLiteral("1. 設計条件"));
    EXPECT_EQ(chapter["destpageposfrom1"].toInt(), 1);
    // dest is [page /XYZ left top zoom], so index 3 is the top. For a heading 1417 twips from the
    // top of an 842-point page: 1417 / 20 = 70.85 points, and 842 - 70.85 = 771.15 from the
    // bottom.
    EXPECT_NEAR(chapter["dest"].toArray()[3].toDouble(), 842 - 1417 / 20.0, 0.01);
    // kids hold the level-2 headings under the chapter. The second section points at page 2, and
    // the last chapter at page 3 with no kids.
    const QJsonArray sections = chapter["kids"].toArray();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].toObject()["title"].toString(), QStringLiteral("1.1 荷重"));
    EXPECT_EQ(sections[1].toObject()["title"].toString(), QStringLiteral("1.2 土圧"));
    EXPECT_EQ(sections[1].toObject()["destpageposfrom1"].toInt(), 2);
    EXPECT_EQ(outlines[1].toObject()["title"].toString(), QStringLiteral("2. 計算結果"));
    EXPECT_EQ(outlines[1].toObject()["destpageposfrom1"].toInt(), 3);
    EXPECT_TRUE(outlines[1].toObject()["kids"].toArray().isEmpty());

    // A plain byte search is enough here: level 0 must leave no /FlateDecode filter anywhere in
    // the file, and level 3 must compress at least one stream.
    const bool flate = readAll(file).contains("/FlateDecode");
    EXPECT_EQ(flate, GetParam() != 0);
}

// Runs the parameterised test at levels 0 and 3; the name generator labels the two cases
// "uncompressed" and "compressed" in the test output.
INSTANTIATE_TEST_SUITE_P(CompressionLevels, PdfExportTest, ::testing::Values(0, 3),
                         [](const auto& info) {
                             return info.param == 0 ? std::string("uncompressed")
                                                    : std::string("compressed");
                         });

// A photo goes into the PDF as JPEG, a flat picture (a screenshot, a drawing) losslessly.
TEST_F(PdfExportTest, storesAPhotoAsJpegAndAFlatPictureLosslessly) {
    // In the gradient, neighbouring pixels all differ, standing for a photo; the white image is a
    // single colour, standing for a flat picture.
    QImage photo(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) photo.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    QImage flat(64, 64, QImage::Format_RGB32);
    flat.fill(Qt::white);
    // A fresh control rather than the fixture's, so the PDF holds these two pictures only; both go
    // on the one page between startDoc and endDoc.
    PageControl control;
    control.startDoc();
    control.drawPicture(photo, 1440, 1440, 1440, 1440);
    control.drawPicture(flat, 1440, 4320, 1440, 1440);
    control.endDoc();
    const QString file = path(QStringLiteral("pictures.pdf"));
    ASSERT_TRUE(control.exportPdf(file, PdfOptions{}, nullptr));
    bool found = false;
    const QString list =
        runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}, &found);
    if (!found) GTEST_SKIP() << "pdfimages is not installed";
    // The encoding column: "jpeg" for DCT, "image" for Flate.
    EXPECT_EQ(list.count(QRegularExpression(QStringLiteral(" jpeg +no "))), 1)
        << list.toStdString();
    // The " +no " after the encoding word ties each match to the encoding column, so each count is
    // one image row.
    EXPECT_EQ(list.count(QRegularExpression(QStringLiteral(" image +no "))), 1)
        << list.toStdString();
}

// The first export makes a good file whose bytes are kept; each of the three failures after it
// must leave those bytes as they were.
TEST_F(PdfExportTest, failedWriteKeepsTheOldFileAndSaysWhy) {
    const QString file = path(QStringLiteral("keep.pdf"));
    QString error;
    ASSERT_TRUE(m_control.exportPdf(file, PdfOptions(), &error));
    const QByteArray before = readAll(file);
    // A folder where the file would be: refused, nothing replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.pdf")));
    // A folder of that name can't be opened as a file, and the error text must name it.
    EXPECT_FALSE(m_control.exportPdf(path(QStringLiteral("folder.pdf")), PdfOptions(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("folder.pdf")));
    // A path that treats the existing keep.pdf as a folder, which fails before anything is
    // written.
    EXPECT_FALSE(m_control.exportPdf(path(QStringLiteral("keep.pdf/x.pdf")), PdfOptions(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(file), before);
    // A control with no document fails as well and still must not touch the existing file.
    PageControl empty;
    EXPECT_FALSE(empty.exportPdf(file, PdfOptions(), &error));
    EXPECT_EQ(readAll(file), before);
}

TEST_F(PdfExportTest, missingFolderIsReportedBeforeTheDocumentIsBuilt) {
    // An empty document would fail while it is built: the folder's reason comes first.
    PageControl empty;
    QString error;
    EXPECT_FALSE(empty.exportPdf(path(QStringLiteral("missing/out.pdf")), PdfOptions(), &error));
    EXPECT_EQ(error, path(QStringLiteral("missing/out.pdf")) +
                         QStringLiteral(": ﾌｧｲﾙまたはﾌｫﾙﾀﾞが見つかりません"));
    // The failed export reports the missing folder and does not create it on the way.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

TEST_F(PdfExportTest, printsThePrintersPageRangeOnlyEachPageInItsOwnFormat) {
    // A PDF-format printer lets pdfinfo read what printOnPrinter produced; setFromTo(2, 3) asks
    // for pages two and three only.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = path(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    printer.setFromTo(2, 3);
    QString error;
    ASSERT_TRUE(printOnPrinter(m_control.document(), m_control.fonts(), printer, &error))
        << error.toStdString();
    bool found = false;
    const QString info = runTool(QStringLiteral("pdfinfo"), {file}, &found);
    if (!found) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts")));
    const QString text = runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, &found);
    EXPECT_TRUE(text.contains(QStringLiteral("Landscape")));
    // The chapter heading stands on page 1, as the first test shows, so its absence proves page 1
    // was left out.
    EXPECT_FALSE(text.contains(QStringLiteral("設計条件")));
}

TEST_F(PdfExportTest, printsThroughTheInstalledDialogAndStopsWhenItIsCancelled) {
    const QString file = path(QStringLiteral("dialog.pdf"));
    int asked = 0;
    // The installed dialog points the printer at a PDF file and accepts the first time, then
    // refuses; asked counts how often print opened it.
    m_control.setPrintDialog([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return asked == 1;  // the second time the user cancels
    });
    QString error;
    EXPECT_TRUE(m_control.print(true, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    QFile::remove(file);
    // Seeding the error proves that a cancelled print clears it rather than leaving an old message
    // behind.
    error = QStringLiteral("stale");
    EXPECT_FALSE(m_control.print(true, &error));
    EXPECT_TRUE(error.isEmpty());
    // The file removed before this call stays absent, so nothing was printed after the cancel.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(asked, 2);
}

// Streams that zlib's callers (QPdfWriter, libqpdf, zlib's own compress) open at the default
// level take the export's level within its scope, and only there.
TEST(PdfDeflate, defaultLevelStreamsTakeTheExportsLevel) {
    // Long, repetitive PDF-like text, so that level 1, the default level and level 9 each give
    // different compressed bytes.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += std::to_string(i % 97 * 100) + " 0 Td <006e> Tj\n";
    auto compressed = [&](int level) {
        // compressBound gives a buffer always large enough for compress2; the string is then cut
        // to the length it reports.
        uLongf size = compressBound(uLong(text.size()));
        std::string out(size, '\0');
        EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                            reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), level),
                  Z_OK);
        out.resize(size);
        return out;
    };
    // Baselines taken outside any scope, for comparison inside and after it.
    const std::string atDefault = compressed(Z_DEFAULT_COMPRESSION), atNine = compressed(9);
    {
        const DeflateLevelScope level(1);
        // Inside the scope, a stream opened at the default level compresses exactly as level 1
        // does, while an explicit level 9 is left unchanged.
        EXPECT_EQ(compressed(Z_DEFAULT_COMPRESSION), compressed(1));
        EXPECT_NE(compressed(Z_DEFAULT_COMPRESSION), atDefault);
        EXPECT_EQ(compressed(9), atNine);
        // Scopes nest: at the inner level 0 the data is stored, so the output is larger than the
        // input by zlib's framing.
        const DeflateLevelScope stored(0);
        EXPECT_GT(compressed(Z_DEFAULT_COMPRESSION).size(), text.size());
    }
    // Once both scopes end, the default level gives the baseline bytes again.
    EXPECT_EQ(compressed(Z_DEFAULT_COMPRESSION), atDefault);
}

TEST(PdfOutline, takesOnlyTagsWithThePrefixAndALevel) {
    PageDocument document;
    document.pages.resize(2);
    document.pages[0].tags = {{QStringLiteral("%TOC|1|A"), 10, 20},
                              {QStringLiteral("other"), 0, 0},
                              {QStringLiteral("%TOC|x|bad level"), 0, 0},
                              {QStringLiteral("%TOC|2"), 0, 0}};
    document.pages[1].tags = {{QStringLiteral("%TOC|2|B|with bar"), 30, 40}};
    // Of the four tags on page 0, the one without the prefix, the one with a non-numeric level and
    // the one with a level but no title are all dropped. The title keeps any bars after the level,
    // x comes from the tag's first number, and page is the 0-based page index.
    const std::vector<PdfHeading> entries = pdfHeadings(document, QStringLiteral("%TOC|"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, QStringLiteral("A"));
    EXPECT_EQ(entries[0].x, 10);
    EXPECT_EQ(entries[1].level, 2);
    EXPECT_EQ(entries[1].title, QStringLiteral("B|with bar"));
    EXPECT_EQ(entries[1].page, 1);
}

}  // namespace
}  // namespace preview
