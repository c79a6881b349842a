// The number box (leave check, patterns, typed text) and the CP932 byte-limited text box.

#include <QClipboard>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "foundation/ui/ByteLimitedLineEdit.h"
#include "foundation/ui/NumberBox.h"
#include "tests/support/FakeUiServices.h"

namespace {

// A window with a pitch-like box, a second box and a button that skips the leave check.
struct Window {
    // Adds the widgets in tab order first, second, cancel, so a Tab from the first box lands on
    // the second. The first box accepts 0.1 to 1.0 with one decimal and starts at 0.5; the window
    // is shown, activated and focused on the first box because the tests drive it with key events
    // that need an active window and a focused box.
    explicit Window(FakeUiServices& ui) : first(new NumberBox(ui)), second(new NumberBox(ui)) {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(cancel);
        // A focus move to a widget whose causesValidation is false does not trigger the first
        // box's leave check, as uncheckedBoxAndCancelTargetDoNotCheck shows.
        cancel->setProperty("causesValidation", false);
        first->setCaptionText(QStringLiteral("断面力算出点間隔ΔＬ(m)"));
        first->setLimits(0.1, 1.0);
        first->setDisplayPattern(QStringLiteral("0.0"));
        first->setEditPattern(QStringLiteral("0.0"));
        first->setValue(0.5);
        second->setLimits(0, 99);
        // 500 lies outside 0 to 99, yet a value set by code is kept; the first test relies on this
        // box raising nothing while focus passes through it.
        second->setValue(500);
        widget.show();
        QApplication::setActiveWindow(&widget);
        first->setFocus(Qt::OtherFocusReason);
    }
    // Selecting all and deleting first makes the typed text replace the whole entry; keyClicks
    // sends real key events, so the edit pattern filters each character as it would a user's
    // typing.
    void type(const QString& text) {
        first->selectAll();
        first->del();
        QTest::keyClicks(first, text);
    }

    // The boxes and the button have no parent until addWidget reparents them to this widget, which
    // deletes them when it is destroyed.
    QWidget widget;
    NumberBox* first;
    NumberBox* second;
    QPushButton* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"));
};

}  // namespace

// Each test builds its own FakeUiServices, which counts beeps and records the messages the boxes
// raise, so every count starts at zero.
class NumberBoxTest : public QObject {
    Q_OBJECT

  private slots:
    // 0.0 is below the lower limit 0.1, so Tab starts the leave check: one beep and one
    // information message whose text gives the limits and whose title is the caption. Focus stays
    // in the box and the typed 0.0 is kept as the value rather than rolled back to 0.5.
    void leavingOutOfRangeBeepsShowsLimitsAndKeepsFocus() {
        FakeUiServices ui;
        Window w(ui);
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        QVERIFY(w.first->hasFocus());
        w.type(QStringLiteral("0.0"));
        QTest::keyClick(w.first, Qt::Key_Tab);
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(ui.messages.size(), std::size_t{1});
        // Both limits are written with the "0.0" display pattern, so 1 reads 1.0.
        QCOMPARE(ui.messages[0].text, QStringLiteral("入力範囲：0.1 ～ 1.0"));
        QCOMPARE(ui.messages[0].title, QStringLiteral("断面力算出点間隔ΔＬ(m)"));
        QCOMPARE(ui.messages[0].buttons, UiServices::Buttons::Ok);
        QCOMPARE(ui.messages[0].icon, UiServices::Icon::Information);
        QVERIFY(w.first->hasFocus());
        QCOMPARE(w.first->value(), std::optional<double>(0.0));
        QCOMPARE(w.first->text(), QStringLiteral("0.0"));
        // The second box, which got the focus for a moment, reports nothing.
        QTest::keyClick(w.first, Qt::Key_Tab);
        // A second Tab runs the first box's check again and adds one message, making two.
        QCOMPARE(ui.messages.size(), std::size_t{2});
    }

    // Both limits are inclusive and an empty entry is allowed; each round refocuses the first box
    // because the previous Tab moved focus to the second.
    void limitsAndEmptyPassSilently() {
        FakeUiServices ui;
        Window w(ui);
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        for (const QString& text : {QStringLiteral("0.1"), QStringLiteral("1.0"), QString()}) {
            w.first->setFocus(Qt::OtherFocusReason);
            w.type(text);
            QTest::keyClick(w.first, Qt::Key_Tab);
            QVERIFY2(w.second->hasFocus(), qPrintable(text));
        }
        // The last round typed nothing, so the value is nullopt rather than the earlier 1.0.
        QCOMPARE(w.first->value(), std::nullopt);
        QCOMPARE(ui.beeps, 0);
        QVERIFY(ui.messages.empty());
    }

    // 5 is outside 0.1 to 1.0. Moving focus to the cancel button raises no message, and with the
    // range check off a Tab leaves silently and validateNow passes. Turned back on, validateNow
    // fails, brings focus back from the second box and beeps; the single beep shows neither
    // earlier step beeped.
    void uncheckedBoxAndCancelTargetDoNotCheck() {
        FakeUiServices ui;
        Window w(ui);
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        w.type(QStringLiteral("5"));
        w.cancel->setFocus(Qt::MouseFocusReason);
        QVERIFY(ui.messages.empty());
        w.first->setRangeCheckEnabled(false);
        w.first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.first, Qt::Key_Tab);
        QVERIFY(ui.messages.empty());
        QVERIFY(w.first->validateNow());
        w.first->setRangeCheckEnabled(true);
        QVERIFY(!w.first->validateNow());
        QVERIFY(w.first->hasFocus());
        QCOMPARE(ui.beeps, 1);
    }

    // Unfocused, the box shows the display pattern: 200000 with grouping reads 200,000, and no
    // value gives empty text.
    void showsDisplayPatternUnfocusedAndEditPatternWhileEditing() {
        FakeUiServices ui;
        NumberBox box(ui);
        box.setDisplayPattern(QStringLiteral("###,##0"));
        box.setEditPattern(QStringLiteral("#####0"));
        box.setValue(200000);
        QCOMPARE(box.text(), QStringLiteral("200,000"));
        box.setValue(std::nullopt);
        QCOMPARE(box.text(), QString());
        // Assigned by code, a value outside the limits is kept.
        box.setLimits(10000, 999999);
        box.setValue(5);
        QCOMPARE(box.value(), std::optional<double>(5));
        QVERIFY(box.isOutOfRange());
        QCOMPARE(box.rangeMessage(), QStringLiteral("入力範囲：10,000 ～ 999,999"));

        // Entering by Tab shows the edit pattern without grouping, and a Tab to the button
        // restores the display pattern; both need a shown, active window.
        QWidget window;
        auto* edit = new NumberBox(ui, &window);
        new QVBoxLayout(&window);
        window.layout()->addWidget(edit);
        window.layout()->addWidget(new QPushButton);
        edit->setDisplayPattern(QStringLiteral("###,##0"));
        edit->setEditPattern(QStringLiteral("#####0"));
        edit->setValue(200000);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->text(), QStringLiteral("200000"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->text(), QStringLiteral("200,000"));
    }

    // Typing follows the edit pattern: a keystroke it cannot take beeps, and so does every
    // character typed after it until the entry is corrected. "41234.56" once gave 4123456
    // (the refused point dropped, the digits around it joined), "1.25" silently 1.2.
    void typedValueIsWhatTheBoxShows_data() {
        // Each row types into an empty box. In the first row the pattern has no point, so the '.'
        // of 41234.56 is refused and both digits after it beep too, leaving 41234 after three
        // beeps, shown as 41,234 once focus leaves.
        QTest::addColumn<QString>("editPattern");
        QTest::addColumn<QString>("displayPattern");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        // Two sections split by ';': the first for positive values with a plus sign, the second
        // for negative ones beginning with a space, which is why the negative row shows "
        // -123.000".
        const QString elevation = "+##0.000; -##0.000";
        QTest::newRow("I without decimals") << "######0"
                                            << "#,###,##0"
                                            << "41234.56"
                                            << "41234" << 41234.0 << "41,234" << 3;
        QTest::newRow("F one decimal") << "0.0"
                                       << "0.0"
                                       << "1.25"
                                       << "1.2" << 1.2 << "1.2" << 1;
        // Backspace removes the accepted 2 and ends the refusal, so the 3 after it is taken: 1.3,
        // with the single beep for 5.
        QTest::newRow("corrected by Backspace") << "0.0"
                                                << "0.0"
                                                << "1.25\b3"
                                                << "1.3" << 1.3 << "1.3" << 1;
        // "0.0" allows one integer digit: after 1 the 2 is refused and the point and 3 beep as
        // well, so three beeps leave 1, shown as 1.0.
        QTest::newRow("integer digits") << "0.0"
                                        << "0.0"
                                        << "12.3"
                                        << "1" << 1.0 << "1.0" << 3;
        QTest::newRow("elevation") << "##0.000" << elevation << "1.23456"
                                   << "1.234" << 1.234 << "+1.234" << 2;
        // ##0 allows three integer digits, so the 4 of -1234.5 is refused and the point and 5 beep
        // after it, leaving -123 with three beeps.
        QTest::newRow("negative elevation") << "##0.000" << elevation << "-1234.5"
                                            << "-123" << -123.0 << " -123.000" << 3;
        // An empty edit pattern still refuses letters: a is refused and the four characters after
        // it beep as well, five beeps in all.
        QTest::newRow("letters") << ""
                                 << ""
                                 << "-1a2.x5"
                                 << "-1" << -1.0 << "-1" << 5;
    }
    // The value must match the text both while editing and after Tab reformats it with the display
    // pattern.
    void typedValueIsWhatTheBoxShows() {
        QFETCH(QString, editPattern);
        QFETCH(QString, displayPattern);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        FakeUiServices ui;
        QWidget window;
        auto* box = new NumberBox(ui, &window);
        new QVBoxLayout(&window);
        window.layout()->addWidget(box);
        window.layout()->addWidget(new QPushButton);
        box->setEditPattern(editPattern);
        box->setDisplayPattern(displayPattern);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->value(), std::optional<double>(value));
        QCOMPARE(ui.beeps, beeps);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->text(), shown);
        QCOMPARE(box->value(), std::optional<double>(value));
        // Rows without an edit pattern skip the paste step.
        if (editPattern.isEmpty()) return;
        // A pasted number the pattern cannot take is refused whole, with a beep.
        QGuiApplication::clipboard()->setText(QStringLiteral("0.0001"));
        box->setFocus(Qt::TabFocusReason);
        // 0.0001 has four decimals, more than any non-empty edit pattern here allows, so Ctrl+V
        // leaves the value and adds exactly one beep.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->value(), std::optional<double>(value));
        QCOMPARE(ui.beeps, beeps + 1);
    }

    // A value set by code (read from a file) is shown with all its decimals, so what is seen
    // is what is used; 0.25 in a "0.0" box once showed 0.3.
    void valueSetByCodeIsShownAsHeld() {
        // A value set by code keeps all its decimals whatever the pattern: -1.23456 keeps five
        // decimals after the negative section's leading space, and 180.5 under "##0" is neither
        // shown nor held rounded.
        FakeUiServices ui;
        NumberBox box(ui);
        box.setEditPattern(QStringLiteral("##0.000"));
        box.setDisplayPattern(QStringLiteral("+##0.000; -##0.000"));
        box.setValue(-1.23456);
        QCOMPARE(box.text(), QStringLiteral(" -1.23456"));
        box.setEditPattern(QStringLiteral("0.0"));
        box.setDisplayPattern(QStringLiteral("0.0"));
        box.setValue(0.25);
        QCOMPARE(box.text(), QStringLiteral("0.25"));
        box.setValue(0.5);
        QCOMPARE(box.text(), QStringLiteral("0.5"));
        box.setDisplayPattern(QStringLiteral("##0"));
        box.setValue(180.5);
        QCOMPARE(box.text(), QStringLiteral("180.5"));
        QCOMPARE(box.value(), std::optional<double>(180.5));
    }

    // Accepted: surrounding blanks, a leading + or -, commas for grouping and a point without
    // integer digits; an empty text, a lone sign, a lone point and an exponent give no value.
    void parsesTypedTextLocaleIndependently_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "2.5" << true << 2.5;
        QTest::newRow("blanks and sign") << "  -10.350 " << true << -10.35;
        QTest::newRow("plus") << "+3" << true << 3.0;
        QTest::newRow("grouping") << "1,234,567" << true << 1234567.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("point only") << "." << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
    }
    void parsesTypedTextLocaleIndependently() {
        QFETCH(QString, text);
        QFETCH(bool, hasValue);
        QFETCH(double, value);
        // The parser is a free function, so no widget or window is needed.
        const std::optional<double> parsed = ParseNumberBoxText(text);
        QCOMPARE(parsed.has_value(), hasValue);
        // Rows without a value only check that nothing was parsed.
        if (hasValue) QCOMPARE(*parsed, value);
    }

    // With a limit of 6 bytes each full-width character counts 2, so only three of あいうえ (8 bytes)
    // fit. ab plus あい fills exactly 6, so the typed c is refused; setText trims too, keeping six
    // of seven one-byte katakana.
    void byteLimitCountsDoubleByteCharactersTwice() {
        ByteLimitedLineEdit box;
        box.setByteLimit(6);
        box.insert(QStringLiteral("あいうえ"));
        QCOMPARE(box.text(), QStringLiteral("あいう"));
        box.clear();
        QTest::keyClicks(&box, QStringLiteral("ab"));
        box.insert(QStringLiteral("あい"));
        QCOMPARE(box.text(), QStringLiteral("abあい"));
        QTest::keyClicks(&box, QStringLiteral("c"));
        QCOMPARE(box.text(), QStringLiteral("abあい"));
        // Half-width katakana take one byte each.
        box.setText(QStringLiteral("ｱｲｳｴｵｶｷ"));
        QCOMPARE(box.text(), QStringLiteral("ｱｲｳｴｵｶ"));
    }

    // abcd leaves 2 bytes of room, so only XY of XYZ goes in at the cursor, cd stays after it and
    // the cursor ends after the inserted part, at 4.
    void pasteInTheMiddleKeepsTheTail() {
        ByteLimitedLineEdit box;
        box.setByteLimit(6);
        box.setText(QStringLiteral("abcd"));
        box.setCursorPosition(2);
        box.insert(QStringLiteral("XYZ"));
        QCOMPARE(box.text(), QStringLiteral("abXYcd"));
        QCOMPARE(box.cursorPosition(), 4);
    }

    // The double quote is refused whether typed, inserted or set; with unencodable characters
    // refused, the escaped characters between c and d are dropped while ① is kept.
    void refusesQuotesAndCharactersWithoutCp932Form() {
        ByteLimitedLineEdit box;
        box.setRefusedCharacters(QStringLiteral("\""));
        box.setRefusesUnencodable(true);
        QTest::keyClicks(&box, QStringLiteral("a\"b"));
        QCOMPARE(box.text(), QStringLiteral("ab"));
        box.insert(
            QString::fromUtf8("c\xF0\x9F\x98\x80\xE2\x82\xAC"
                              "d①"));
        QCOMPARE(box.text(), QStringLiteral("abcd①"));
        box.setText(QStringLiteral("\"x\""));
        QCOMPARE(box.text(), QStringLiteral("x"));
    }
};

// Creates the application object the widgets need and runs every private slot.
QTEST_MAIN(NumberBoxTest)
#include "NumberBox_qtest.moc"
