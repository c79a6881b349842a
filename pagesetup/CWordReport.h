#pragma once
// The Word export: turns a print file into a word-processor document, line by line, with the
// page setup, the base font, the character sizes, line pitches, page breaks, figures and
// bitmaps of its inline commands.
//
// It reads the print file, its figure files and Preview.ini ([StdFont] Name, Size0, Size1;
// [Page] Orientation, Top(mm), Left(mm)) afresh on every run and drives a WordDocument. The
// paper is always A4 with bottom and right margins 0. Sizes are points; character positions
// are 1-based indexes into a line.
//
// Errors: without a word processor on the desktop, Run shows the message and ends. A print
// file that cannot be read (gone, unreadable) gets the preview's file message, and no
// document is made. An error while the document is written (an unreadable bitmap, a refused
// operation, a spent budget) stops the typing, shows the export's error message and hands
// nothing over: no document holding part of the file is made, and an existing output file
// stays as it was. A document that cannot be written names the file and the reason (a full
// disk, a read-only place, access denied) in the words of the PDF export. A faulty figure
// ends only that figure.
//
// Cost: one WorkBudget per run (kExportBase, and kUnitsPerInputByte for each byte of the print
// file and of each file it names, once per file) is charged for what the export does: the
// print file's bytes, paragraphs, characters typed, page and section breaks, headings, each
// bitmap once (its decoded bytes, from its header before it is decoded, as preview::LoadCache
// charges them), each picture placed, the bytes of every figure file each time a figure visits
// it, and the figures' pictures, items, texts and glyphs. The figures of one document share
// kFigurePixels: each new figure may take a quarter of what is left (its resolution drops as
// the share runs down), and once that is below kLeastFigurePixels the budget is spent. A spent
// budget ends the export with its own message. A bitmap named again is not decoded again (and
// the document holds it once); a figure list named again, however it is spelt, is not drawn
// again (the figures kept hold kCachedFigurePixels at most). A bitmap that the preview's load
// of the same print file decoded (UsePicturesOf) is taken from it, not decoded again: it is
// charged its bytes once, as it is stored.

#include <QHash>
#include <QString>
#include <functional>
#include <string>

#include "formats/LoadCache.h"
#include "formats/WorkBudget.h"
#include "pagesetup/WordDocument.h"
#include "pagesetup/WordFigure.h"

class QWidget;
class UiServices;

namespace word {

struct WordExportPaths {
    QString previewIniPath;
    QString printFileFolder;  // stands for "%TMPDIR%" in bitmap names
    QString programFolder;    // "%APPDIR%", and the folder of LINE_PRN.DEF and STR_PRN.DEF
};

// Why an export stopped typing (the first error); the messages word only whether it did.
enum class WordExportFault {
    None,
    StyleRefused,      // the document refused the base style
    FigureRefused,     // the document refused a figure's picture
    BitmapUnreadable,  // a "?BM" file is missing or not a picture
    BitmapRefused,     // the document refused the bitmap
    BudgetSpent,       // the export's budget of work was spent
};

// The message of a fault (UTF-8); empty for None.
const char* WordExportFaultMessage(WordExportFault fault);

// Draws one figure list; DrawFigureBitmap in the product.
using FigureBitmapFunction = std::function<FigureBitmap(
    const QString& listPath, const QString& definitionFolder, const FigureAllowance& allowance)>;

class CWordReport {
  public:
    static constexpr std::size_t kCachedFigurePixels = 16'000'000;
    // Pixels of all figure pictures of one document (about a second of drawing and encoding).
    static constexpr std::size_t kFigurePixels = 48'000'000;
    // A figure's picture below this many pixels (150 x 130 mm at about 60 dpi) is too coarse.
    static constexpr std::size_t kLeastFigurePixels = 100'000;
    // Paragraphs of one document, at most: each is held until the document is written (a few
    // hundred bytes). As many lines as 32,767 pages of 100 lines hold (a report page has 62).
    static constexpr std::size_t kMaxParagraphs = 32'767 * 100;

    // `ui` may be null: no messages (the benchmark).
    CWordReport(WordDocument& document, const WordDesktop& desktop, UiServices* ui,
                WordExportPaths paths, FigureBitmapFunction drawFigure = DrawFigureBitmap);

    // Owner window of the messages.
    QWidget* hWnd = nullptr;

    // The pictures a load of the print file decoded, used instead of decoding them again (null:
    // none); `load` must outlive Run.
    void UsePicturesOf(const preview::LoadCache* load) { m_loaded = load; }

    // The whole export. True when the document was written from the whole print file and
    // handed over; false after any message.
    bool Run(const QString& PrintFileName);

    // Why the last run stopped typing; None when it typed the whole file.
    WordExportFault LastFault() const { return m_fault; }
    // The message of the last run's failure (also without a UI); empty after a success.
    const QString& LastMessage() const { return m_message; }
    // The budget of the last run, for the cost tests.
    const preview::WorkBudget& Budget() const { return m_budget; }
    // Its pictures of the last run, for the cost tests.
    const preview::LoadCache& Pictures() const { return m_pictures; }

    // Settings as the last run read them, for tests.
    const QString& BodyFontName() const { return m_bodyFontName; }
    double BodySize0() const { return m_bodySize0; }
    double BodySize1() const { return m_bodySize1; }

  private:
    bool ExportPrintFileToWord();
    void LoadPageSettings();
    QString GetPrintFileOrientation() const;
    bool SetupWordStyleFont(const QString& StyleName);
    // Carries out the command at Position; true when handled (Position then stands after it).
    bool ExecPrintCommand(int& Position, const QString& Line);

    PageSetup pageFor(int orientation) const;
    // An in-line picture of `size` points shrunk, its proportions kept, so that it and the
    // line that holds it fit the body of the section's page.
    QSizeF fitToPage(QSizeF size) const;
    void typeText(const QString& text);
    // Types a line without commands, decoded a slice at a time.
    void typeLine(std::string_view bytes);
    bool figureCommand(int Position, const QString& Line);
    bool bitmapCommand(int Position, const QString& Line);
    bool fail(WordExportFault fault);
    // Charges the budget; false (and the fault BudgetSpent) when it is spent.
    bool charge(preview::Work kind, std::uint64_t count = 1);
    // Shows the message (when there is a UI) and keeps it as LastMessage().
    void message(const QString& text);
    void message(const char* text);

    // seams
    WordDocument& m_doc;
    const WordDesktop& m_desktop;
    UiServices* m_ui;
    WordExportPaths m_paths;
    FigureBitmapFunction m_drawFigure;
    // settings
    QString m_printFileName;
    std::string m_printFile;  // its bytes, read once by Run
    QString m_bodyFontName;
    double m_bodySize0 = 0;
    double m_bodySize1 = 0;
    int m_orientation = 0;
    int m_sectionOrientation = 0;  // of the section being typed
    int m_topMm = 0;
    int m_leftMm = 0;
    // state
    double m_currentFontSize = 0;
    double m_pendingLineSpacing = 0;
    bool m_skipNextLine = false;
    bool m_applyLineSpacing = false;
    bool m_restoreExactSpacing = false;
    double m_typedSize = 0;    // size at the insertion point
    double m_lineAdvance = 0;  // width typed since the paragraph or page began, points
    WordExportFault m_fault = WordExportFault::None;  // the first error; it stops the typing
    QString m_message;                                // of the last failure
    preview::WorkBudget m_budget;
    // files of this run: each picture decoded and each figure list drawn once
    preview::LoadCache m_pictures;
    // the preview's load, whose pictures are taken
    const preview::LoadCache* m_loaded = nullptr;
    preview::LoadCache m_figureFiles;        // figure lists, data and definitions, read once
    QHash<QString, FigureBitmap> m_figures;  // by list file, kCachedFigurePixels at most
    std::size_t m_figurePixels = 0;
    std::size_t m_figurePixelsLeft = kFigurePixels;  // of the document's share
};

// The entry point of the preview window's Word tool: the export of the print file into a new
// document, opened with the desktop's program. `loaded`: the pictures the preview's load of
// it decoded (CWordReport::UsePicturesOf).
void exportWord(QWidget* parent, UiServices& ui, const WordExportPaths& paths,
                const QString& printFileName, const preview::LoadCache* loaded = nullptr);

// The same export written to `outputPath` (replaced atomically) and not opened; no messages.
// False when the export or the write failed, with `error` (when given) set to the message the
// window would show; a place that cannot take the file is refused before the export starts.
bool exportWordToFile(const WordExportPaths& paths, const QString& printFileName,
                      const QString& outputPath, const preview::LoadCache* loaded = nullptr,
                      QString* error = nullptr);

}  // namespace word
