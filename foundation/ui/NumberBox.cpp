#include "foundation/ui/NumberBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/NumberFormat.h"
#include "foundation/Numeric.h"
#include "foundation/ui/UiServices.h"

namespace {

// Accepts every text that can grow into a number: blanks, an optional leading sign, digits,
// grouping commas and at most one "."; with places set, no more integer digits or decimals
// than the edit pattern has (so a typed value is exactly what the box shows).
class NumberTextValidator final : public QValidator {
  public:
    using QValidator::QValidator;

    void setPlaces(NumberBoxPlaces places) { m_places = places; }

    State validate(QString& input, int&) const override {
        const QString t = input.trimmed();
        bool point = false;
        bool digit = false;
        int integers = 0;
        int decimals = 0;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (c >= u'0' && c <= u'9') {
                digit = true;
                ++(point ? decimals : integers);
            } else if (c == u'.' && !point) {
                point = true;
            } else if (c == u',' && !point) {
            } else if ((c == u'-' || c == u'+') && i == 0) {
            } else {
                return Invalid;
            }
        }
        if (m_places.integers >= 0 && integers > m_places.integers) return Invalid;
        if (m_places.decimals >= 0 &&
            (decimals > m_places.decimals || (point && m_places.decimals == 0))) {
            return Invalid;
        }
        return digit || t.isEmpty() ? Acceptable : Intermediate;
    }

  private:
    NumberBoxPlaces m_places;
};

// Integer digits of the larger limit's magnitude; -1 when a limit is not a whole-number range
// a box can hold (the default limits).
int LimitDigits(double minimum, double maximum) {
    const double widest = std::max(std::fabs(minimum), std::fabs(maximum));
    if (!std::isfinite(widest) || widest >= 1e15) return -1;
    int digits = 1;
    for (double rest = std::floor(widest); rest >= 10; rest = std::floor(rest / 10)) ++digits;
    return digits;
}

QString format(double value, const QString& pattern) {
    return QString::fromStdString(FormatNumber(value, pattern.toStdString()));
}

// Decimals of a value's general-number form: 0.25 gives 2, 1E-05 gives 5, 2.5E-07 gives 8.
int heldDecimals(double value) {
    const std::string g = FormatGeneralNumber(value);
    const std::size_t e = g.find('E');
    const std::string mantissa = g.substr(0, e);
    const std::size_t point = mantissa.find('.');
    int decimals = point == std::string::npos ? 0 : int(mantissa.size() - point - 1);
    if (e != std::string::npos) decimals -= std::atoi(g.c_str() + e + 1);
    return std::max(0, decimals);
}

// A pattern whose every section shows at least `decimals` decimals: zeros are added after
// the section's last digit placeholder ("0.0" and 3 give "0.000", "##0" and 2 "##0.00").
QString widenedPattern(const QString& pattern, int decimals) {
    if (pattern.isEmpty() || pattern.compare(u"General Number", Qt::CaseInsensitive) == 0)
        return pattern;
    QString out;
    qsizetype start = 0;
    while (start <= pattern.size()) {
        qsizetype end = start;
        bool point = false;
        int have = 0;
        qsizetype lastDigit = -1;
        for (; end < pattern.size() && pattern.at(end) != u';'; ++end) {
            const QChar c = pattern.at(end);
            if (c == u'\\') {
                ++end;
            } else if (c == u'.') {
                point = true;
            } else if (c == u'#' || c == u'0') {
                lastDigit = end;
                if (point) ++have;
            }
        }
        QString section = pattern.mid(start, end - start);
        if (lastDigit >= 0 && have < decimals) {
            const QString zeros(decimals - have, u'0');
            section.insert(lastDigit - start + 1, point ? zeros : u'.' + zeros);
        }
        out += section;
        if (end >= pattern.size()) break;
        out += u';';
        start = end + 1;
    }
    return out;
}

// The digits a shown text has before and after its ".".
NumberBoxPlaces textPlaces(const QString& text) {
    NumberBoxPlaces places{0, 0};
    bool point = false;
    for (const QChar c : text) {
        if (c == u'.') point = true;
        if (c.isDigit()) ++(point ? places.decimals : places.integers);
    }
    return places;
}

}  // namespace

NumberBoxPlaces EditPatternPlaces(const QString& pattern) {
    NumberBoxPlaces places;
    if (pattern.isEmpty()) return places;
    const QString positive = pattern.section(u';', 0, 0);
    const qsizetype point = positive.indexOf(u'.');
    places.integers = 0;
    places.decimals = 0;
    for (qsizetype i = 0; i < positive.size(); ++i) {
        if (positive.at(i) != u'#' && positive.at(i) != u'0') continue;
        ++(point >= 0 && i > point ? places.decimals : places.integers);
    }
    return places;
}

std::optional<double> ParseNumberBoxText(const QString& text) {
    QString t = text.trimmed();
    t.remove(u',');
    if (t.isEmpty()) return std::nullopt;
    // ParseDouble takes an exponent too; a box never offers one.
    if (t.contains(u'e', Qt::CaseInsensitive)) return std::nullopt;
    return ParseDouble(t.toStdString());
}

NumberBox::NumberBox(UiServices& ui, QWidget* parent)
    : GuardedLineEdit(ui, parent), m_validator(new NumberTextValidator(this)) {
    setValidator(m_validator);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &NumberBox::onTextEdited);
}

void NumberBox::setValue(std::optional<double> value) {
    m_leaveRefused = false;
    if (value && !std::isfinite(*value)) value.reset();
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed) emit valueChanged();
}

void NumberBox::setLimits(double minimum, double maximum) {
    m_min = minimum;
    m_max = maximum;
    applyTypingPlaces();
}

void NumberBox::applyTypingPlaces() {
    // One integer digit beyond the limits' own can be typed, so that a value just outside
    // them (100 in a 0..99 box) reaches the range check instead of losing a digit.
    NumberBoxPlaces places = EditPatternPlaces(m_editPattern);
    const int limitDigits = LimitDigits(m_min, m_max);
    if (places.integers >= 0 && limitDigits >= 0)
        places.integers = std::max(places.integers, limitDigits + 1);
    // A value shown with more places than that stays editable as shown.
    if (places.integers >= 0) places.integers = std::max(places.integers, m_shownPlaces.integers);
    if (places.decimals >= 0) places.decimals = std::max(places.decimals, m_shownPlaces.decimals);
    static_cast<NumberTextValidator*>(m_validator)->setPlaces(places);
}

void NumberBox::setDisplayPattern(const QString& pattern) {
    m_displayPattern = pattern;
    showValue();
}

void NumberBox::setEditPattern(const QString& pattern) {
    m_editPattern = pattern;
    applyTypingPlaces();
    showValue();
}

bool NumberBox::isOutOfRange() const {
    return m_value && (*m_value < m_min || *m_value > m_max);
}

QString NumberBox::rangeMessage() const {
    return QStringLiteral("入力範囲：") + format(m_min, m_displayPattern) + QStringLiteral(" ～ ") +
           format(m_max, m_displayPattern);
}

bool NumberBox::validateNow() {
    if (!m_rangeCheck || !isOutOfRange()) return true;
    if (m_leaveRefused) {
        // The click that left the box has already been answered by the leave check.
        m_leaveRefused = false;
        setFocus(Qt::OtherFocusReason);
        return false;
    }
    report();
    return false;
}

void NumberBox::report() {
    if (m_reporting) return;
    m_reporting = true;
    ui().beep();
    ui().message(window(), rangeMessage(), m_caption, UiServices::Buttons::Ok,
                 UiServices::Icon::Information);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    m_reporting = false;
}

void NumberBox::focusInEvent(QFocusEvent* event) {
    GuardedLineEdit::focusInEvent(event);
    // Typed text stays as typed when the focus comes back (after a refused leave or a window
    // switch); only the display form is replaced by the edit form.
    if (m_showingDisplay) showValue();
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void NumberBox::focusOutEvent(QFocusEvent* event) {
    GuardedLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // A window switch or a popup (the range message itself) is no leave.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    // Only a leave by the user checks; a move by code does not.
    const bool userLeave = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
    const QWidget* target = QApplication::focusWidget();
    const bool targetValidates = target == nullptr ||
                                 target->property("causesValidation").toBool() ||
                                 !target->property("causesValidation").isValid();
    m_leaveRefused = false;
    if (userLeave && targetValidates && !validateNow()) {
        // A click on a button goes on to press it after this refusal; if that is OK, its
        // check must not report the same value a second time.
        m_leaveRefused =
            reason == Qt::MouseFocusReason && qobject_cast<const QAbstractButton*>(target);
        return;
    }
    if (!hasFocus()) showValue();
}

void NumberBox::showValue() {
    m_showingDisplay = !hasFocus();
    QString text;
    if (m_value) {
        const QString& pattern = m_showingDisplay ? m_displayPattern : m_editPattern;
        text = format(*m_value, widenedPattern(pattern, heldDecimals(*m_value)));
    }
    m_shownPlaces = textPlaces(text);
    applyTypingPlaces();
    setText(text);
}

void NumberBox::keyPressEvent(QKeyEvent* event) {
    m_leaveRefused = false;
    GuardedLineEdit::keyPressEvent(event);
}

void NumberBox::onTextEdited(const QString& text) {
    const std::optional<double> value = ParseNumberBoxText(text);
    if (value == m_value) return;
    m_value = value;
    emit valueChanged();
}
