// The decimal grid: display, edit limits, block clipboard, rows, and a decimal-comma locale.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>
#include <clocale>

#include "tests/support/FakeUiServices.h"
#include "workspace/ui/DecimalGrid.h"

// Each test builds its own grid through makeGrid, while m_ui is shared by all of them, so init
// clears its messages and beeps before every test and the counts checked below belong to one test
// alone.
class DecimalGridTest : public QObject {
    Q_OBJECT

  private:
    // A cell's number, or a marker that no test value uses for an empty cell.
    static double cell(const DecimalGrid& grid, int row, int col) {
        // Returning a plain double lets QCOMPARE print both numbers on a mismatch, and an empty
        // cell fails the comparison instead of dereferencing an empty optional.
        return grid.value(row, col).value_or(-123456.0);
    }

    // The grid reports refused keystrokes as beeps and range errors as messages here, so the tests
    // read what a user would have heard or seen.
    FakeUiServices m_ui;

    std::unique_ptr<DecimalGrid> makeGrid(int rows) {
        auto grid = std::make_unique<DecimalGrid>(m_ui);
        // Each column is caption, lower limit, upper limit and digit count: A's limits come back
        // in the message "0.001 ～ 99.999" with title "A", and its 3 digits show 0.12345 as
        // "0.123"; C alone admits negatives and shows one digit.
        grid->setColumns({{"A", 0.001, 99.999, 3}, {"B", 0, 9999.999, 3}, {"C", -5, 5, 1}});
        grid->setRowCount(rows);
        return grid;
    }

    // Types `text` into the active cell's editor and presses Enter.
    static void typeIntoActiveCell(DecimalGrid& grid, const QString& text) {
        grid.edit(grid.currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
        QVERIFY(editor != nullptr);
        // Clearing first makes the typed text replace whatever the editor opened with, so an empty
        // `text` empties the cell, as editorClosedUnchangedKeepsTheStoredNumber relies on.
        editor->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the view commits on a queued call
    }

  private slots:
    // QtTest calls init before every test function, including before each data row of
    // typedSequences.
    void init() {
        m_ui.messages.clear();
        m_ui.beeps = 0;
    }

    // Display rounds to the column's 3 digits, but value() still returns the full 0.12345, and a
    // rounded zero loses its sign.
    void displayRoundsButKeepsTheNumber() {
        auto grid = makeGrid(2);
        QVERIFY(grid->setValue(0, 0, 0.12345));
        QCOMPARE(grid->displayText(0, 0), QString("0.123"));
        QCOMPARE(cell(*grid, 0, 0), 0.12345);
        QVERIFY(grid->setValue(0, 1, -0.0001));  // never "-0.000"
        QCOMPARE(grid->displayText(0, 1), QString("0.000"));
        QVERIFY(!grid->value(1, 0).has_value());
        QCOMPARE(grid->displayText(1, 0), QString());
        QVERIFY(!grid->setValue(2, 0, 1.0));  // past the last row: not stored
    }

    // Limits bind typing and pasting only: setValue takes 150.5, above A's 99.999, and it is shown
    // with 3 digits.
    void storedValueOutsideLimitsIsShownAsItIs() {
        auto grid = makeGrid(1);
        QVERIFY(grid->setValue(0, 0, 150.5));
        QCOMPARE(grid->displayText(0, 0), QString("150.500"));
        QCOMPARE(cell(*grid, 0, 0), 150.5);
    }

    // Keys typed into a cell holding 1: a keystroke the cell cannot take beeps (once "-5"
    // became 5), and an edited text outside the limits gives the range message and keeps
    // the editor (once "123456" reverted silently).
    void typedSequences_data() {
        // Each row types `typed` one key at a time into row 0, column `col`, then presses Return,
        // and states the number left in the cell, the beeps heard and the message shown ("" for
        // none).
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("message");
        QTest::newRow("within limits") << 0 << "2.5" << 2.5 << 0 << "";
        QTest::newRow("sign refused") << 0 << "-5" << 1.0 << 2 << "";
        // A range failure costs one beep together with its message; the cell keeps 1 and the
        // editor stays open.
        QTest::newRow("above maximum") << 0 << "123456" << 1.0 << 1 << "入力範囲：0.001 ～ 99.999";
        // 0 is below A's lower limit 0.001, so it fails like a value above the maximum.
        QTest::newRow("below minimum") << 0 << "0" << 1.0 << 1 << "入力範囲：0.001 ～ 99.999";
        // Column B takes 3 digits: the fourth, "5", is refused with one beep and 1.234 is stored
        // without rounding.
        QTest::newRow("decimal too many") << 1 << "1.2345" << 1.234 << 1 << "";
        QTest::newRow("negative column") << 2 << "-4.5" << -4.5 << 0 << "";
    }
    void typedSequences() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(int, beeps);
        QFETCH(QString, message);
        auto grid = makeGrid(2);
        // Every column starts at 1, so a refused entry shows as the cell still holding 1.
        for (int c = 0; c < 3; ++c) grid->setValue(0, c, 1.0);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        // Keyboard events reach the grid only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
        grid->setActiveCell(0, col);
        // Keys go to whichever widget has focus at that moment, because the first typed key opens
        // an editor that takes the following ones.
        for (const QChar c : typed) QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();  // the view commits on a queued call
        QCOMPARE(cell(*grid, 0, col), stored);
        QCOMPARE(m_ui.beeps, beeps);
        QCOMPARE(m_ui.messages.empty(), message.isEmpty());
        // A message and an open editor go together: a failed range check keeps the edit for
        // correction.
        QCOMPARE(grid->isEditing(), !message.isEmpty());
        if (message.isEmpty()) return;
        QCOMPARE(m_ui.messages[0].text, message);
        QCOMPARE(m_ui.messages[0].title, QStringLiteral("A"));
        // Neither Tab nor a row move leaves the cell; Escape drops the edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // One message from Return and one more each for Tab and Down: every attempt to leave
        // repeats the range message.
        QCOMPARE(m_ui.messages.size(), std::size_t{3});
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, col));
        // commitOpenEditor refuses while the edited text is outside the limits.
        QVERIFY(!grid->commitOpenEditor());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!grid->isEditing());
        QCOMPARE(cell(*grid, 0, col), stored);
    }

    // Opening and closing an editor without typing must not round 0.12345 to the displayed 0.123,
    // nor refuse 12345, which is above B's 9999.999.
    void editorClosedUnchangedKeepsTheStoredNumber() {
        auto grid = makeGrid(1);
        grid->show();
        grid->setValue(0, 0, 0.12345);
        grid->setValue(0, 1, 12345.0);  // outside the limits
        for (int col : {0, 1}) {
            grid->setActiveCell(0, col);
            grid->edit(grid->currentIndex());
            QVERIFY(grid->isEditing());
            grid->commitOpenEditor();
            QVERIFY(!grid->isEditing());
        }
        QCOMPARE(cell(*grid, 0, 0), 0.12345);
        QCOMPARE(cell(*grid, 0, 1), 12345.0);
        grid->setActiveCell(0, 0);
        typeIntoActiveCell(*grid, "");  // emptied
        QVERIFY(!grid->value(0, 0).has_value());
    }

    void blockTextAndCut() {
        auto grid = makeGrid(3);
        grid->setValue(0, 0, 1.0);
        grid->setValue(0, 1, 2.5);
        grid->setValue(1, 1, 3.25);
        // The range covers rows 0–1 and columns 0–1; an empty cell gives an empty field, fields
        // are tab-separated and every row ends in CRLF.
        const QTableWidgetSelectionRange range(0, 0, 1, 1);
        QCOMPARE(grid->blockText(range), QString("1.000\t2.500\r\n\t3.250\r\n"));

        grid->setActiveCell(1, 1);
        grid->clearSelection();
        QVERIFY(!grid->selectedBlock().has_value());
        grid->cutToClipboard();  // no block: the active cell alone
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("3.250\r\n"));
        QVERIFY(!grid->value(1, 1).has_value());
        QCOMPARE(cell(*grid, 0, 1), 2.5);

        grid->setRangeSelected(range, true);
        grid->copyToClipboard();
        // (1,1) was emptied by the cut, so the second row is an empty field before its tab.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("1.000\t2.500\r\n\t\r\n"));
        grid->cutToClipboard();
        QVERIFY(!grid->value(0, 0) && !grid->value(0, 1));
    }

    // The 2×3 block pasted at row 2, column 1 of a 3×3 grid fits only "1" and "2" into row 2; "3"
    // and the whole second row are dropped and the grid does not grow.
    void pasteAtTheLastRowsIsClipped() {
        auto grid = makeGrid(3);
        grid->pasteText(2, 1, "1\t2\t3\r\n4\t5\t6\r\n");
        QCOMPARE(cell(*grid, 2, 1), 1.0);
        QCOMPARE(cell(*grid, 2, 2), 2.0);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 3);
        QVERIFY(!grid->value(1, 1).has_value());
    }

    // Each refused field leaves its cell as it was, while the whole paste gives a single beep and
    // only the range message for B, even though four fields are refused.
    void pasteLeavesInvalidAndOutOfLimitCellsUnchanged() {
        auto grid = makeGrid(2);
        for (int c = 0; c < 3; ++c) grid->setValue(0, c, 1.0);
        grid->setValue(1, 0, 7.0);
        grid->setValue(1, 1, 7.0);
        grid->pasteText(0, 0, "abc\t12345\t4,5\n0.0004\t\n");  // LF rows
        QCOMPARE(cell(*grid, 0, 0), 1.0);                      // not a number
        QCOMPARE(cell(*grid, 0, 1), 1.0);                      // above the limit
        QCOMPARE(cell(*grid, 0, 2), 1.0);                      // decimal comma is not a number here
        QCOMPARE(cell(*grid, 1, 0), 7.0);         // more decimals than the column shows
        QVERIFY(!grid->value(1, 1).has_value());  // an empty field empties the cell
        QCOMPARE(m_ui.beeps, 1);
        QCOMPARE(m_ui.messages.size(), std::size_t{1});
        QCOMPARE(m_ui.messages[0].text, QStringLiteral("入力範囲：0.000 ～ 9999.999"));
        QCOMPARE(m_ui.messages[0].title, QStringLiteral("B"));
        // The surrounding spaces are accepted, but 5 digits in B's 3-digit column are refused, so
        // the cell stays empty and a second beep sounds.
        grid->pasteText(1, 1, " 2.34567 ");  // never silently 2.346
        QVERIFY(!grid->value(1, 1).has_value());
        QCOMPARE(m_ui.beeps, 2);
    }

    // The text has no trailing newline and still pastes as one row, starting at the active cell.
    void pasteFromClipboardStartsAtTheActiveCell() {
        auto grid = makeGrid(3);
        grid->setActiveCell(1, 1);
        QGuiApplication::clipboard()->setText("8\t4.5");
        grid->pasteFromClipboard();
        QCOMPARE(cell(*grid, 1, 1), 8.0);
        QCOMPARE(cell(*grid, 1, 2), 4.5);
        QVERIFY(!grid->value(1, 0).has_value());
    }

    // Trace: 1,2,3 → insert at 1 gives 1,_,2,3 → delete 0 gives _,2,3, so row 2 holds 3; then row
    // 3 is past the end for deleting, 5 is past it for inserting, and inserting at 3, equal to the
    // row count, appends.
    void rowInsertAndDelete() {
        auto grid = makeGrid(3);
        for (int r = 0; r < 3; ++r) grid->setValue(r, 0, r + 1.0);
        QVERIFY(grid->insertEmptyRow(1));
        QCOMPARE(grid->rowCount(), 4);
        QVERIFY(!grid->value(1, 0).has_value());
        QCOMPARE(cell(*grid, 2, 0), 2.0);
        QVERIFY(grid->deleteRow(0));
        QCOMPARE(cell(*grid, 2, 0), 3.0);
        QVERIFY(!grid->deleteRow(3));
        QVERIFY(!grid->insertEmptyRow(5));
        QVERIFY(grid->insertEmptyRow(3));  // append
        QCOMPARE(grid->rowCount(), 4);
    }

    void leaveCellReportsTheEnteredCell() {
        auto grid = makeGrid(3);
        // leaveCell carries column left, row left, column entered, row entered; every
        // setActiveCell below emits it once.
        QSignalSpy spy(grid.get(), &DecimalGrid::leaveCell);
        grid->setActiveCell(0, 0);
        grid->setActiveCell(2, 1);
        QCOMPARE(spy.size(), 2);
        const QList<QVariant> last = spy.back();
        QCOMPARE(last.at(0).toInt(), 0);  // col left
        QCOMPARE(last.at(1).toInt(), 0);  // row left
        QCOMPARE(last.at(2).toInt(), 1);  // col entered
        QCOMPARE(last.at(3).toInt(), 2);  // row entered
        const DecimalGrid::CellType t = grid->cellType(2, 1);
        // Column B's cell type reports the decimal kind with upper limit 9999.999.
        QCOMPARE(t.kind, int(DecimalGrid::KindDecimal));
        QCOMPARE(t.upper, 9999.999);
    }

    // German uses a decimal comma; the grid must still show, read, paste and copy with a point.
    // Both Qt's default locale and the C locale are switched, and the test still runs when the C
    // locale is not installed.
    void decimalCommaLocaleStillUsesThePoint() {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German));
        const bool haveCLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        Q_UNUSED(haveCLocale);
        {
            // The inner block destroys the grid before the locales are restored.
            auto grid = makeGrid(2);
            grid->show();
            grid->setValue(0, 0, 1234.5);
            QCOMPARE(grid->displayText(0, 0), QString("1234.500"));
            const QModelIndex index = grid->model()->index(0, 0);
            auto* delegate = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForColumn(0));
            QVERIFY(delegate != nullptr);
            // Even the column delegate asked directly with the German default QLocale shows a
            // point.
            QCOMPARE(delegate->displayText(index.data(), QLocale()), QString("1234.500"));
            grid->setActiveCell(1, 1);
            typeIntoActiveCell(*grid, "1.5");
            QCOMPARE(cell(*grid, 1, 1), 1.5);
            grid->pasteText(1, 0, "2.25");
            QCOMPARE(cell(*grid, 1, 0), 2.25);
            QCOMPARE(grid->blockText(QTableWidgetSelectionRange(1, 0, 1, 1)),
                     QString("2.250\t1.500\r\n"));
        }
        // Both locales are reset so later tests in the process see the usual formatting.
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(saved);
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test.
QTEST_MAIN(DecimalGridTest)
#include "DecimalGrid_qtest.moc"
