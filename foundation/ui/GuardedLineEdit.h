#pragma once
// A line edit whose validator's refusals are never silent: every change the validator refuses
// (a typed character, a paste, a drop) beeps, and after a refused typed character the box
// takes no further typed characters, each of them beeping too, until the entry is corrected
// by a key that is not a character (Backspace, Delete, an arrow, Home, End, a shortcut), a
// click or a new focus. So the digits on both sides of a refused character are never joined
// into one number: "41234.56" in a box without decimals stays 41234, never 4123456.
//
// Text set by code is never reported, even when the validator would refuse it.

#include <QLineEdit>

class UiServices;

class GuardedLineEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit GuardedLineEdit(UiServices& ui, QWidget* parent = nullptr);

    // True after a refused typed character, until the entry is corrected.
    bool refusingTyping() const { return m_refusing; }

  protected:
    bool event(QEvent* event) override;
    UiServices& ui() const { return m_ui; }

  private:
    void onRejected();

    UiServices& m_ui;
    int m_userEvents = 0;       // depth of user input events being handled
    bool m_typingChar = false;  // the event being handled types a character
    bool m_refusing = false;
};
