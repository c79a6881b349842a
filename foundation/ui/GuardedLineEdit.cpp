/*
 * A QLineEdit that beeps through UiServices when the user's input is rejected. After a rejected
 * typed character, it swallows further character keys with a beep until a non-character key, a
 * focus-in or a mouse press ends the refusal. event() marks user input with a depth counter and a
 * typing flag. That lets onRejected, connected to inputRejected, ignore rejections of text set by
 * code.
 */
#include "foundation/ui/GuardedLineEdit.h"

#include <QKeyEvent>

#include "foundation/ui/UiServices.h"

namespace {

// A key that types a character (not a shortcut and not an editing or moving key).
bool typesCharacter(const QKeyEvent* key) {
    // Ctrl, Alt and Meta combinations count as shortcuts; Shift does not, so capital letters count
    // as typing.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// Events by which the user changes the text.
bool isUserInput(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::InputMethod || type == QEvent::Drop ||
           type == QEvent::ContextMenu || type == QEvent::MouseButtonPress ||
           type == QEvent::MouseButtonRelease;
}

}  // namespace

GuardedLineEdit::GuardedLineEdit(UiServices& ui, QWidget* parent) : QLineEdit(parent), m_ui(ui) {
    connect(this, &QLineEdit::inputRejected, this, &GuardedLineEdit::onRejected);
}

bool GuardedLineEdit::event(QEvent* event) {
    const QEvent::Type type = event->type();
    bool typing = false;
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        typing = typesCharacter(key);
        if (typing && m_refusing) {
            m_ui.beep();
            event->accept();
            return true;
        }
        // A lone modifier keeps the refusal, so pressing Shift before the next letter still beeps;
        // arrows, Backspace and the like end it.
        if (!typing && !isModifierKey(key->key())) m_refusing = false;
    } else if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress) {
        m_refusing = false;
    }
    if (!isUserInput(type)) return QLineEdit::event(event);
    // The flag is saved and restored, and the counter is used instead of a bool, so a nested user
    // event cannot leave the outer event's state wrong.
    const bool outerTyping = m_typingChar;
    m_typingChar = typing;
    ++m_userEvents;
    const bool handled = QLineEdit::event(event);
    --m_userEvents;
    m_typingChar = outerTyping;
    return handled;
}

void GuardedLineEdit::onRejected() {
    if (m_userEvents == 0) return;  // text set by code
    m_ui.beep();
    // Only a rejected typed character starts refusing; rejected pastes, drops or mouse input beep
    // once without blocking later keys.
    if (m_typingChar) m_refusing = true;
}
