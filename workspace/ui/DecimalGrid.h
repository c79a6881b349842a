#pragma once
// A grid of decimal-number cells: each column has a lower and an upper limit and a fixed
// number of decimals. A cell holds a number or nothing; the number is kept as it was stored
// and only its display is rounded to the column's decimals ("." as decimal point whatever the
// locale). Edits and pastes accept only numbers within the column's limits with no more than
// the column's decimals; a value stored by code is kept and shown as it is, even outside the
// limits.
//
// Nothing typed or pasted is dropped silently. A keystroke the cell cannot take (a sign in a
// column without negative numbers, a decimal too many) is refused with a beep, and so are the
// characters typed after it (GuardedLineEdit). An edited cell whose text is not a number within
// the limits cannot be left: Tab, Enter, a click elsewhere, a row command or OK beeps, shows
// the information box "入力範囲：<lower> ～ <upper>" (limits with the column's decimals) titled
// with the column's header, and keeps the editor open with the text. Escape and a move to a
// widget whose property "causesValidation" is false (Cancel) drop the edit. A paste that
// leaves a field out beeps, and shows that range message when a field is a number outside its
// column's limits.
//
// Rows and columns are 0-based, as in QTableWidget; -1 means "no cell". Row count changes go
// through QTableWidget::setRowCount (set it before filling cells: cells past the last row are
// not stored), insertEmptyRow and deleteRow.
//
// Clipboard: blocks travel as tab-separated fields with CR LF between rows (LF alone is read
// too). Ctrl+X, Ctrl+C and Ctrl+V are the grid's own keys; Shift+Ins and Shift+Del are left to
// the window, also while a cell editor is open.

#include <QAbstractItemDelegate>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTableWidgetSelectionRange>
#include <optional>
#include <vector>

class UiServices;

class DecimalGrid : public QTableWidget {
    Q_OBJECT
  public:
    // Cell kinds as the grid reports them to its window.
    enum CellKind : int {
        KindDate = 0,
        KindText = 1,
        KindDecimal = 2,
        KindInteger = 3,
        KindList = 8,
        KindPercent = 13,
    };

    struct Column {
        QString header;
        double lower = 0;
        double upper = 0;
        int decimals = 0;
    };

    // What the window needs to describe a cell's input range.
    struct CellType {
        int kind = KindDecimal;
        double lower = 0;
        double upper = 0;
        int maxLength = 0;  // text cells only
    };

    explicit DecimalGrid(UiServices& ui, QWidget* parent = nullptr);
    ~DecimalGrid() override;

    // Replaces the columns; existing rows keep their cells where the column still exists.
    void setColumns(const std::vector<Column>& columns);
    const Column& column(int col) const { return m_columns.at(static_cast<std::size_t>(col)); }

    // The number in a cell; nullopt for an empty cell or a cell outside the grid.
    std::optional<double> value(int row, int col) const;
    // Stores a number (nullopt empties the cell) without the limit check. False outside the grid.
    bool setValue(int row, int col, std::optional<double> value);
    // The cell's text as displayed: the number with the column's decimals, or "".
    QString displayText(int row, int col) const;
    // Parses an edited or pasted text for a column: the number when it is a number within the
    // limits with no more than the column's decimals, else nullopt. Blanks around are ignored.
    std::optional<double> parseForColumn(int col, const QString& text) const;

    // Active cell.
    int activeRow() const { return currentRow(); }
    int activeCol() const { return currentColumn(); }
    // Makes (row, col) the active cell and the whole selection.
    void setActiveCell(int row, int col);
    // Drops any block so that only the active cell (if any) stays selected.
    void selectActiveCellOnly();

    CellType cellType(int row, int col) const;

    // The selected block, when the selection covers anything; otherwise nullopt.
    std::optional<QTableWidgetSelectionRange> selectedBlock() const;

    // Clipboard operations on the selected block, or on the active cell when there is none.
    void cutToClipboard();
    void copyToClipboard();
    // Pastes the clipboard's text with its top-left field at the active cell. Fields past the
    // last row or column are dropped; a field that is not a number within its column's limits
    // leaves its cell unchanged and is reported; an empty field empties its cell.
    void pasteFromClipboard();

    // Block text of a range (tab-separated, CR LF after every row).
    QString blockText(const QTableWidgetSelectionRange& range) const;
    // Writes a block text with its top-left field at (row, col), with the rules of paste.
    void pasteText(int row, int col, const QString& text);

    // Inserts an empty row before `row` (row == rowCount() appends); false when out of range.
    bool insertEmptyRow(int row);
    bool deleteRow(int row);

    // True while the grid or its cell editor has the focus.
    bool hasFocusWithin() const { return m_focusWithin; }
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Commits and closes an open cell editor. False, after the range message, when its edited
    // text is not a number within the limits: the editor stays open.
    bool commitOpenEditor();
    // Beeps and shows the range message of a column.
    void reportRange(int col);

  signals:
    // The active cell moves from (col, row) to (newCol, newRow); -1 for none.
    void leaveCell(int col, int row, int newCol, int newRow);
    // Focus enters the grid from outside, or leaves the grid and its cell editor.
    void focusEntered();
    void focusLeft();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    class CellDelegate;  // one per column; shows and edits the column's numbers

    QTableWidgetSelectionRange blockOrActiveCell() const;
    void clearRange(const QTableWidgetSelectionRange& range);
    // The open cell editor whose edited text cannot be stored, or null.
    QWidget* refusedEditor() const;
    bool editorRefused(const QWidget* editor) const;
    // Refuses to leave an editor: the range message (unless a mouse leave just showed it),
    // and the focus back in the editor with its text selected.
    void keepEditing(QWidget* editor);
    // The editor loses the focus; true when the loss is refused.
    bool refuseFocusLoss(QWidget* editor, Qt::FocusReason reason);

    UiServices& m_ui;
    // columns
    std::vector<Column> m_columns;
    std::vector<QStyledItemDelegate*> m_delegates;  // owned by the grid (Qt parent)
    // focus
    bool m_focusWithin = false;  // the grid or its cell editor has the focus
    QMetaObject::Connection m_focusConnection;
    bool m_leaveRefused = false;  // a click's leave was just refused and reported
};
