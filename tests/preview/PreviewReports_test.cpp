// End to end: both reports of a bench case written by the report writer, laid out by the
// preview's loader on the real control, checked for overlaps, figures and outline; a small
// print file with a figure drawn to an image and compared with its golden picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <set>

#include "PageControlFixture.h"
#include "engine/WallAnalysis.h"
#include "formats/FigureFiles.h"
#include "foundation/Cp932.h"
#include "foundation/FileRoutines.h"
#include "foundation/PrivateProfile.h"
#include "preview/PageControl.h"
#include "preview/PreviewDocument.h"
#include "preview/StartUp.h"
#include "report/Reports.h"
#include "tests/foundation/ScratchFolder.h"
#include "workspace/InputFile.h"

namespace preview {
namespace {

std::string programFolder() {
    // /proc/self/exe names the running test binary on Linux; its folder stands in for the program
    // folder where the report data files and the preview's settings are looked up.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Pins now() so that whatever the document takes from the clock is the same on every run, as the
// golden picture below needs.
class FixedClock final : public Clock {
  public:
    QDateTime now() const override { return QDateTime(QDate(2026, 1, 1), QTime(9, 0, 0)); }
};

class PreviewReports : public ::testing::Test {
  protected:
    PreviewReports() {
        // Each test starts from a factory Preview.ini in its own scratch folder; tests change keys
        // in it through context.iniPath before they load a document.
        CreateDefaultIniFile(dir.file("Preview.ini"));
        context.iniPath = dir.file("Preview.ini");
        context.programFolder = QString::fromStdString(programFolder());
        context.printFileFolder = QString::fromStdString(dir.path());
        // context keeps a pointer to clock, a member declared before it, so clock is built first
        // and destroyed last.
        context.clock = &clock;
    }

    // Writes both reports of a bench case as the print menu does; false on a failure.
    bool writeReports(const char* mbw, const std::string& conditions, const std::string& results) {
        InputModel model;
        ClearInputData(model);
        int err = 0;
        auto result = std::make_unique<AnalysisResult>();
        // Loading the case and running the analysis come first; any failed step returns false at
        // once, and reason is not passed on to the caller.
        if (!LoadInputFile(model, mbw, err) || !RunWallAnalysis(model, *result)) return false;
        session.BeginBuild(ReadNumberingSettings(dir.file("Mibrox.ini")));
        std::string reason;
        // Both report files exist, empty, before the writer is pointed at each one in turn.
        if (!CreateEmptyFile(conditions) || !CreateEmptyFile(results)) return false;
        session.writer().SetCurrentReportFile(conditions);
        if (!WriteConditionsReport(session, model, *result, &reason)) return false;
        session.writer().SetCurrentReportFile(results);
        return WriteResultReport(session, model, *result, &reason);
    }
    // Removes the files the session created while writing the reports.
    ~PreviewReports() override { session.RemoveAllFiles(); }

    ScratchFolder dir;
    FixedClock clock;
    DocumentContext context;
    PrintSession session{ReportDataFiles::InFolder(programFolder())};
};

// Body text runs (10 pt, horizontal) of a page.
std::vector<QRect> bodyRuns(const PageDocument& doc, const Page& page) {
    std::vector<QRect> out;
    for (const PageItem& item : page.items) {
        const auto* run = std::get_if<TextRun>(&item);
        // Only horizontal runs in a 10-point font are kept, so the overlap checks compare body
        // lines with each other and with figures.
        if (run && run->angle == 0 && doc.fonts[run->font].size == 10.0) {
            out.push_back(itemBounds(doc, page, item));
        }
    }
    return out;
}

TEST_F(PreviewReports, BothReportsLayOutWithoutOverlapsAndWithTheirFigures) {
    const std::string conditions = dir.file("c.prn"), results = dir.file("r.prn");
    ASSERT_TRUE(writeReports(MIBROX_SOURCE_DIR "/bench/cases/quay.mbw", conditions, results));

    for (const std::string& file : {conditions, results}) {
        SCOPED_TRACE(file);
        PageControl control;
        PreviewDocument document(control, context);
        ASSERT_TRUE(document.LoadDocument(QString::fromStdString(file)).ok);
        const std::string bytes = ScratchFolder::read(file);
        // Each form feed starts a new page, so the page count is the number of form feeds plus
        // one.
        EXPECT_EQ(control.pageCount(), std::count(bytes.begin(), bytes.end(), '\f') + 1);
        EXPECT_FALSE(document.outline().empty());
        const PageDocument& doc = control.document();
        int shapes = 0;
        for (const Page& page : doc.pages) {
            const std::vector<QRect> runs = bodyRuns(doc, page);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                // j starts after i, so each pair of runs on a page is compared once.
                for (std::size_t j = i + 1; j < runs.size(); ++j) {
                    EXPECT_FALSE(runs[i].intersects(runs[j])) << "runs " << i << " and " << j;
                }
            }
            // Figures keep clear of the body text around them.
            for (const PageItem& item : page.items) {
                if (!std::holds_alternative<Shape>(item)) continue;
                ++shapes;
                const QRect box = itemBounds(doc, page, item);
                for (const QRect& run : runs) EXPECT_FALSE(box.intersects(run));
            }
        }
        // More than ten shapes in all the pages of each report shows that the figures were really
        // drawn.
        EXPECT_GT(shapes, 10);
    }
}

// In landscape every text and every figure of the portrait pages (one per form feed, as the
// test above checks) stands on some page, and nothing but the footer passes the bottom margin.
TEST_F(PreviewReports, LandscapeReportsKeepEveryLineAndFigureAboveTheBottomMargin) {
    const std::string conditions = dir.file("c.prn"), results = dir.file("r.prn");
    ASSERT_TRUE(writeReports(MIBROX_SOURCE_DIR "/bench/cases/quay.mbw", conditions, results));
    for (const std::string& file : {conditions, results}) {
        SCOPED_TRACE(file);
        // Index 0 collects portrait items and index 1 landscape items, so the two multisets can be
        // compared whole.
        std::multiset<QString> items[2];  // texts but the headers and footers, and shapes
        int pages[2] = {0, 0};
        for (const int landscape : {0, 1}) {
            // "T" gives portrait and "Y" landscape; the value is written before each pass, and a
            // fresh control and document load the file with it.
            CPrivateProfile().SetValueString(context.iniPath, "Page", "Orientation",
                                             landscape ? "Y" : "T");
            PageControl control;
            PreviewDocument document(control, context);
            ASSERT_TRUE(document.LoadDocument(QString::fromStdString(file)).ok);
            const PageDocument& doc = control.document();
            pages[landscape] = control.pageCount();
            for (const Page& page : doc.pages) {
                int below = 0;
                for (const PageItem& item : page.items) {
                    // The bool adds 1 for each item whose bottom passes the page height less 1417
                    // twips, the bottom margin (about 25 mm).
                    below += itemBounds(doc, page, item).bottom() > page.format.height - 1417;
                    const auto* run = std::get_if<TextRun>(&item);
                    // A run's text is its slice of page.text; every shape counts as "shape", so
                    // the multisets compare the number of figures too.
                    const QString text =
                        run ? QString::fromStdU16String(page.text.substr(run->first, run->count))
                                  .trimmed()
                            : QStringLiteral("shape");
                    // Texts starting with these markers are left out because they come once per
                    // page, so their count changes with the number of pages.
                    if (!text.isEmpty() && !text.startsWith(QStringLiteral("(日付)")) &&
                        !text.startsWith(QStringLiteral("(ﾌｧｲﾙ名)")) && !text.startsWith("- "))
                        items[landscape].insert(text);
                }
                EXPECT_EQ(below, 1) << "page " << (&page - doc.pages.data()) + 1;  // the footer
            }
        }
        EXPECT_GT(pages[1], pages[0]);
        // Equal multisets mean that no text or figure was lost or doubled when the lines were laid
        // out again for landscape.
        EXPECT_EQ(items[0], items[1]);
    }
}

// At 14 and 16 pt the results report prints every number and verdict of the factory layout
// whole, and no text but the headers and footers leaves the page's body.
TEST_F(PreviewReports, LargerBodyFontsKeepEveryNumberWholeWithinTheMargins) {
    const std::string conditions = dir.file("c.prn"), results = dir.file("r.prn");
    ASSERT_TRUE(writeReports(MIBROX_SOURCE_DIR "/bench/cases/quay.mbw", conditions, results));
    // A number with an optional sign, then digits, commas and points (such as "-1,234.5" as a
    // single token), or the verdict OUT.
    const QRegularExpression token(QStringLiteral("[-+]?\\d[\\d,.]*|OUT"));
    std::multiset<QString> factory;
    // "10" comes first so that its tokens become the factory set; the larger sizes must reproduce
    // that set exactly.
    for (const char* size : {"10", "14", "16"}) {
        SCOPED_TRACE(size);
        CPrivateProfile().SetValueString(context.iniPath, "StdFont", "Size0", size);
        PageControl control;
        PreviewDocument document(control, context);
        ASSERT_TRUE(document.LoadDocument(QString::fromStdString(results)).ok);
        std::multiset<QString> tokens;
        for (const Page& page : control.document().pages) {
            // The body is the page inset by 1417 twips on every side, hence 2834 taken from the
            // width and the height.
            const QRect body(1417, 1417, page.format.width - 2834, page.format.height - 2834);
            for (const PageItem& item : page.items) {
                const auto* run = std::get_if<TextRun>(&item);
                const QRect box = itemBounds(control.document(), page, item);
                // Runs above or below the body, the headers and footers, are skipped; every other
                // run must end inside the right margin.
                if (!run || box.top() < body.top() || box.bottom() > body.bottom()) continue;
                EXPECT_LE(box.right(), body.right());
                const QString text =
                    QString::fromStdU16String(page.text.substr(run->first, run->count));
                for (const auto& m : token.globalMatch(text)) tokens.insert(m.captured());
            }
        }
        if (factory.empty()) factory = tokens;
        EXPECT_EQ(tokens, factory);
    }
    // The results report of this bench case carries exactly two OUT verdicts, and both must
    // survive the larger fonts.
    EXPECT_EQ(factory.count(QStringLiteral("OUT")), 2u);
}

}  // namespace
}  // namespace preview

namespace preview {
namespace {

// Share of pixels whose grey level differs by more than 64 (images of one size).
double differingShare(const QImage& a, const QImage& b) {
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    // Both images become 8-bit grey; a threshold of 64 ignores small anti-aliasing changes, and
    // the callers check beforehand that the two sizes are equal.
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    long long differing = 0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar* la = ga.constScanLine(y);
        const uchar* lb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x) differing += std::abs(la[x] - lb[x]) > 64;
    }
    // For example, 500 differing pixels in a 500 x 500 image give 0.002, the limit the test below
    // keeps under.
    return static_cast<double>(differing) / (static_cast<double>(ga.width()) * ga.height());
}

// The golden picture is written again on purpose with MIBROX_REGENERATE_GOLDEN=1.
TEST_F(PreviewReports, SmallPrintFileMatchesItsGoldenPageAndItsPdfHoldsBoldTextOnce) {
    FigureBuffer figure;
    const int a = figure.addPoint(0, 0), b = figure.addPoint(0, -60), c = figure.addPoint(40, -60);
    figure.addLine(a, b, 3);
    figure.addLine(b, c, 4);
    figure.addText("+3.000", 2, 3, 2, -10);
    const std::vector<TextStyleDef> styles = {{0, "ＭＳ 明朝", 200, 0, 0, 0},
                                              {0, "ＭＳ 明朝", 160, 0, 0, 0}};
    // The figure goes from a data file through a list file, and the ?FG line of the print file
    // then names that list file.
    WriteFigureDataFile(dir.file("f.dat"), "ぬらけ曲線法", "図", figure, styles);
    std::vector<FigureListEntry> entries = {{dir.file("f.dat")}};
    LayoutFigures(dir.file("f.lst"), "ぬらけ曲線法", 100, 100, entries);
    const std::string print = "?R11. 図の頁\r\n  本文の行\r\n  ?FG;000;000;" + dir.file("f.lst") +
                              "\r\n  ?!1太字?!0と?EX倍角?E0の行\r\n";
    ScratchFolder::write(dir.file("g.prn"), cp932::fromUtf8(print));

    PageControl control;
    PreviewDocument document(control, context);
    ASSERT_TRUE(document.LoadDocument(QString::fromStdString(dir.file("g.prn"))).ok);
    // Page 1 is drawn at 40, the same value passed to pdftoppm's -r below, so that both images
    // come out the size of the golden picture.
    const QImage page = control.renderPage(1, 40);
    ASSERT_FALSE(page.isNull());
    const QString golden = QStringLiteral(MIBROX_TEST_DATA_DIR "/golden/figure_page.png");
    // With the variable set to 1, the current drawing replaces the golden picture, and the
    // comparison that follows then passes by construction.
    if (qEnvironmentVariableIntValue("MIBROX_REGENERATE_GOLDEN") == 1) {
        ASSERT_TRUE(page.save(golden));
    }
    const QImage expected(golden);
    ASSERT_EQ(page.size(), expected.size());
    EXPECT_LT(differingShare(page, expected), 0.002);

    // The PDF shows the same page, and its text layer holds the bold text once.
    const QString pdf = QString::fromStdString(dir.file("g.pdf"));
    QString error;
    ASSERT_TRUE(control.exportPdf(pdf, PdfOptions(), &error)) << error.toStdString();
    bool found = false;
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, QString::fromStdString(dir.file("g"))},
            &found);
    if (!found) GTEST_SKIP() << "pdftoppm is not installed";
    const QImage drawn(QString::fromStdString(dir.file("g.png")));
    ASSERT_EQ(drawn.size(), expected.size());
    EXPECT_LT(differingShare(drawn, expected), 0.002);
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &found);
    // A count of 1 shows that bold drawing leaves the word in the PDF's text layer only once.
    EXPECT_EQ(text.count(QStringLiteral("太字")), 1) << text.toStdString();
}

}  // namespace
}  // namespace preview

namespace preview {
namespace {

TEST_F(PreviewReports, SavedDocumentsLoadBackAndABadFileKeepsTheShownOne) {
    ScratchFolder::write(dir.file("p.prn"), cp932::fromUtf8("?R1見出し\r\n\fページ2\r\n"));
    PageControl control;
    PreviewDocument document(control, context);
    ASSERT_TRUE(document.LoadDocument(QString::fromStdString(dir.file("p.prn"))).ok);
    QString error;
    ASSERT_TRUE(control.saveDocument(QString::fromStdString(dir.file("p.vdf")), &error))
        << error.toStdString();

    // A file that is not a saved document, with an uppercase extension, must fail with a reason
    // and leave the two pages and the one heading already shown in place.
    ScratchFolder::write(dir.file("bad.VDF"), "not a saved document");
    const LoadOutcome bad = document.LoadDocument(QString::fromStdString(dir.file("bad.VDF")));
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.reason.isEmpty());
    EXPECT_EQ(control.pageCount(), 2);
    EXPECT_EQ(document.outline().size(), 1u);

    // After reset, the saved file loads back with both pages but no outline, so the outline is not
    // restored from a saved document.
    control.reset();
    ASSERT_TRUE(document.LoadDocument(QString::fromStdString(dir.file("p.vdf"))).ok);
    EXPECT_EQ(control.pageCount(), 2);
    EXPECT_TRUE(document.outline().empty());
}

}  // namespace
}  // namespace preview
