/*
 * A table of optional decimal numbers, each column with its own header, lower and upper limit, and
 * count of decimals. Every column gets a CellDelegate that shows values with exactly that many
 * decimals in the C locale and edits them in a line edit whose validator admits only digits, a
 * sign and the column's decimals. An editor whose text breaks the limits is kept open by
 * intercepting focus loss, mouse presses, move keys and closeEditor, and the range message is
 * shown once per refusal. Copy, cut and paste exchange tab- and line-separated text, and paste
 * checks each field against its column.
 */
#include "workspace/ui/DecimalGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <cmath>

#include "foundation/Numeric.h"
#include "foundation/ui/GuardedLineEdit.h"
#include "foundation/ui/UiServices.h"

namespace {

// Properties stored on each editor: the text it opened with, so an unchanged close can be told
// from an edit, and its column, so the grid can find the limits from the editor alone.
constexpr char kInitialTextProperty[] = "decimalGridInitialText";
constexpr char kColumnProperty[] = "decimalGridColumn";

// Drops the sign of a value that rounds to zero: -0.0004 with 3 decimals formats as "-0.000",
// which has no nonzero digit, so "0.000" is returned.
QString formatFixed(double value, int decimals) {
    // QLocale::c() keeps "." whatever the user's locale; no "-0.000".
    QString text = QLocale::c().toString(value, 'f', decimals);
    bool allZero = true;
    for (QChar c : text) {
        if (c.isDigit() && c != u'0') allZero = false;
    }
    if (allZero && text.startsWith(u'-')) text.remove(0, 1);
    return text;
}

// Keys that move the active cell.
bool isMoveKey(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
    }
}

// Shift+Insert or Shift+Delete with no other modifier held.
bool isRowCommandKey(const QKeyEvent* e) {
    return e->modifiers() == Qt::ShiftModifier &&
           (e->key() == Qt::Key_Insert || e->key() == Qt::Key_Delete);
}

}  // namespace

// Shows the number with the column's decimals and edits it in a line edit that accepts only
// digits, a sign where the limits allow one, and the decimals.
class DecimalGrid::CellDelegate final : public QStyledItemDelegate {
  public:
    CellDelegate(DecimalGrid* grid, int column)
        : QStyledItemDelegate(grid), m_grid(grid), m_column(column) {}

    // Empty or non-numeric data shows as an empty cell; 2.5 in a column with 2 decimals shows
    // "2.50".
    QString displayText(const QVariant& value, const QLocale&) const override {
        if (!value.isValid() || value.isNull()) return {};
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? formatFixed(v, m_grid->column(m_column).decimals) : QString{};
    }

    // The pattern follows the column: lower -10 and 2 decimals give "\s*-?\d*(\.\d{0,2})?\s*", so
    // " -3.25 " can be typed but "1e5" or a third decimal cannot. The limits themselves are
    // checked only later, by parseForColumn.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        const DecimalGrid::Column& c = m_grid->column(m_column);
        auto* editor = new GuardedLineEdit(m_grid->m_ui, parent);
        editor->setProperty(kColumnProperty, m_column);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QString sign = c.lower < 0 ? QStringLiteral("-?") : QString{};
        const QString fraction =
            c.decimals > 0 ? QStringLiteral("(\\.\\d{0,%1})?").arg(c.decimals) : QString{};
        editor->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\s*%1\\d*%2\\s*").arg(sign, fraction)), editor));
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        // The editor opens with the same text the cell shows, and that text is remembered for
        // setModelData and editorRefused.
        const QString text = displayText(index.data(Qt::EditRole), QLocale::c());
        line->setText(text);
        line->setProperty(kInitialTextProperty, text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = line->text();
        // An editor closed unchanged keeps the stored number, with all its digits and even
        // when it lies outside the limits.
        if (text == line->property(kInitialTextProperty).toString()) return;
        if (text.trimmed().isEmpty()) {
            model->setData(index, QVariant(), Qt::EditRole);
            return;
        }
        // Text that does not parse, breaks the limits or has too many decimals stores nothing, so
        // the cell keeps its old value.
        if (const auto v = m_grid->parseForColumn(m_column, text)) {
            model->setData(index, *v, Qt::EditRole);
        }
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Cells are right-aligned, matching the editor.
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Shift+Ins / Shift+Del belong to the window's row commands, not to the line edit's
        // own paste and cut: let the shortcut through.
        if (event->type() == QEvent::ShortcutOverride &&
            isRowCommandKey(static_cast<QKeyEvent*>(event))) {
            // Ignoring the override while filtering it out keeps the line edit from claiming the
            // key, so the shortcut system delivers it to the window.
            event->ignore();
            return true;
        }
        // Any typed key clears the flag left by a mouse-caused refusal, so the next refusal is
        // reported again.
        if (event->type() == QEvent::KeyPress) m_grid->m_leaveRefused = false;
        // A swallowed focus-out keeps the editor as the focus owner; refuseFocusLoss decides
        // whether to swallow it.
        if (event->type() == QEvent::FocusOut &&
            m_grid->refuseFocusLoss(static_cast<QWidget*>(object),
                                    static_cast<QFocusEvent*>(event)->reason())) {
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

  private:
    DecimalGrid* m_grid;
    int m_column;
};

DecimalGrid::DecimalGrid(UiServices& ui, QWidget* parent) : QTableWidget(parent), m_ui(ui) {
    // Cells are selected in one rectangle, rows keep their order, Tab moves between cells, and
    // editing starts on a double click, the edit key or any typed key.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSortingEnabled(false);
    setTabKeyNavigation(true);
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int oldRow, int oldCol) {
                // leaveCell takes the column before the row, and the old cell before the new one.
                emit leaveCell(oldCol, oldRow, col, row);
            });
    // Focus is "within" when it is on the grid or any widget inside it, such as an open editor, so
    // moving between cell and editor emits nothing; only a change of that state emits focusEntered
    // or focusLeft.
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            const bool within = now != nullptr && (now == this || isAncestorOf(now));
            if (within == m_focusWithin) return;
            m_focusWithin = within;
            if (within) {
                emit focusEntered();
            } else {
                emit focusLeft();
            }
        });
}

// The focus moves while the widget is being destroyed; stop listening before that.
DecimalGrid::~DecimalGrid() {
    disconnect(m_focusConnection);
}

// Old delegates are detached from their columns before being deleted, so the view never holds a
// deleted delegate; then one new delegate is installed per column. Existing items are kept.
void DecimalGrid::setColumns(const std::vector<Column>& columns) {
    m_columns = columns;
    for (int c = 0; c < static_cast<int>(m_delegates.size()); ++c)
        setItemDelegateForColumn(c, nullptr);
    qDeleteAll(m_delegates);
    m_delegates.clear();
    setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        headers << columns[static_cast<std::size_t>(c)].header;
        m_delegates.push_back(new CellDelegate(this, c));
        setItemDelegateForColumn(c, m_delegates.back());
    }
    setHorizontalHeaderLabels(headers);
}

// Gives no value for a cell without an item, with null data or with data that is not a number.
std::optional<double> DecimalGrid::value(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    if (it == nullptr) return std::nullopt;
    const QVariant v = it->data(Qt::EditRole);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

// Refuses cells outside the table and NaN or infinite numbers; an empty optional clears the data
// but keeps the item. Unlike editing and paste, limits and decimals are not checked here.
bool DecimalGrid::setValue(int row, int col, std::optional<double> value) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return false;
    if (value && !std::isfinite(*value)) return false;
    QTableWidgetItem* it = item(row, col);
    if (it == nullptr) {
        it = new QTableWidgetItem;
        setItem(row, col, it);
    }
    it->setData(Qt::EditRole, value ? QVariant(*value) : QVariant());
    return true;
}

// The same text the delegate shows, used for the clipboard.
QString DecimalGrid::displayText(int row, int col) const {
    const auto v = value(row, col);
    if (!v || col < 0 || col >= static_cast<int>(m_columns.size())) return {};
    return formatFixed(*v, column(col).decimals);
}

// Accepts trimmed text only if it parses, is finite, lies within the inclusive limits, and has no
// more decimals than the column: with 2 decimals "1.25" passes while "1.255" is refused.
std::optional<double> DecimalGrid::parseForColumn(int col, const QString& text) const {
    if (col < 0 || col >= static_cast<int>(m_columns.size())) return std::nullopt;
    const QByteArray bytes = text.trimmed().toUtf8();
    const auto parsed = ParseDouble(std::string_view(bytes.constData(), bytes.size()));
    if (!parsed) return std::nullopt;
    const Column& c = column(col);
    const double v = *parsed;
    if (!std::isfinite(v) || v < c.lower || v > c.upper) return std::nullopt;
    if (RoundHalfUp(v, c.decimals) != v) return std::nullopt;  // more decimals than shown
    return v;
}

// Requests outside the table are ignored; the cell becomes current and the only selected one.
void DecimalGrid::setActiveCell(int row, int col) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return;
    setCurrentCell(row, col, QItemSelectionModel::ClearAndSelect);
}

void DecimalGrid::selectActiveCellOnly() {
    // The active cell is read before clearSelection and then reselected alone.
    const int row = activeRow();
    const int col = activeCol();
    clearSelection();
    setActiveCell(row, col);
}

// Only the limits come from the column; the row is not used, and an unknown column gives a default
// CellType.
DecimalGrid::CellType DecimalGrid::cellType(int, int col) const {
    CellType t;
    if (col >= 0 && col < static_cast<int>(m_columns.size())) {
        t.lower = column(col).lower;
        t.upper = column(col).upper;
    }
    return t;
}

std::optional<QTableWidgetSelectionRange> DecimalGrid::selectedBlock() const {
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty()) return std::nullopt;
    // Contiguous selection: one range; take the bounding box should there be more.
    int top = ranges[0].topRow(), left = ranges[0].leftColumn();
    int bottom = ranges[0].bottomRow(), right = ranges[0].rightColumn();
    for (const auto& r : ranges) {
        top = std::min(top, r.topRow());
        left = std::min(left, r.leftColumn());
        bottom = std::max(bottom, r.bottomRow());
        right = std::max(right, r.rightColumn());
    }
    return QTableWidgetSelectionRange(top, left, bottom, right);
}

QTableWidgetSelectionRange DecimalGrid::blockOrActiveCell() const {
    if (const auto block = selectedBlock()) return *block;
    // With no selection and no current cell this range starts at -1, which the clipboard callers
    // check for.
    return QTableWidgetSelectionRange(currentRow(), currentColumn(), currentRow(), currentColumn());
}

// A tab between columns and CR LF after every row, the last included: a 2 by 2 block gives
// "1.0\t2.0\r\n3.0\t4.0\r\n".
QString DecimalGrid::blockText(const QTableWidgetSelectionRange& range) const {
    QString text;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
            if (c > range.leftColumn()) text += u'\t';
            text += displayText(r, c);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void DecimalGrid::clearRange(const QTableWidgetSelectionRange& range) {
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            setValue(r, c, std::nullopt);
    }
}

void DecimalGrid::copyToClipboard() {
    const QTableWidgetSelectionRange range = blockOrActiveCell();
    if (range.topRow() < 0 || range.leftColumn() < 0) return;
    QGuiApplication::clipboard()->setText(blockText(range));
}

void DecimalGrid::cutToClipboard() {
    const QTableWidgetSelectionRange range = blockOrActiveCell();
    if (range.topRow() < 0 || range.leftColumn() < 0) return;
    // The text is placed on the clipboard before the cells are cleared.
    QGuiApplication::clipboard()->setText(blockText(range));
    clearRange(range);
}

void DecimalGrid::pasteFromClipboard() {
    if (currentRow() < 0 || currentColumn() < 0) return;
    pasteText(currentRow(), currentColumn(), QGuiApplication::clipboard()->text());
}

// Fills cells from row and col on: splitting at LF and then chopping a trailing CR accepts both LF
// and CR LF text, and the empty piece after a final line end is dropped. Fields past the last row
// or column are skipped. An empty field clears its cell, a valid one sets it, and a refused one
// leaves the cell as it was. One report follows: the range message for the first out-of-limit
// number, otherwise a beep if anything was refused.
void DecimalGrid::pasteText(int row, int col, const QString& text) {
    if (row < 0 || col < 0 || text.isEmpty()) return;
    bool refused = false;
    int outOfRangeCol = -1;  // the first field that is a number outside its limits
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();  // final line end
    for (int i = 0; i < lines.size(); ++i) {
        const int r = row + i;
        if (r >= rowCount()) break;
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        const QStringList fields = line.split(u'\t');
        for (int j = 0; j < fields.size(); ++j) {
            const int c = col + j;
            if (c >= columnCount()) break;
            if (fields[j].trimmed().isEmpty()) {
                setValue(r, c, std::nullopt);
            } else if (const auto v = parseForColumn(c, fields[j])) {
                setValue(r, c, *v);
            } else {
                refused = true;
                const QByteArray bytes = fields[j].trimmed().toUtf8();
                const auto number = ParseDouble(std::string_view(bytes.constData(), bytes.size()));
                // Only a number outside the limits counts here: in a column from 0 to 10, "12"
                // shows the range message, while "abc" or "1.234" in a 2-decimal column only
                // beeps.
                if (outOfRangeCol < 0 && number &&
                    (*number < column(c).lower || *number > column(c).upper)) {
                    outOfRangeCol = c;
                }
            }
        }
    }
    if (outOfRangeCol >= 0) {
        reportRange(outOfRangeCol);
    } else if (refused) {
        m_ui.beep();
    }
}

bool DecimalGrid::insertEmptyRow(int row) {
    // A row equal to rowCount appends at the end.
    if (row < 0 || row > rowCount()) return false;
    insertRow(row);
    return true;
}

bool DecimalGrid::deleteRow(int row) {
    if (row < 0 || row >= rowCount()) return false;
    removeRow(row);
    return true;
}

// Returns true when nothing is being edited or the editor's text was committed and the editor
// closed; refused text keeps the editor open and returns false.
bool DecimalGrid::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState) return true;
    QWidget* editor = indexWidget(currentIndex());
    if (editor == nullptr) return true;
    if (editorRefused(editor)) {
        keepEditing(editor);
        return false;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Beeps and shows the column's limits in its own decimals, titled with the header: limits 0 and
// 100 with 1 decimal show "0.0 ～ 100.0" after the label.
void DecimalGrid::reportRange(int col) {
    if (col < 0 || col >= static_cast<int>(m_columns.size())) return;
    const Column& c = column(col);
    m_ui.beep();
    m_ui.message(window(),
                 QStringLiteral("入力範囲：") + formatFixed(c.lower, c.decimals) +
                     QStringLiteral(" ～ ") + formatFixed(c.upper, c.decimals),
                 c.header, UiServices::Buttons::Ok, UiServices::Icon::Information);
}

// Only a line edit can be refused. Unchanged or empty text is accepted; other text must pass
// parseForColumn for the column stored on the editor.
bool DecimalGrid::editorRefused(const QWidget* editor) const {
    const auto* line = qobject_cast<const QLineEdit*>(editor);
    if (line == nullptr) return false;
    const QString text = line->text();
    // An editor closed unchanged keeps the stored number; an emptied one empties the cell.
    if (text == line->property(kInitialTextProperty).toString() || text.trimmed().isEmpty())
        return false;
    return !parseForColumn(line->property(kColumnProperty).toInt(), text).has_value();
}

// The editor open on the current cell, only while its text is refused.
QWidget* DecimalGrid::refusedEditor() const {
    if (!isEditing()) return nullptr;
    QWidget* editor = indexWidget(currentIndex());
    return editor != nullptr && editorRefused(editor) ? editor : nullptr;
}

// A set m_leaveRefused means this refusal was already reported by a mouse leave, so the flag is
// cleared instead of reporting twice. The text is then selected so the user can retype it.
void DecimalGrid::keepEditing(QWidget* editor) {
    if (m_leaveRefused) {
        m_leaveRefused = false;
    } else {
        reportRange(editor->property(kColumnProperty).toInt());
    }
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
}

// Returns true to swallow the focus-out. A focus target whose causesValidation property is false
// lets the editor go; otherwise the refused editor keeps focus, and only a user leave to another
// widget reports the range.
bool DecimalGrid::refuseFocusLoss(QWidget* editor, Qt::FocusReason reason) {
    if (!editorRefused(editor)) return false;
    const QWidget* target = QApplication::focusWidget();
    if (target != nullptr && target->property("causesValidation").isValid() &&
        !target->property("causesValidation").toBool()) {
        return false;  // Cancel: the edit is dropped with the dialog
    }
    // A window switch, a popup (the range message itself) or a move by code keeps the editor
    // open quietly.
    const bool userLeave = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
    if (!userLeave || target == nullptr) return true;
    // Cleared first so that this leave is reported.
    m_leaveRefused = false;
    keepEditing(editor);
    // The click that moved the focus still arrives (at a cell or at OK): it must not report
    // the same text again.
    m_leaveRefused = reason == Qt::MouseFocusReason;
    return true;
}

// RevertModelCache closes the editor even with refused text; any other hint with refused text
// keeps it open.
void DecimalGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint != QAbstractItemDelegate::RevertModelCache && editorRefused(editor)) {
        keepEditing(editor);
        return;
    }
    QTableWidget::closeEditor(editor, hint);
}

void DecimalGrid::mousePressEvent(QMouseEvent* event) {
    // A click while the text is refused is consumed, so the current cell and the selection stay.
    if (QWidget* editor = refusedEditor()) {
        keepEditing(editor);
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void DecimalGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press that began the double click has already been refused and reported.
    if (refusedEditor() != nullptr) {
        event->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void DecimalGrid::keyPressEvent(QKeyEvent* event) {
    // A key the editor passed on (an arrow, Page Up) would move to another cell.
    if (QWidget* editor = refusedEditor(); editor != nullptr && isMoveKey(event)) {
        keepEditing(editor);
        event->accept();
        return;
    }
    // Only Control alone: Ctrl+Shift+V, for instance, reaches the table as usual.
    if (event->modifiers() == Qt::ControlModifier) {
        switch (event->key()) {
            case Qt::Key_X:
                cutToClipboard();
                event->accept();
                return;
            case Qt::Key_C:
                copyToClipboard();
                event->accept();
                return;
            case Qt::Key_V:
                pasteFromClipboard();
                event->accept();
                return;
            default:
                break;
        }
    }
    if (isRowCommandKey(event)) {  // the window's row commands; never a clipboard key here
        // Ignored, the key press goes on to the parent widget instead of the table's own handling.
        event->ignore();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
