/*
 * Builds the preview document from a print file, an RTF file or a saved VDF document, and answers
 * the control's page events. LoadDocument picks the loader by the path's last three characters.
 * Each loader renews the work budget and load cache with beginLoad, applies the Preview.ini page
 * settings to the control, and has the control start, fill and end a document. A saved document
 * gets its settings after it loads. While the control records, it calls back onNewPage,
 * onBeforeHeader, onBeforeFooter and onEndDoc. These move the page counter and layout cursor,
 * reapply margins and body font, and fill headers and footers.
 */
#include "preview/PreviewDocument.h"

#include <cerrno>
#include <cstring>

#include "formats/FileFailure.h"
#include "foundation/SafeFile.h"
#include "preview/FigureRenderer.h"
#include "preview/PageModel.h"
#include "preview/PrintFileLoader.h"
#include "preview/RtfReader.h"
#include "preview/StartUp.h"

namespace preview {

namespace {

// Print files of the reports are a few megabytes at most.
constexpr std::size_t kMaxPrintFileBytes = 256u << 20;

QString readFailure(const safefile::ReadResult& read) {
    return DescribeFileFailure(read);
}

}  // namespace

// m_context and m_loadCache are declared before m_figureRenderer, so they are already built here;
// the renderer must read m_context.programFolder, not the moved-from `context`.
PreviewDocument::PreviewDocument(PreviewControl& control, DocumentContext context)
    : m_control(control),
      m_context(std::move(context)),
      m_figureRenderer(
          std::make_unique<FigureRenderer>(control, m_context.programFolder, m_loadCache)) {
    m_control.setEvents(this);
    m_control.setWorkBudget(&m_budget);
    // Binds the cache to this object's budget so that pictures and figure lists it reads are
    // charged to the same load.
    m_loadCache.clear(&m_budget);
    // The drawer holds the renderer's raw pointer, which stays valid while this object keeps
    // m_figureRenderer.
    m_figureDrawer = [renderer = m_figureRenderer.get()](const FigurePlacer& place,
                                                         const QString& path) {
        return renderer->DrawFigure(place, path);
    };
}

// Detaches from the control so that it neither raises events on, nor charges the budget of, a
// destroyed object.
PreviewDocument::~PreviewDocument() {
    m_control.setEvents(nullptr);
    m_control.setWorkBudget(nullptr);
}

// Must run before anything of a load is charged: the budget is renewed first, then the cache is
// emptied and rebound to it.
void PreviewDocument::beginLoad() {
    m_budget.reset(WorkBudget::kLoad);
    m_loadCache.clear(&m_budget);
}

// The last three characters as they stand: "a.rtf" gives "RTF", "x.html" gives "TML" (a print
// file), and a shorter path gives itself upper-cased.
QString PreviewDocument::FileKindOf(const QString& path) {
    return path.right(3).toUpper();
}

LoadOutcome PreviewDocument::LoadDocument(const QString& path) {
    if (path.isEmpty()) return {};
    // Set before loading, so headers expanded during the load take their "%f" from this path.
    m_context.previewFile = path;
    const QString kind = FileKindOf(path);
    if (kind == QLatin1String("RTF")) return LoadRtfDocument(path);
    if (kind == QLatin1String("VDF")) return LoadVdfDocument(path);
    return LoadPrintFile(path);
}

void PreviewDocument::LoadPageSettings() {
    m_settings = ReadPageSettings(m_context.iniPath);
    // onNewPage increments before each page, so pageInit 1 gives 0 here and the first page is
    // numbered 1.
    m_pageCounter = m_settings.pageInit - 1;
    m_control.reset();
    m_control.setDevice(m_settings.savedDeviceName);
    m_control.setPaperSize(m_settings.paperSizeCode);
    m_control.setOrientation(m_settings.orientationCode);
    m_control.setMargins(m_settings.marginTop, m_settings.marginBottom, m_settings.marginLeft,
                         m_settings.marginRight);
    m_control.refresh();
    // Read back after refresh: the control reports the device it actually took, which may differ
    // from the saved name.
    m_printerDeviceName = m_control.device();
}

LoadOutcome PreviewDocument::LoadPrintFile(const QString& path) {
    // LoadPageSettings resets the control, so the outline and chapter index are cleared with it,
    // and startDoc (raising onNewPage for page 1) comes only after the format is set.
    beginLoad();
    LoadPageSettings();
    m_outline.clear();
    m_lastChapter = -1;
    m_control.setPaperSize(m_settings.paperSizeCode);
    m_control.setOrientation(m_settings.orientationCode);
    m_control.startDoc();

    PrintFileLoader loader(*this, m_figureDrawer);
    loader.begin();
    const safefile::ReadResult read =
        safefile::readRegularFile(path.toStdString(), kMaxPrintFileBytes);
    LoadOutcome outcome;
    if (read.ok()) {
        // The file earns the load its share of work, then is read whole: a larger file is
        // laid out as far as a smaller one.
        m_budget.grantInput(read.bytes.size());
        // A refused charge lays out nothing, but the begun document is still ended below.
        if (m_budget.charge(Work::FileByte, read.bytes.size())) {
            // Each picture decoded once, for the largest box it is placed in.
            m_loadCache.planPictures(read.bytes, m_context.printFileFolder,
                                     m_context.programFolder);
            loader.layOutFile(read.bytes);
        }
    } else {
        // A failed read also ends the begun document, leaving one empty page.
        outcome = {false, readFailure(read)};
    }
    m_control.endDoc();
    // The headers and footers of the last page may be what filled the model.
    if (read.ok() && (loader.stopped() || documentFull())) {
        outcome.truncatedAtPage = m_control.pageCount();
    }
    return outcome;
}

void PreviewDocument::prepareFreeTextDocument() {
    LoadPageSettings();
    m_outline.clear();
    m_lastChapter = -1;
    m_control.reset();
    m_control.setFontName(m_settings.bodyFontName);
    m_control.setFontSize(m_settings.bodySize0);
    m_control.setPaperSize(m_settings.paperSizeCode);
    m_control.setOrientation(m_settings.orientationCode);
}

LoadOutcome PreviewDocument::LoadRtfDocument(const QString& path) {
    beginLoad();
    // Settings are applied and the body font is set before startDoc, so page 1 begins with them.
    prepareFreeTextDocument();
    safefile::ReadResult read = safefile::readRegularFile(path.toStdString(), kMaxRtfFileBytes);
    m_control.startDoc();
    LoadOutcome outcome;
    if (read.ok()) m_budget.grantInput(read.bytes.size());
    if (read.ok() && !m_budget.charge(Work::FileByte, read.bytes.size())) {
        // Reported as cut on page 1 because the file was too costly to lay out at all.
        outcome.truncatedAtPage = 1;  // nothing of it is laid out
    } else if (read.ok()) {
        LayOutRtfText(read.bytes, m_control);  // laid out as it is parsed
    } else {
        outcome = {false, readFailure(read)};
    }
    m_control.endDoc();
    // The page model or budget ran out while laying out, so the document ends at the current page
    // count.
    if (m_control.capacityExceeded() || m_budget.spent())
        outcome.truncatedAtPage = m_control.pageCount();
    return outcome;
}

LoadOutcome PreviewDocument::LoadVdfDocument(const QString& path) {
    // The control validates the whole file before it replaces its document, so a bad file
    // leaves the document shown as it was: the settings are applied only after the load.
    m_settings = ReadPageSettings(m_context.iniPath);
    m_pageCounter = m_settings.pageInit - 1;
    // A refused file leaves the document, and what it cost, as they were.
    const WorkBudget before = m_budget;
    beginLoad();
    QString error;
    if (!m_control.loadDocument(path, &error)) {
        m_budget = before;
        return {false, error};
    }
    m_outline.clear();
    m_lastChapter = -1;
    m_control.setDevice(m_settings.savedDeviceName);
    m_control.setMargins(m_settings.marginTop, m_settings.marginBottom, m_settings.marginLeft,
                         m_settings.marginRight);
    m_control.setFontName(m_settings.bodyFontName);
    m_control.setFontSize(m_settings.bodySize0);
    m_control.setPaperSize(m_settings.paperSizeCode);
    m_control.setOrientation(m_settings.orientationCode);
    m_control.refresh();
    m_printerDeviceName = m_control.device();
    LoadOutcome outcome;
    // The control charged the budget while loading; a spent budget means the loaded pages were
    // cut.
    if (m_budget.spent()) outcome.truncatedAtPage = m_control.pageCount();
    return outcome;
}

bool PreviewDocument::documentFull() const {
    // Also full once the outline holds as many entries as the page model holds tags, so that every
    // entry keeps its tag.
    return m_control.capacityExceeded() || m_loadCache.budgetExceeded() || m_budget.spent() ||
           m_outline.size() >= PageModelLimits::maxTags;
}

void PreviewDocument::addOutlineEntry(int level, const QString& heading) {
    // A refused charge drops the entry silently.
    if (!m_budget.charge(Work::OutlineEntry)) return;
    const int page = m_control.currentPage();
    OutlineHeading entry;
    entry.level = level;
    entry.page = page;
    // Example: heading "Results" on page 7 becomes "Results(0007)".
    entry.text = heading + QStringLiteral("(%1)").arg(page, 4, 10, QLatin1Char('0'));
    if (level == 1) {
        // Taken before the push, so it is the new entry's own index.
        m_lastChapter = static_cast<int>(m_outline.size());
    } else {
        // Any level other than 1 hangs on the last chapter and is dropped when no chapter came
        // before it.
        if (m_lastChapter < 0) return;  // no chapter to hang it on
        entry.parent = m_lastChapter;
    }
    m_outline.push_back(std::move(entry));
}

// Slot 0 is the header and slot 1 the footer; a disabled slot, or a hidden part, gives an empty
// string.
HeaderFooterParts PreviewDocument::headerFooterParts(int slot) const {
    const HeaderFooterSettings& hf = m_settings.headerFooter[static_cast<std::size_t>(slot)];
    if (!hf.enabled) return {};
    TokenValues values;
    values.pageCounter = m_pageCounter;
    values.fileName = QString::fromStdString(GetFileNamePart(m_context.previewFile.toStdString()));
    // The injected clock if any, else the system clock, so tests get fixed dates.
    values.now = (m_context.clock ? m_context.clock : &m_systemClock)->now();
    return {hf.showL ? ExpandHeaderFooterTokens(hf.textL, values) : QString(),
            hf.showC ? ExpandHeaderFooterTokens(hf.textC, values) : QString(),
            hf.showR ? ExpandHeaderFooterTokens(hf.textR, values) : QString()};
}

void PreviewDocument::onNewPage() {
    // Incremented first so that the headers built below show this page's number.
    ++m_pageCounter;
    if (onPageBegun) onPageBegun(m_control.currentPage());
    m_cursor.curX = m_cursor.leftX;
    m_cursor.curY = m_cursor.topY;
    m_control.setMargins(m_settings.marginTop, m_settings.marginBottom, m_settings.marginLeft,
                         m_settings.marginRight);
    m_control.setFontName(m_settings.bodyFontName);
    m_control.setFontSize(m_settings.bodySize0);
    m_control.setCurrentX(m_cursor.curX);
    m_control.setCurrentY(m_cursor.curY);
    // Header and footer are built here, as the page begins, with the counter and time of this
    // page; the control records them when the page is finished.
    m_control.setHeaderMargin(m_settings.headerFooter[0].margin);
    m_control.setHeader(headerFooterParts(0));
    m_control.setFooterMargin(m_settings.headerFooter[1].margin);
    m_control.setFooter(headerFooterParts(1));
}

namespace {

void applyHeaderFooterFont(PreviewControl& control, const HeaderFooterSettings& hf) {
    // A font the control cannot take (a size of 0 from a missing FontSize) is not set.
    if (!(hf.fontSize > 0)) return;
    FontSpec font;
    font.name = hf.fontName;
    font.size = hf.fontSize;
    font.bold = hf.bold;
    font.italic = hf.italic;
    font.underline = hf.underline;
    control.setHeaderFooterFont(font);
}

}  // namespace

void PreviewDocument::onBeforeHeader() {
    applyHeaderFooterFont(m_control, m_settings.headerFooter[0]);
}

void PreviewDocument::onBeforeFooter() {
    applyHeaderFooterFont(m_control, m_settings.headerFooter[1]);
}

void PreviewDocument::onEndDoc() {
    if (onDocumentEnded) onDocumentEnded();
}

}  // namespace preview
