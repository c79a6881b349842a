/*
 * Checks the export of a print file into a word-processor document by recording every call
 * CWordReport makes on a RecordingWordDocument and comparing the calls, joined by '|', with
 * expected strings. Export writes Preview.ini and print.txt, both as CP932, into a scratch folder.
 * It then runs the report with a figure callback that returns a 96 x 48 white bitmap for "/fig"
 * only and notes each list it is asked for. Successful runs start with kSetup and end with finish;
 * failed runs are judged by the calls made so far and the messages FakeUiServices records.
 */
#include "pagesetup/CWordReport.h"

#include <gtest/gtest.h>

#include "RecordingWordDocument.h"
#include "foundation/Cp932.h"
#include "pagesetup/WordTexts.h"
#include "tests/foundation/ScratchFolder.h"
#include "tests/support/FakeUiServices.h"

using namespace word;

namespace {

// Most tests use these settings. Size0 10.0 shows up as size 9 in kSetup, and the millimetre
// margins become points: Top 25 gives t70.87 and Left 20 gives l56.69, while Bottom and Right
// appear as 0.
const char* const kFactoryIni =
    "[StdFont]\r\nName=ＭＳ 明朝\r\nSize0=10.0\r\nSize1=8.0\r\n"
    "[Page]\r\nOrientation=T\r\nTop(mm)=25\r\nBottom(mm)=30\r\nLeft(mm)=20\r\nRight(mm)=30\r\n";

// The calls every export makes before the first line (factory settings, portrait).
const QString kSetup =
    "new|view 1|page o0 t70.87 b0 l56.69 r0|stylefont 標準 ＭＳ 明朝/ＭＳ 明朝/Century 9|"
    "style 標準|autospace 0 0|rule exact|spacing 9|";

// A print file and a figure renderer that draws a 96 x 48 bitmap for "/fig" and nothing for
// any other list.
struct Export {
    ScratchFolder folder;
    RecordingWordDocument doc;
    FakeWordDesktop desktop;
    FakeUiServices ui;
    // Every list the callback was asked to draw, in order; it shows which lines reached the figure
    // renderer and how often.
    QStringList figures;

    explicit Export(const std::string& ini = kFactoryIni) {
        ScratchFolder::write(folder.file("Preview.ini"), cp932::fromUtf8(ini));
    }
    // With writeFile false no print file is written, so a fresh fixture has none. %TMPDIR% in BM
    // lines is found in the scratch folder passed second, where the bitmap tests save pic.png.
    bool run(const std::string& printFile, bool writeFile = true) {
        if (writeFile) ScratchFolder::write(folder.file("print.txt"), cp932::fromUtf8(printFile));
        const QString dir = QString::fromStdString(folder.path());
        CWordReport report(doc, desktop, &ui, {dir + "/Preview.ini", dir, dir + "/app"},
                           [this](const QString& list, const QString&, const FigureAllowance&) {
                               figures << list;
                               FigureBitmap f;
                               if (list == "/fig") {
                                   f.image = QImage(96, 48, QImage::Format_RGB32);
                                   f.image.fill(Qt::white);
                               }
                               return f;
                           });
        return report.Run(dir + "/print.txt");
    }
    QString calls() const { return doc.calls.join('|'); }
};

struct LineCase {
    const char* name;
    const char* printFile;
    const char* expected;  // the calls after kSetup, up to "finish"
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CWordReportLines : public testing::TestWithParam<LineCase> {};

// Every line case must export without a message, giving kSetup, its own calls and finish.
TEST_P(CWordReportLines, CallSequence) {
    Export e;
    EXPECT_TRUE(e.run(GetParam().printFile));
    EXPECT_EQ(e.calls(), kSetup + QString::fromUtf8(GetParam().expected) + "|finish");
    EXPECT_TRUE(e.ui.messages.empty());
}

// At size 9 a half-width character takes 4.5 points and a full-width one 9, which places floating
// figures: four blanks give at 18.00, 表 gives at 9.00. Pictures take three quarters of a point per
// pixel, so 96 x 48 becomes 72.00 x 36.00.
const LineCase kLineCases[] = {
    {"PlainLinesAndFormFeedsAsText", "abc\r\n\fdef\r\n\r\n",
     "text[abc]|para|text[\fdef]|para|para"},
    {"HeadingTypedAsText", "  ?R1１．条件\r\n", "text[  １．条件]|para"},
    {"UnknownCodeTypedWithTheRest", "a?ZZb?", "text[a?ZZb?]|para"},
    {"FormFeedBeforeACommandIsText", "\f?!1x", "text[\f]|bold 1|text[x]|para"},
    {"FormFeedAfterACommandIsABreak", "?!1\fx", "bold 1|pagebreak|text[x]|para"},
    {"EnlargedLineDropsTheBlankLineAfterIt", "?EXタイトル?E0\r\n  \r\nnext",
     "size 18|rule single|text[タイトル]|size 9|para|rule exact|spacing 9|text[next]|para"},
    {"EnlargedLineKeepsALineWithText", "?EXA\r\n\fB",
     "size 18|rule single|text[A]|para|rule exact|text[\fB]|para"},
    {"EnlargementDoublesTheCurrentSize", "?EX?E2x",
     "size 18|rule single|size 36|rule single|text[x]|para|rule exact"},
    {"RaisedAndLoweredCharacters", "x?SU2?S0y?SLz",
     "text[x]|size 4.5|raise 4|text[2]|size 9|raise 0|text[y]|size 4.5|raise 0|text[z]|para"},
    {"LinePitches", "?TKa\r\n?TSb\r\n?T0",
     "text[a]|para|spacing 10|text[b]|para|spacing 6|para|spacing 9"},
    {"SecondBaseSize", "?M1a?M0", "size 8|text[a]|size 9|para|spacing 9"},
    {"EndOfEnlargementFollowsThePreview", "?EYa", "size 9|text[a]|para|spacing 9"},
    {"BoldUnderlineAndNoOpCodes", "?!1b?!0?LUu?LOo?L0?F0?FH?FQ?FE?FP.",
     "bold 1|text[b]|bold 0|underline 1|text[u]|underline 1|text[o]|underline 0|text[.]|para"},
    {"PageFormatStartsALandscapeSectionOnce", "-\r\na?PF;A4Y;000;000\fX\r\n?PF;A4T;000;000Y",
     "text[-]|para|text[a]|section|page o1 t70.87 b0 l56.69 r0|text[X]|para|section|"
     "page o0 t70.87 b0 l56.69 r0|text[Y]|para"},
    {"FigureInLine", "  ?FG;000;000;/fig\r\nz",
     "text[  ]|inline 96x48 72.00x36.00|rule single|para|spacing 9|rule exact|text[z]|para"},
    {"FloatingFigureAtTheInsertionPoint", "    ?FG;fix;000;/fig",
     "text[    ]|floating 96x48 72.00x36.00 at 18.00|para"},
    {"FloatingFigureAfterFullWidthText", "表?FG;000;fix;/fig",
     "text[表]|floating 96x48 72.00x36.00 at 9.00|para"},
    {"FigureThatDrewNothingIsLeftOut", "?FG;000;000;/missing\r\nz", "para|text[z]|para"},
};

// Each instance is named after its case, so a failure points at the print file that caused it.
INSTANTIATE_TEST_SUITE_P(Export, CWordReportLines, testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Everything after the third semicolon is the list, the blank included.
TEST(CWordReport, FigureListIsTheRestOfTheLine) {
    Export e;
    e.run("?FG;000;000;/tmp/a b.TMP");
    EXPECT_EQ(e.figures, QStringList{"/tmp/a b.TMP"});
}

struct BitmapCase {
    const char* name;
    const char* fields;  // X;Y;W;H;
    const char* expected;
};

void PrintTo(const BitmapCase& c, std::ostream* os) {
    *os << c.name;
}

class CWordReportBitmaps : public testing::TestWithParam<BitmapCase> {};

// Each case places a 100 x 50 picture after two blanks; at its own size it takes 75 x 37.5 points,
// as the case without a width shows.
TEST_P(CWordReportBitmaps, SizedAndPlaced) {
    Export e;
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(e.folder.file("pic.png"))));
    EXPECT_TRUE(e.run(std::string("  ?BM;") + GetParam().fields + "%TMPDIR%/pic.png"));
    EXPECT_EQ(e.calls(), kSetup + "text[  ]|" + GetParam().expected + "|finish");
}

// The floating case sits at 9.00 points, the width of the two blanks before it, and gets the same
// size as the inline case with width 040 and no height.
const BitmapCase kBitmapCases[] = {
    {"FitsWithinWidthAndHeight", "000;000;040;010;",
     "inline 100x50 56.00x28.00|rule single|para|spacing 9|rule exact"},
    {"OwnSizeWithoutWidth", "000;000;000;030;",
     "inline 100x50 75.00x37.50|rule single|para|spacing 9|rule exact"},
    {"FitsByWidthWithoutHeight", "000;000;040;000;",
     "inline 100x50 113.00x56.50|rule single|para|spacing 9|rule exact"},
    {"FloatsAtTheInsertionPoint", "fix;000;040;030;", "floating 100x50 113.00x56.50 at 9.00|para"},
};

INSTANTIATE_TEST_SUITE_P(Export, CWordReportBitmaps, testing::ValuesIn(kBitmapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture taller than the body of its section's page (less the line that holds it) shrinks.
TEST(CWordReport, PicturesTallerThanThePageBodyShrinkToIt) {
    // A 90 mm top margin, 255.12 points, leaves little body height; the second picture follows a
    // ?PF line that turns the page to landscape.
    Export e("[StdFont]\r\nSize0=10.0\r\n[Page]\r\nOrientation=T\r\nTop(mm)=90\r\nLeft(mm)=20\r\n");
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(e.folder.file("pic.png"))));
    const std::string picture = "?BM;000;000;300;300;%TMPDIR%/pic.png\r\n";
    EXPECT_TRUE(e.run(picture + "?PF;A4Y;000;000\r\n" + picture));
    // Only the picture calls are compared, so the section and page calls between them do not
    // matter.
    const QStringList placed = e.doc.calls.filter("inline");
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(placed[0], "inline 100x50 850.00x425.00");  // fits 841.89 - 255.12 - 9 points
    // Landscape: 595.28 - 255.12 - 9 points of room.
    EXPECT_EQ(placed[1], "inline 100x50 662.31x331.16");
}

// Twenty repeats of three lines: 20 bitmaps and 20 /fig figures give 40 inline calls, while /x
// draws nothing. Only two pictures are stored, and the callback sees each list once, /x included,
// so an empty result is remembered too.
TEST(CWordReport, aBitmapOrFigureNamedOnEveryLineIsDecodedOrDrawnOnce) {
    Export e;
    QImage image(10, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(e.folder.file("pic.png"))));
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += "?BM;000;000;000;000;%TMPDIR%/pic.png\r\n?FG;000;000;/fig\r\n?FG;000;000;/x\r\n";
    EXPECT_TRUE(e.run(lines));
    EXPECT_EQ(e.doc.calls.filter("inline").size(), 40);
    EXPECT_EQ(e.doc.pictureKeys.size(), 2u);  // one decoded bitmap, one drawn figure
    EXPECT_EQ(e.figures, (QStringList{"/fig", "/x"}));
}

// A failed export leaves no document holding part of the file.
TEST(CWordReport, MissingBitmapShowsTheErrorAndHandsNothingOver) {
    // The first line is typed, then the unreadable bitmap stops the export before finish, and one
    // critical message is shown.
    Export e;
    EXPECT_FALSE(e.run("a\r\n?BM;000;000;000;000;%TMPDIR%/none.png\r\nb"));
    EXPECT_EQ(e.calls(), kSetup + "text[a]|para");
    ASSERT_EQ(e.ui.messages.size(), 1u);
    EXPECT_EQ(e.ui.messages[0].text, QString::fromUtf8(texts::ExportFailed));
    EXPECT_EQ(e.ui.messages[0].title, "印刷ﾌﾟﾚﾋﾞｭｰ");
    EXPECT_EQ(e.ui.messages[0].icon, UiServices::Icon::Critical);
}

// A gone print file asked the user to call the vendor and then opened an empty document.
TEST(CWordReport, MissingPrintFileShowsTheFileMessageAndOpensNothing) {
    // Without a print file not even new is called; the warning names the path and the reason.
    Export e;
    EXPECT_FALSE(e.run("", false));
    EXPECT_TRUE(e.doc.calls.isEmpty());
    ASSERT_EQ(e.ui.messages.size(), 1u);
    EXPECT_EQ(e.ui.messages[0].text, "ﾌｧｲﾙを読み込めませんでした。\n" +
                                         QString::fromStdString(e.folder.file("print.txt")) +
                                         "\nﾌｧｲﾙまたはﾌｫﾙﾀﾞが見つかりません");
    EXPECT_EQ(e.ui.messages[0].icon, UiServices::Icon::Warning);
}

// Refusing inline makes that call fail: nothing follows it, not even finish, and one message is
// shown.
TEST(CWordReport, RefusedPictureEndsTheTyping) {
    Export e;
    e.doc.refuse.insert("inline");
    EXPECT_FALSE(e.run("?FG;000;000;/fig\r\nb"));
    EXPECT_EQ(e.calls(), kSetup + "inline 96x48 72.00x36.00");
    EXPECT_EQ(e.ui.messages.size(), 1u);
}

// The same fixture runs twice, so messages pile up: first the general export error, then, with
// finishError set, the write message followed by that text.
TEST(CWordReport, FailedHandOverShowsTheError) {
    Export e;
    e.doc.finishResult = false;
    EXPECT_FALSE(e.run("a"));
    ASSERT_EQ(e.ui.messages.size(), 1u);
    EXPECT_TRUE(e.ui.messages[0].text.startsWith("Word形式でエクスポート中にエラー"));
    // A file that could not be written is named with its reason.
    e.doc.finishError = "/tmp/a.docx: ﾃﾞｨｽｸの空き領域が不足しています";
    EXPECT_FALSE(e.run("a"));
    ASSERT_EQ(e.ui.messages.size(), 2u);
    EXPECT_EQ(e.ui.messages[1].text, "ﾌｧｲﾙに書き込めませんでした。\n" + e.doc.finishError);
}

// The desktop reporting no word processor stops the export before any call on the document.
TEST(CWordReport, WithoutAWordProcessorOnlyTheMessageIsShown) {
    Export e;
    e.desktop.available = false;
    EXPECT_FALSE(e.run("a"));
    EXPECT_TRUE(e.doc.calls.isEmpty());
    ASSERT_EQ(e.ui.messages.size(), 1u);
    EXPECT_EQ(e.ui.messages[0].text,
              "ご利用のシステムには，Microsoft Word がインストールされていません。\r\n"
              "Word形式でエクスポートするためには Microsoft Word 97/98以上 が必要です。");
}

// A ?PF on the first line sets the first page's orientation to o1 instead of opening a section and
// adds no text; Orientation=Y in the settings does the same.
TEST(CWordReport, OrientationMarkOfTheFirstLine) {
    {
        Export e;
        e.run("?PF;A4Y;000;000\r\nbody");
        EXPECT_EQ(e.calls(),
                  QString(kSetup).replace("page o0", "page o1") + "text[body]|para|finish");
    }
    {
        Export e(std::string(kFactoryIni).replace(std::string(kFactoryIni).find("=T"), 2, "=Y"));
        e.run("first\r\n");
        EXPECT_EQ(e.calls(),
                  QString(kSetup).replace("page o0", "page o1") + "text[first]|para|finish");
    }
}

struct SettingsCase {
    const char* name;
    const char* ini;
    const char* setup;  // the page and style calls
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class CWordReportSettings : public testing::TestWithParam<SettingsCase> {};

// Calls 2 and 3, after new and view 1, are the page and style font calls; an empty print file is
// enough to reach them.
TEST_P(CWordReportSettings, PageAndStyle) {
    Export e(GetParam().ini);
    e.run("");
    const QStringList calls = e.doc.calls.mid(2, 2);
    EXPECT_EQ(calls.join('|'), QString::fromUtf8(GetParam().setup));
}

// 9.96 becomes 9 as 10.0 does, while 10.1 stays. Left 10.5 gives 28.35 points, the value for 10
// mm. Without a [Page] section the margins are 0; a junk size falls back to 9, an empty name to
// the default font and a negative top to 0.
const SettingsCase kSettingsCases[] = {
    {"TenPointsBecomeNine",
     "[StdFont]\r\nName=Font\r\nSize0=9.96\r\n[Page]\r\nTop(mm)=25\r\nLeft(mm)=10.5\r\n",
     "page o0 t70.87 b0 l28.35 r0|stylefont 標準 Font/Font/Century 9"},
    {"OtherSizesStay", "[StdFont]\r\nSize0=10.1\r\n",
     "page o0 t0.00 b0 l0.00 r0|stylefont 標準 ＭＳ 明朝/ＭＳ 明朝/Century 10.1"},
    {"JunkSizeAndEmptyNameFallBack",
     "[StdFont]\r\nName=\r\nSize0=abc\r\n[Page]\r\nTop(mm)=-5\r\nLeft(mm)=400\r\n",
     "page o0 t0.00 b0 l592.44 r0|stylefont 標準 ＭＳ 明朝/ＭＳ 明朝/Century 9"},
};

INSTANTIATE_TEST_SUITE_P(Export, CWordReportSettings, testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
