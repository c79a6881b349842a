/*
 * Builds the dialog for one side's load table: a three-column DecimalGrid (H, PU, PL, three
 * decimals each), an Edit menu and a toolbar whose actions reach the same handlers, a status bar
 * showing the active cell's input range, and two sketches, of which only the loaded side's is
 * shown. Controls are placed by hand: layoutControls converts pixel sizes to twips,
 * ComputeKajyuLayout derives the grid, button and image positions, and the results are converted
 * back. Each edit command first commits an open cell editor and stops when the edit is refused.
 * Add and Insert disable themselves when the row count reaches UsrRecMax; Delete enables them
 * again. CreateLoadTableForm connects LoadData and SaveData, which copy between the grid's 0-based
 * cells and the side's 1-based (field, row) load table.
 */
#include "workspace/ui/InpKajyuForm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "foundation/NumberFormat.h"
#include "foundation/WindowPlacement.h"
#include "workspace/WorkspaceState.h"

namespace {

// Designed geometry, in pixels at 96 dpi.
constexpr int kDesignWidth = 520;
constexpr int kDesignHeight = 470;
constexpr int kGridLeft = 8;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
constexpr int kButtonTop = 40;  // below the top of the inner area
constexpr int kButtonGap = 6;
constexpr int kImageLeft = 8;
constexpr int kImageWidth = 260;
constexpr int kImageHeight = 110;

// H, PU and PL given to each added or inserted row; every value lies inside its column's limits
// (0.1 within 0.001 to 99.999).
constexpr double kNewRow[3] = {0.1, 1.0, 1.0};

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Formats both limits with FormatGeneralNumber, not with a column's fixed decimal count, joined by
// "～".
QString rangeText(double lower, double upper) {
    return fromUtf8(FormatGeneralNumber(lower)) + QStringLiteral("～") +
           fromUtf8(FormatGeneralNumber(upper));
}

// A sketch of the pressure acting on the wall: a trapezoid from PU at the layer top to PL at
// its bottom, on the land side (left of the wall) or the sea side (right of the wall).
QPixmap sidePicture(LoadSide side) {
    QPixmap pixmap(kImageWidth, kImageHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    const bool land = side == LoadSide::Land;
    // The wall stands at x = 170 for the land side and x = 90 for the sea side, so the trapezoid,
    // reaching up to 90 px from the wall, fits the 260 px image either way (170 - 90 = 80, 90 + 90
    // = 180).
    const int wallX = land ? 170 : 90;
    const int top = 14;
    const int bottom = kImageHeight - 14;
    const int dir = land ? -1 : 1;  // towards the loaded side
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(wallX, 4, wallX, kImageHeight - 4);
    QPainterPath load;
    load.moveTo(wallX, top);
    load.lineTo(wallX + dir * 40, top);
    load.lineTo(wallX + dir * 90, bottom);
    load.lineTo(wallX, bottom);
    load.closeSubpath();
    p.setPen(QPen(Qt::darkBlue, 1));
    p.setBrush(QColor(200, 220, 255));
    p.drawPath(load);
    for (int y = top + 12; y < bottom; y += 16) {  // pressure arrows towards the wall
        // The arrow length follows the slanted edge from 40 px at the top to 90 px at the bottom
        // (top 14, bottom 96). At y = 26, integer division gives 40 + 600 / 82 = 47; the last
        // arrow, at y = 90, gives 40 + 3800 / 82 = 86.
        const int reach = 40 + 50 * (y - top) / (bottom - top);
        p.drawLine(wallX + dir * reach, y, wallX + dir * 4, y);
        p.drawLine(wallX + dir * 4, y, wallX + dir * 9, y - 3);
        p.drawLine(wallX + dir * 4, y, wallX + dir * 9, y + 3);
    }
    p.setPen(Qt::black);
    // On the land side the labels are shifted 34 px to the left, so they sit outside the
    // trapezoid's edge rather than over it.
    const int textX = land ? wallX + dir * 40 - 34 : wallX + dir * 40 + 4;
    p.drawText(textX, top + 4, QStringLiteral("ＰU"));
    p.drawText(land ? wallX + dir * 90 - 34 : wallX + dir * 90 + 4, bottom, QStringLiteral("ＰL"));
    const int dimX = land ? wallX + 12 : wallX - 12;
    p.drawLine(dimX, top, dimX, bottom);
    p.drawText(land ? dimX + 4 : dimX - 22, (top + bottom) / 2 + 5, QStringLiteral("Ｈ"));
    return pixmap;
}

}  // namespace

// Text for the status bar. Decimal, integer and percent cells share the numeric range text; an
// unknown kind gives an empty string.
QString CellInputHint(const DecimalGrid::CellType& cell) {
    const QString head = QStringLiteral("入力範囲：");
    switch (cell.kind) {
        case DecimalGrid::KindDate:
            return head + QStringLiteral("[M|T|S|H]YY/MM/DD（f3:本日，f4:ｶﾚﾝﾀﾞｰ表示）");
        case DecimalGrid::KindText:
            return head + fromUtf8(FormatGeneralNumber(cell.maxLength)) +
                   QStringLiteral("ﾊﾞｲﾄ以内の文字列");
        case DecimalGrid::KindDecimal:
        case DecimalGrid::KindInteger:
        case DecimalGrid::KindPercent:
            return head + rangeText(cell.lower, cell.upper);
        case DecimalGrid::KindList:
            return head + QStringLiteral("(選択ﾘｽﾄ一覧より選択)");
        default:
            return {};
    }
}

// All values are in twips. A band of okWidth + 240 at the right holds the buttons, and a further
// 360 separates it from the grid; both sizes are clamped at 0. With innerWidth 7800 and okWidth
// 1440, w is 1680, gridWidth is 7800 - 2040 = 5760 and buttonLeft is 6120.
KajyuLayout ComputeKajyuLayout(const KajyuLayoutInput& in) {
    KajyuLayout out;
    const int w = in.okWidth + 240;
    out.gridTop = in.toolbarHeight;
    out.gridWidth = std::max(0, in.innerWidth - (w + 360));
    out.gridHeight =
        std::max(0, in.innerHeight - (in.statusHeight + in.toolbarHeight + in.imageHeight + 240));
    out.buttonLeft = in.innerWidth - w;
    out.imageTop = out.gridTop + out.gridHeight + 120;
    return out;
}

frmInpKajyu::frmInpKajyu(UiServices& ui, const std::string& iniFilePath, QWidget* parent)
    : DialogBase(parent) {
    setWindowTitle(QStringLiteral("荷重条件の入力"));
    // The position is kept under "InpKajyu" in the file at iniFilePath.
    setPositionStore(iniFilePath, "InpKajyu", true);
    buildControls(ui);
    setDialogButtons(cmdOK, cmdCancel, cmdHelp);
    // Sized to the design size and laid out at once, so every child has its geometry without
    // waiting for the first resize event.
    resize(kDesignWidth, kDesignHeight);
    layoutControls();
}

void frmInpKajyu::buildControls(UiServices& ui) {
    // Created first so that the grid takes the focus when the form opens.
    vaSpread1 = new DecimalGrid(ui, this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->setColumns({{QStringLiteral("Ｈ(ｍ)"), 0.001, 99.999, 3},
                           {QStringLiteral("ＰU(kN/m2)"), 0, 9999.999, 3},
                           {QStringLiteral("ＰL(kN/m2)"), 0, 9999.999, 3}});
    // The grid starts without rows; LoadData sets the row count from the model.
    vaSpread1->setRowCount(0);

    menuBar = new QMenuBar(this);
    mnuEdit = menuBar->addMenu(QStringLiteral("編集(&E)"));
    // Creates an action in the Edit menu and connects it to a member handler of the form.
    auto menuItem = [this](const QString& caption, void (frmInpKajyu::*slot)()) {
        QAction* a = mnuEdit->addAction(caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    mnuEditCut = menuItem(QStringLiteral("切り取り(&T)"), &frmInpKajyu::mnuEditCut_Click);
    mnuEditCopy = menuItem(QStringLiteral("ｺﾋﾟｰ(&C)"), &frmInpKajyu::mnuEditCopy_Click);
    mnuEditPaste = menuItem(QStringLiteral("貼り付け(&P)"), &frmInpKajyu::mnuEditPaste_Click);
    mnuEdit->addSeparator();
    mnuEditAdd = menuItem(QStringLiteral("ﾃﾞｰﾀ行追加(&A)"), &frmInpKajyu::mnuEditAdd_Click);
    mnuEditIns = menuItem(QStringLiteral("ﾃﾞｰﾀ行挿入(&I)"), &frmInpKajyu::mnuEditIns_Click);
    mnuEditDel = menuItem(QStringLiteral("ﾃﾞｰﾀ行削除(&D) "), &frmInpKajyu::mnuEditDel_Click);
    // The grid leaves Shift+Ins and Shift+Del to the window, so these shortcuts reach Insert and
    // Delete even while a cell editor is open. Ctrl+X, Ctrl+C and Ctrl+V get no shortcut here
    // because the grid handles them itself.
    mnuEditIns->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    mnuEditDel->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    // A null key marks a separator. Each button's key is both its object name and its data;
    // toolbarButton finds actions by that data.
    const struct {
        const char* key;
        QString text;
        QString tip;
    } buttons[] = {
        {"Cut", QStringLiteral("切り取り"), QStringLiteral("切り取り(Ctrl+X)")},
        {"Copy", QStringLiteral("ｺﾋﾟｰ"), QStringLiteral("ｺﾋﾟｰ(Ctrl+C)")},
        {"Paste", QStringLiteral("貼り付け"), QStringLiteral("貼り付け(Ctrl+V)")},
        {nullptr, {}, {}},
        {"Add", QStringLiteral("ﾃﾞｰﾀ行追加"), QStringLiteral("ﾃﾞｰﾀ行追加")},
        {"Insert", QStringLiteral("ﾃﾞｰﾀ行挿入"), QStringLiteral("ﾃﾞｰﾀ行挿入(Shift+Ins)")},
        {"Delete", QStringLiteral("ﾃﾞｰﾀ行削除"), QStringLiteral("ﾃﾞｰﾀ行削除(Shift+Del)")},
    };
    for (const auto& b : buttons) {
        if (b.key == nullptr) {
            Toolbar1->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        QAction* a = Toolbar1->addAction(b.text);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(b.tip);
        // The key is captured by value, so each button dispatches its own key through
        // Toolbar1_ButtonClick.
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }

    StatusBar1 = new QStatusBar(this);
    m_panel1 = new QLabel(StatusBar1);
    // The hint label takes the stretch factor 1, so it fills the status bar's width.
    StatusBar1->addWidget(m_panel1, 1);

    Image1 = new QLabel(this);
    Image1->setPixmap(sidePicture(LoadSide::Land));
    Image2 = new QLabel(this);
    Image2->setPixmap(sidePicture(LoadSide::Sea));

    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cmdHelp = new QPushButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), this);

    connect(vaSpread1, &DecimalGrid::focusEntered, this, &frmInpKajyu::ShowCellInputHint);
    // The label itself receives the leave, so that a grid losing the focus while the form is
    // destroyed reaches no half-destroyed form.
    connect(vaSpread1, &DecimalGrid::focusLeft, m_panel1, &QLabel::clear);
    // The hint is rewritten only when the new cell exists and the grid or its editor has the
    // focus; a move made by code while another control has the focus leaves the panel alone.
    connect(vaSpread1, &DecimalGrid::leaveCell, this, [this](int, int, int newCol, int newRow) {
        if (newCol >= 0 && newRow >= 0 && vaSpread1->hasFocusWithin()) ShowCellInputHint();
    });
}

// Linear search over the toolbar's actions, skipping separators; null when no action carries the
// key.
QAction* frmInpKajyu::toolbarButton(const QString& key) const {
    for (QAction* a : Toolbar1->actions()) {
        if (!a->isSeparator() && a->data().toString() == key) return a;
    }
    return nullptr;
}

QString frmInpKajyu::statusHint() const {
    return m_panel1->text();
}

void frmInpKajyu::prepareForm() {
    // The active cell is highlighted in the tooltip background colour.
    QPalette pal = vaSpread1->palette();
    // Setting both the Active and the Inactive group keeps the highlight the same colour when the
    // form loses the focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, pal.color(QPalette::ToolTipBase));
        pal.setColor(group, QPalette::HighlightedText, pal.color(QPalette::ToolTipText));
    }
    vaSpread1->setPalette(pal);
}

// The && stops the base validation when the open editor is refused; the grid has then already
// shown its range message and kept the editor open.
bool frmInpKajyu::validateInputs() {
    return vaSpread1->commitOpenEditor() && DialogBase::validateInputs();
}

void frmInpKajyu::resizeEvent(QResizeEvent* event) {
    DialogBase::resizeEvent(event);
    // The base handler runs first, then every child is placed again for the new size.
    layoutControls();
}

void frmInpKajyu::layoutControls() {
    const QScreen* s = screen();
    const double dpiX = s ? s->logicalDotsPerInchX() : 96.0;
    const double dpiY = s ? s->logicalDotsPerInchY() : 96.0;
    const int menuHeight = menuBar->sizeHint().height();
    const int toolbarHeight = Toolbar1->sizeHint().height();
    const int statusHeight = StatusBar1->sizeHint().height();
    const int innerWidth = width();
    // The inner height excludes the menu bar; each vertical position below adds menuHeight back.
    const int innerHeight = std::max(0, height() - menuHeight);

    KajyuLayoutInput in;
    in.innerWidth = PixelsToTwips(innerWidth, dpiX);
    in.innerHeight = PixelsToTwips(innerHeight, dpiY);
    in.okWidth = PixelsToTwips(kButtonWidth, dpiX);
    in.toolbarHeight = PixelsToTwips(toolbarHeight, dpiY);
    in.statusHeight = PixelsToTwips(statusHeight, dpiY);
    in.imageHeight = PixelsToTwips(kImageHeight, dpiY);
    const KajyuLayout out = ComputeKajyuLayout(in);

    menuBar->setGeometry(0, 0, innerWidth, menuHeight);
    Toolbar1->setGeometry(0, menuHeight, innerWidth, toolbarHeight);
    // The grid's left edge is the fixed kGridLeft pixels; only its top and size come from the twip
    // layout.
    vaSpread1->setGeometry(kGridLeft, menuHeight + TwipsToPixels(out.gridTop, dpiY),
                           TwipsToPixels(out.gridWidth, dpiX), TwipsToPixels(out.gridHeight, dpiY));
    const int buttonLeft = TwipsToPixels(out.buttonLeft, dpiX);
    int top = menuHeight + kButtonTop;
    // Buttons stack downward from menuHeight + 40 in steps of 26 + 6 = 32 px: OK at +40, Cancel at
    // +72, Help at +104.
    for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp}) {
        b->setGeometry(buttonLeft, top, kButtonWidth, kButtonHeight);
        top += kButtonHeight + kButtonGap;
    }
    const int imageTop = menuHeight + TwipsToPixels(out.imageTop, dpiY);
    // Both sketches share one place; showSidePicture decides which of them is visible.
    Image1->setGeometry(kImageLeft, imageTop, kImageWidth, kImageHeight);
    Image2->setGeometry(kImageLeft, imageTop, kImageWidth, kImageHeight);
    // The status bar sits at the bottom of the whole form, measured from height() rather than from
    // the inner area.
    StatusBar1->setGeometry(0, height() - statusHeight, innerWidth, statusHeight);
}

// setValue skips the limit check, so these defaults are stored as they are; the row must already
// exist, because cells past the last row are not stored.
void frmInpKajyu::SetNewRowDefaults(int row) {
    for (int c = 0; c < 3; ++c) vaSpread1->setValue(row, c, kNewRow[c]);
}

void frmInpKajyu::ShowCellInputHint() {
    const int row = vaSpread1->activeRow();
    const int col = vaSpread1->activeCol();
    if (row < 0 || col < 0) {  // an empty grid has no cell to describe
        m_panel1->clear();
        return;
    }
    m_panel1->setText(CellInputHint(vaSpread1->cellType(row, col)));
}

// A key with no matching branch does nothing.
void frmInpKajyu::Toolbar1_ButtonClick(const QString& key) {
    if (key == QLatin1String("Cut")) {
        mnuEditCut_Click();
    } else if (key == QLatin1String("Copy")) {
        mnuEditCopy_Click();
    } else if (key == QLatin1String("Paste")) {
        mnuEditPaste_Click();
    } else if (key == QLatin1String("Add")) {
        mnuEditAdd_Click();
    } else if (key == QLatin1String("Insert")) {
        mnuEditIns_Click();
    } else if (key == QLatin1String("Delete")) {
        mnuEditDel_Click();
    }
}

// Every edit command commits an open editor first. A refused edit keeps the editor open and drops
// the command, and cut or copy then sees the committed value.
void frmInpKajyu::mnuEditCut_Click() {
    if (!vaSpread1->commitOpenEditor()) return;
    vaSpread1->cutToClipboard();
}

void frmInpKajyu::mnuEditCopy_Click() {
    if (!vaSpread1->commitOpenEditor()) return;
    vaSpread1->copyToClipboard();
}

void frmInpKajyu::mnuEditPaste_Click() {
    if (!vaSpread1->commitOpenEditor()) return;
    vaSpread1->pasteFromClipboard();
}

void frmInpKajyu::mnuEditAdd_Click() {
    if (!vaSpread1->commitOpenEditor()) return;
    const int rows = vaSpread1->rowCount();
    // Guard against going beyond UsrRecMax, even when the command arrives while Add is still
    // enabled.
    if (rows >= UsrRecMax) return;
    // The row is created before SetNewRowDefaults writes into it.
    vaSpread1->setRowCount(rows + 1);
    SetNewRowDefaults(rows);
    // In a grid that was empty there is no active cell yet, so the first cell becomes active.
    if (vaSpread1->activeRow() < 0) vaSpread1->setActiveCell(0, 0);
    vaSpread1->selectActiveCellOnly();
    // Reaching the maximum disables Add and Insert; with UsrRecMax 10, going from 9 to 10 rows
    // disables both.
    if (rows + 1 == UsrRecMax) setAddInsertEnabled(false);
}

void frmInpKajyu::mnuEditIns_Click() {
    if (!vaSpread1->commitOpenEditor()) return;
    const int rows = vaSpread1->rowCount();
    if (rows >= UsrRecMax) return;
    // With no active cell, both indexes fall back to 0, so in an empty grid the row is inserted at
    // 0, which equals rowCount() and appends.
    const int row = std::max(0, vaSpread1->activeRow());
    const int col = std::max(0, vaSpread1->activeCol());
    vaSpread1->insertEmptyRow(row);
    SetNewRowDefaults(row);
    vaSpread1->setActiveCell(row, col);  // the active cell stays on the inserted row
    if (rows + 1 == UsrRecMax) setAddInsertEnabled(false);
}

void frmInpKajyu::mnuEditDel_Click() {
    if (!vaSpread1->commitOpenEditor()) return;
    if (vaSpread1->rowCount() <= 0 || vaSpread1->activeRow() < 0) return;
    // The active cell keeps its place; the row below moves up into it.
    const int row = vaSpread1->activeRow();
    const int col = std::max(0, vaSpread1->activeCol());
    vaSpread1->deleteRow(row);
    // The active cell stays on the same row index, or moves to the new last row. With 3 rows,
    // deleting row 2 leaves 2 rows and makes row 1 active; deleting the only row gives -1.
    vaSpread1->setActiveCell(std::min(row, vaSpread1->rowCount() - 1), col);
    vaSpread1->selectActiveCellOnly();
    // After a delete the count is below the maximum, so Add and Insert are enabled again.
    setAddInsertEnabled(true);
}

// The menu items and the toolbar buttons are switched together; a missing toolbar button is
// skipped.
void frmInpKajyu::setAddInsertEnabled(bool enabled) {
    mnuEditAdd->setEnabled(enabled);
    mnuEditIns->setEnabled(enabled);
    if (QAction* a = toolbarButton(QStringLiteral("Add"))) a->setEnabled(enabled);
    if (QAction* a = toolbarButton(QStringLiteral("Insert"))) a->setEnabled(enabled);
}

// Both labels cover the same rectangle; raising the shown one keeps it on top of the hidden one.
void frmInpKajyu::showSidePicture(LoadSide side) {
    QLabel* shown = side == LoadSide::Land ? Image1 : Image2;
    QLabel* hidden = side == LoadSide::Land ? Image2 : Image1;
    shown->show();
    shown->raise();
    hidden->hide();
}

namespace {

// Picks the land or the sea table of the model; the const overload serves LoadData.
LoadTable& sideTable(InputModel& model, LoadSide side) {
    return side == LoadSide::Land ? model.LandLoads : model.SeaLoads;
}
const LoadTable& sideTable(const InputModel& model, LoadSide side) {
    return side == LoadSide::Land ? model.LandLoads : model.SeaLoads;
}
int& sideCount(InputModel& model, LoadSide side) {
    return side == LoadSide::Land ? model.LandLoadCount : model.SeaLoadCount;
}

}  // namespace

void objInpKajyu_LoadData(frmInpKajyu& form, const WorkspaceState& state, LoadSide side) {
    const InputModel& model = state.Model;
    // The stored count is clamped to 0..kMaxLoadLayers, so a negative count gives an empty grid
    // and an oversized one only the first kMaxLoadLayers rows.
    const int count = std::clamp(side == LoadSide::Land ? model.LandLoadCount : model.SeaLoadCount,
                                 0, kMaxLoadLayers);
    const LoadTable& table = sideTable(model, side);
    DecimalGrid& grid = *form.vaSpread1;
    grid.setRowCount(count);  // before the cells: a cell past the last row would be lost
    // The table is indexed 1-based by (field, row); the grid is 0-based by (row, column), hence
    // the offsets.
    for (int row = 1; row <= count; ++row) {
        for (int field = 1; field <= 3; ++field) {
            // A slot that does not hold a number leaves its cell empty.
            if (const auto v = table(field, row).toNumber()) grid.setValue(row - 1, field - 1, *v);
        }
    }
    grid.setActiveCell(0, 0);
    form.showSidePicture(side);
}

void objInpKajyu_SaveData(frmInpKajyu& form, WorkspaceState& state, LoadSide side, bool&) {
    DecimalGrid& grid = *form.vaSpread1;
    grid.commitOpenEditor();
    // At most kMaxLoadLayers rows are written. Slots past `rows` keep their old contents; the
    // count set below is what bounds them.
    const int rows = std::min(grid.rowCount(), kMaxLoadLayers);
    LoadTable& table = sideTable(state.Model, side);
    for (int row = 1; row <= rows; ++row) {
        for (int field = 1; field <= 3; ++field) {
            // The cell's number as stored, not its three-decimal display; empty gives 0.
            table(field, row) = Slot::number(grid.value(row - 1, field - 1).value_or(0.0));
        }
    }
    sideCount(state.Model, side) = rows;
    state.DataChanged = true;
}

std::unique_ptr<frmInpKajyu> CreateLoadTableForm(WorkspaceState& state, UiServices& ui,
                                                 QWidget* parent, LoadSide side) {
    auto form = std::make_unique<frmInpKajyu>(ui, state.IniFilePath, parent);
    // The caption names the side, and UsrRecMax = kMaxLoadLayers is the limit that Add and Insert
    // enforce.
    form->UsrCaption = side == LoadSide::Land ? QStringLiteral("陸側荷重条件の入力")
                                              : QStringLiteral("海側荷重条件の入力");
    form->UsrHelpFile.clear();
    form->UsrHelpContextID = 0;
    form->UsrRecMax = kMaxLoadLayers;
    frmInpKajyu* f = form.get();
    // The handlers keep `state` by reference and `side` by value; the form is their context
    // object, so the connections end with it.
    QObject::connect(f, &DialogBase::LoadData, f,
                     [f, &state, side] { objInpKajyu_LoadData(*f, state, side); });
    QObject::connect(f, &DialogBase::SaveData, f, [f, &state, side](bool& cancel) {
        objInpKajyu_SaveData(*f, state, side, cancel);
    });
    return form;
}

void ShowLoadTableForm(WorkspaceState& state, UiServices& ui, QWidget* parent, LoadSide side) {
    const auto form = CreateLoadTableForm(state, ui, parent, side);
    // exec blocks until the dialog closes; the form is destroyed when the function returns.
    form->exec();
}
