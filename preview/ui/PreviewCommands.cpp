/*
 * Turns toolbar clicks, zoom picks, typed page numbers and outline clicks of the preview window
 * into calls on the preview control, and keeps the toolbar's page box and zoom list in step with
 * the control. The constructor puts an EventRelay between the control and the window's document.
 * Every control event still reaches the document, and zoom and page changes also refresh the
 * toolbar. The destructor hands events back to the document and clears the page hook and print
 * dialog it installed. Dialogs are reached through the swappable dialogs callbacks, each checked
 * before use, and failures are shown by tell as warning boxes.
 */
#include "preview/ui/PreviewCommands.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cmath>

#include "formats/FileFailure.h"
#include "foundation/NumberFormat.h"
#include "foundation/Numeric.h"
#include "foundation/ui/AboutBox.h"
#include "foundation/ui/CFileDialog.h"
#include "foundation/ui/UiServices.h"
#include "foundation/ui/UiText.h"
#include "pagesetup/CWordReport.h"
#include "pagesetup/ExportOptionForms.h"
#include "pagesetup/PageSetupForm.h"
#include "preview/PageControl.h"
#include "preview/PreviewTexts.h"
#include "preview/ui/FrmPreview.h"
#include "preview/ui/PageView.h"
#include "preview/ui/PreviewToolbar.h"

namespace preview {

namespace {

// Exact, case-sensitive comparison of a toolbar id with one of the tool_ids names.
bool is(const QString& id, const char* toolId) {
    return id == QLatin1String(toolId);
}

// Save-dialog flags: prompt before overwriting, no read-only box.
constexpr std::int32_t kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;

// The window disabled (and, for the PDF export, the hourglass) while a command runs; undone
// on every way out.
class BusyState {
  public:
    // Disables the window first, then repaints, so the greyed state is painted before the long
    // call holds up the event loop.
    BusyState(QWidget& window, bool hourglass) : m_window(window), m_hourglass(hourglass) {
        m_window.setEnabled(false);
        if (m_hourglass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_window.repaint();
    }
    // Runs on every way out of the scope, including an exception from the export, so the window is
    // enabled again and the cursor pushed by the constructor is popped.
    ~BusyState() {
        m_window.setEnabled(true);
        if (m_hourglass) QGuiApplication::restoreOverrideCursor();
        m_window.repaint();
    }
    // Not copyable: a copy would enable the window and pop the override cursor a second time.
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

  private:
    QWidget& m_window;
    bool m_hourglass;
};

}  // namespace

// Maps the dialog's option record to the control's options: any nonzero IsCompress gives
// compression level 3 and zero gives 0, and outline tags always get the text prefix.
PdfOptions PdfOptionsFor(const CInpPDFOption& option) {
    PdfOptions options;
    options.tagPrefix = qs(texts::OutlineTagPrefix);
    options.compressionLevel = option.IsCompress != 0 ? 3 : 0;
    return options;
}

// Free function, so the export can be run without a PreviewCommands object; the result and error
// text are the control's own.
bool ExportPdfDocument(PreviewControl& control, const QString& path, const CInpPDFOption& option,
                       QString* error) {
    return control.exportPdf(path, PdfOptionsFor(option), error);
}

// Passes every control event on to the document and tells the commands of a zoom or page
// change.
class PreviewCommands::EventRelay final : public PreviewControlEvents {
  public:
    // Holds references only, so target and commands must outlive the relay; PreviewCommands owns
    // it and detaches it from the control in its destructor.
    EventRelay(PreviewControlEvents& target, PreviewCommands& commands)
        : m_target(target), m_commands(commands) {}
    void onNewPage() override { m_target.onNewPage(); }
    void onBeforeHeader() override { m_target.onBeforeHeader(); }
    void onBeforeFooter() override { m_target.onBeforeFooter(); }
    void onEndDoc() override { m_target.onEndDoc(); }
    // The document hears of the zoom change first, and then the commands resync the zoom combo.
    void onZoomChanged() override {
        m_target.onZoomChanged();
        m_commands.VSPrinter1_ZoomChanged();
    }
    // Every change of the page shown (toolbar, outline, paging keys, thumbnail click).
    void onPreviewPageChanged() override {
        // The document is told first; then the page box is rewritten as page/count.
        m_target.onPreviewPageChanged();
        m_commands.UpdatePageIndicator();
    }

  private:
    PreviewControlEvents& m_target;
    PreviewCommands& m_commands;
};

// Routing the control's events through the relay straight away makes the page indicator follow
// page changes from any source from then on.
PreviewCommands::PreviewCommands(frmPreview& window, PreviewControl& control, UiServices& ui,
                                 PreviewToolbar& toolbar, CInpPDFOption& pdfOption)
    : m_window(window),
      m_control(control),
      m_ui(ui),
      m_toolbar(toolbar),
      m_pdfOption(pdfOption),
      m_relay(std::make_unique<EventRelay>(window.document(), *this)) {
    m_control.setEvents(m_relay.get());

    // The dialog hooks are members that can be swapped for others; these defaults show the real
    // forms.
    dialogs.askPdfOptions = [](QWidget* parent, CInpPDFOption& option) {
        return AskPdfExportOptions(parent, option);
    };
    dialogs.askWordOptions = [](QWidget* parent) { return AskWordExportOptions(parent); };
    // The ini path and printer name are read from the document when the dialog is opened, not when
    // the hook is set.
    dialogs.pageSetup = [this] {
        ShowPageSetupDialog(&m_window, m_ui, m_window.document().context().iniPath,
                            m_window.document().printerDeviceName(), m_window.UsrHelpFile);
    };
    dialogs.about = [this] {
        frmAbout about(m_ui, AboutProgram::Preview, &m_window);
        about.exec();
    };
    // The paths come from the document context at each call, and the document's load cache is
    // handed over by pointer.
    dialogs.wordExport = [this] {
        const DocumentContext& context = m_window.document().context();
        word::WordExportPaths paths;
        paths.previewIniPath = QString::fromStdString(context.iniPath);
        paths.printFileFolder = context.printFileFolder;
        paths.programFolder = context.programFolder;
        word::exportWord(&m_window, m_ui, paths, m_window.UsrPreviewFile,
                         &m_window.document().loadCache());
    };
    // Printing asks for the printer and the page range first.
    if (auto* pageControl = dynamic_cast<PageControl*>(&m_control))
        PageView::installPrintDialog(*pageControl, &m_window);

    // ZoomSelect and PageEntry check their own id first; ToolClick dispatches on it.
    connect(&m_toolbar, &PreviewToolbar::ToolClick, this,
            &PreviewCommands::SSActiveToolBars1_ToolClick);
    connect(&m_toolbar, &PreviewToolbar::ZoomSelect, this,
            &PreviewCommands::SSActiveToolBars1_ZoomSelect);
    connect(&m_toolbar, &PreviewToolbar::PageEntry, this,
            &PreviewCommands::SSActiveToolBars1_PageEntry);
    connect(m_window.outlineTree(), &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { TreeView1_NodeClick(node); });
    connect(&m_window, &frmPreview::documentEnded, this, [this](bool hasOutline) {
        // The pane stays as it is; only the tool is released.
        if (!hasOutline) m_toolbar.tool(QString::fromLatin1(tool_ids::TOC))->setChecked(false);
    });
    connect(&m_window, &frmPreview::documentLoaded, this, &PreviewCommands::documentLoaded);
    // While a document is being built, the page box shows the page just begun; documentLoaded
    // later replaces that with page/count.
    m_window.document().onPageBegun = [this](int page) {
        m_toolbar.pageBox()->setText(QString::number(page));
    };
    // The outline pane is shown as the window was designed.
    m_toolbar.tool(QString::fromLatin1(tool_ids::TOC))->setChecked(true);
}

// Undoes the constructor's hooks before m_relay is destroyed, so the control never calls a
// destroyed relay or this object, and events go straight to the document again.
PreviewCommands::~PreviewCommands() {
    m_window.document().onPageBegun = nullptr;
    if (auto* pageControl = dynamic_cast<PageControl*>(&m_control))
        pageControl->setPrintDialog(nullptr);
    m_control.setEvents(&m_window.document());
}

// Unknown ids do nothing. Back and Forward step from the current page and rely on goToPage to
// clamp, so Back on page 1 stays on page 1 and Forward on the last page stays there.
void PreviewCommands::SSActiveToolBars1_ToolClick(const QString& id) {
    using namespace tool_ids;
    if (is(id, TOC)) {
        // The tool's checked state has already changed when the click arrives, so the pane follows
        // it.
        m_window.setOutlineShown(m_toolbar.tool(id)->isChecked());
    } else if (is(id, Print)) {
        printDocument();
    } else if (is(id, PageSetup)) {
        if (dialogs.pageSetup) dialogs.pageSetup();
    } else if (is(id, Update)) {
        updateDocument();
    } else if (is(id, ExportPDF)) {
        exportPdf();
    } else if (is(id, ExportVDF)) {
        exportVdf();
    } else if (is(id, ExportWord)) {
        exportWord();
    } else if (is(id, ZoomOut)) {
        zoomBy(-1);
    } else if (is(id, ZoomIn)) {
        zoomBy(+1);
    } else if (is(id, Top)) {
        goToPage(1);
    } else if (is(id, Back)) {
        goToPage(m_control.previewPage() - 1);
    } else if (is(id, Forward)) {
        goToPage(m_control.previewPage() + 1);
    } else if (is(id, Bottom)) {
        goToPage(m_control.pageCount());
    } else if (is(id, Close)) {
        m_window.close();
    } else if (is(id, About)) {
        if (dialogs.about) dialogs.about();
    }
}

// Compares the combo's shown text with the ZoomTable texts, and the first match wins. A Percentage
// entry sets its percent and any other entry sets its mode. Text that matches no entry changes
// nothing.
void PreviewCommands::SSActiveToolBars1_ZoomSelect(const QString& id) {
    if (!is(id, tool_ids::Zoom)) return;
    const QString text = m_toolbar.zoomList()->currentText();
    for (const ZoomEntry& entry : ZoomTable()) {
        if (text != qs(entry.text)) continue;
        if (entry.mode == ZoomMode::Percentage) {
            m_control.setZoom(entry.percent);
        } else {
            m_control.setZoomMode(entry.mode);
        }
        return;
    }
}

// goToPage clamps whatever number Val reads, so 999 typed for a 12-page document shows page 12,
// and the box is always rewritten as page/count.
void PreviewCommands::SSActiveToolBars1_PageEntry(const QString& id) {
    if (!is(id, tool_ids::Page)) return;
    goToPage(Val(m_toolbar.pageBox()->text().toStdString()));
}

// "0/0" for a document without pages; otherwise, for example, "3/12" for page 3 of 12.
void PreviewCommands::UpdatePageIndicator() {
    const int count = m_control.pageCount();
    m_toolbar.pageBox()->setText(
        count == 0 ? QStringLiteral("0/0")
                   : QStringLiteral("%1/%2").arg(m_control.previewPage()).arg(count));
}

// Builds the current zoom's text with FormatGeneralNumber plus "%" and selects the first
// Percentage entry with that text. A zoom not in the table leaves the combo as it was.
void PreviewCommands::SyncZoomCombo() {
    const QString text =
        QString::fromStdString(FormatGeneralNumber(m_control.zoom())) + QLatin1Char('%');
    const auto entries = ZoomTable();
    // The table index is used as the combo index, so the combo's items must be in ZoomTable order.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].mode == ZoomMode::Percentage && text == qs(entries[i].text)) {
            m_toolbar.zoomList()->setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
}

// Uses the node's position in a depth-first walk of the tree as the index into the outline list. A
// node that is not found, an index past the list, a text that differs from the entry, or a page
// below 1 is ignored, so a tree out of step with the outline never jumps to a wrong page.
void PreviewCommands::TreeView1_NodeClick(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    // The tree holds the outline entries in document order (chapters with their sections).
    const auto& outline = m_window.document().outline();
    std::size_t index = 0;
    QTreeWidgetItemIterator it(m_window.outlineTree());
    // Counts the items before the clicked node; the walk ends on the node or at the end of the
    // tree.
    for (; *it && *it != node; ++it) ++index;
    if (!*it || index >= outline.size() || outline[index].text != node->text(0)) return;
    if (outline[index].page < 1) return;
    goToPage(outline[index].page);
}

void PreviewCommands::printDocument() {
    QString error;
    // A failure with an empty error text is taken as the user cancelling, and only a failure with
    // a message is reported.
    if (m_control.print(true, &error) || error.isEmpty()) return;  // printed, or cancelled
    tell(qs(command_texts::PrintFailed) + QLatin1Char('\n') + error);
}

// Rebuilds from UsrPreviewFile only after checking that it is a regular file that opens for
// reading. Otherwise it beeps and warns, and the pages already shown stay. An empty path does
// nothing.
void PreviewCommands::updateDocument() {
    const QString path = m_window.UsrPreviewFile;
    if (path.isEmpty()) return;
    // A file that is gone or unreadable would leave the rebuilt document empty: keep the pages.
    QFile file(path);
    QString reason;
    if (!QFileInfo(path).isFile()) {
        reason = QStringLiteral("ﾌｧｲﾙが見つからないか、通常のﾌｧｲﾙではありません");
    } else if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("ﾌｧｲﾙを開けません");
    }
    // The probe is closed before LoadDocument reads the file itself.
    file.close();
    if (!reason.isEmpty()) {
        m_ui.beep();
        tell(FileNotReadMessage(path, reason) + QLatin1Char('\n') + qs(command_texts::PagesKept));
        return;
    }
    m_window.LoadDocument();
}

// With zero pages there is nothing to export, so it only beeps. The options dialog gets
// m_pdfOption by reference, so the choices carry over to the next export. A cancelled dialog or
// save path stops before the window is disabled.
void PreviewCommands::exportPdf() {
    if (m_control.pageCount() == 0) {
        m_ui.beep();
        return;
    }
    if (!dialogs.askPdfOptions || !dialogs.askPdfOptions(&m_window, m_pdfOption)) return;
    const std::optional<QString> path =
        askSavePath(command_texts::PdfTitle, ".pdf", command_texts::PdfFilter);
    if (!path) return;
    QString error;
    bool written = false;
    {
        const BusyState busy(m_window, true);
        written = ExportPdfDocument(m_control, *path, m_pdfOption, &error);
    }
    if (!written) tellWriteFailure(*path, error);
}

// There is no empty-document check here; the control saves the document as it is.
void PreviewCommands::exportVdf() {
    const std::optional<QString> path =
        askSavePath(command_texts::VdfTitle, ".vdf", command_texts::VdfFilter);
    if (!path) return;
    QString error;
    if (!m_control.saveDocument(*path, &error)) tellWriteFailure(*path, error);
}

// The options dialog only decides whether the export runs; the window is disabled while wordExport
// runs.
void PreviewCommands::exportWord() {
    if (!dialogs.askWordOptions || !dialogs.askWordOptions(&m_window)) return;
    m_window.setEnabled(false);
    if (dialogs.wordExport) dialogs.wordExport();
    m_window.setEnabled(true);
}

// The control's zoom step is converted by ToInt16HalfEven, and an empty result leaves the zoom
// unchanged. Example: zoom 100 and step 10 give 110 for ZoomIn and 90 for ZoomOut, and then the
// combo is resynced.
void PreviewCommands::zoomBy(int sign) {
    const std::optional<std::int16_t> step = ToInt16HalfEven(m_control.zoomStep());
    if (!step) return;
    m_control.setZoom(m_control.zoom() + sign * *step);
    SyncZoomCombo();
}

// Takes a double so that typed values and toolbar arithmetic arrive unconverted. With pages and a
// number, it clamps to [1, count]: 0 becomes 1, and 15 becomes 12 for a 12-page document. The
// indicator is refreshed in every case, even when nothing moved, which rewrites a bad entry in the
// page box.
void PreviewCommands::goToPage(double page) {
    const int count = m_control.pageCount();
    if (count > 0 && !std::isnan(page)) {
        const double kept = std::clamp(page, 1.0, static_cast<double>(count));
        m_control.setPreviewPage(ToInt32HalfEven(kept).value_or(1));
    }
    UpdatePageIndicator();
}

// For RTF and VDF files the Word export tool is disabled; this method does not enable it again for
// other kinds.
void PreviewCommands::documentLoaded() {
    const QString kind = PreviewDocument::FileKindOf(m_window.UsrPreviewFile);
    if (kind == QLatin1String("RTF") || kind == QLatin1String("VDF"))
        m_toolbar.tool(QString::fromLatin1(tool_ids::ExportWord))->setEnabled(false);
    UpdatePageIndicator();
}

// Returns nullopt when the dialog is dismissed. Filter index 0 selects the filter's first entry,
// the flags come from kSaveFlags, and 255 is passed as the maximum file size.
std::optional<QString> PreviewCommands::askSavePath(const char* title, const char* defaultExt,
                                                    const char* filter) {
    CFileDialog dialog(m_ui);
    dialog.setDialogTitle(qs(title));
    dialog.setDefaultExt(QString::fromLatin1(defaultExt));
    dialog.setFilter(qs(filter));
    dialog.setFilterIndex(0);
    dialog.setFlags(kSaveFlags);
    dialog.sethWndParent(&m_window);
    dialog.setMaxFileSize(255);
    if (!dialog.Show(false)) return std::nullopt;
    return dialog.FileName();
}

// Three lines: the fixed text, the path, then the reason.
void PreviewCommands::tellWriteFailure(const QString& path, const QString& reason) {
    tell(qs(command_texts::FileNotWritten) + QLatin1Char('\n') + path + QLatin1Char('\n') + reason);
}

// Every warning goes through UiServices with the program title and a single OK button, on top of
// the preview window.
void PreviewCommands::tell(const QString& text) {
    m_ui.message(&m_window, text, qs(texts::ProgramTitle), UiServices::Buttons::Ok,
                 UiServices::Icon::Warning);
}

}  // namespace preview
