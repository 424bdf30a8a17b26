#include "limitpicker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionSpinBox>

namespace {

QString TwoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

LimitPicker::LimitPicker(QWidget* parent) : QAbstractSpinBox(parent) {
    setAlignment(Qt::AlignCenter);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit()->setAcceptDrops(false);
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, &LimitPicker::CursorMoved);
    UpdateText();
}

void LimitPicker::SetValue(const QTime& value) {
    const QTime time = value.isValid() ? value : QTime(0, 0, 0);
    pendingDigit_ = -1;
    minutes_ = time.minute();
    seconds_ = time.second();
    UpdateText();
}

void LimitPicker::SetCurrentSection(Section section) {
    if (section != section_) {
        CommitTyping();
        section_ = section;
    }
    UpdateText();
}

void LimitPicker::stepBy(int steps) {
    CommitTyping();
    int& value = SectionValue(section_);
    value = ((value + steps) % 60 + 60) % 60;
    UpdateText();
    Announce();
}

QSize LimitPicker::sizeHint() const {
    ensurePolished();
    const QFontMetrics fm(font());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(fm.horizontalAdvance(QStringLiteral("00:00")) + 6,
                        lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QValidator::State LimitPicker::validate(QString& input, int&) const {
    // Only what the picker itself shows: text comes in through the keys handled below.
    return input == text_ ? QValidator::Acceptable : QValidator::Invalid;
}

void LimitPicker::fixup(QString& input) const {
    input = text_;
}

void LimitPicker::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(event->modifiers() & Qt::ControlModifier)) {
        TypeDigit(key - Qt::Key_0);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Home:
        typingStartsLeft_ = false;
        SetCurrentSection(Minutes);
        return;
    case Qt::Key_Right:
    case Qt::Key_End:
    case Qt::Key_Colon:
        // Chosen from the keyboard: what is typed next goes where the user moved.
        typingStartsLeft_ = false;
        SetCurrentSection(Seconds);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        CommitTyping();
        QAbstractSpinBox::keyPressEvent(event);
        return;
    default:
        // Nothing else edits the text; let shortcuts and the parent see the key.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            event->ignore();
        }
        return;
    }
}

void LimitPicker::focusInEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusInEvent(event);
    typingStartsLeft_ = true;
    UpdateText();
}

void LimitPicker::focusOutEvent(QFocusEvent* event) {
    CommitTyping();
    QAbstractSpinBox::focusOutEvent(event);
    UpdateText();
}

void LimitPicker::TypeDigit(int digit) {
    if (typingStartsLeft_) {
        typingStartsLeft_ = false;
        SetCurrentSection(Minutes);
    }
    int& value = SectionValue(section_);
    if (pendingDigit_ < 0) {
        value = digit;
        if (digit <= 5) {
            pendingDigit_ = digit; // a second digit may follow
            UpdateText();
            return;
        }
    } else {
        value = pendingDigit_ * 10 + digit;
        pendingDigit_ = -1;
    }
    // The section is complete: the cursor moves on to the seconds; after the seconds the
    // next digit begins a new value.
    if (section_ == Seconds) {
        typingStartsLeft_ = true;
    }
    section_ = Seconds;
    UpdateText();
    Announce();
}

void LimitPicker::CommitTyping() {
    if (pendingDigit_ < 0) {
        return;
    }
    pendingDigit_ = -1;
    UpdateText();
    Announce();
}

void LimitPicker::Announce() {
    emit ValueEdited(Value());
}

void LimitPicker::UpdateText() {
    text_ = TwoDigits(minutes_) + QLatin1Char(':') + TwoDigits(seconds_);
    updating_ = true;
    if (lineEdit()->text() != text_) {
        lineEdit()->setText(text_);
    }
    // While the picker has the focus its current section stands highlighted, as the user
    // types into it.
    if (hasFocus()) {
        lineEdit()->setSelection(section_ == Minutes ? 0 : 3, 2);
    } else {
        lineEdit()->deselect();
    }
    updating_ = false;
}

void LimitPicker::CursorMoved(int, int newPos) {
    if (updating_) {
        return;
    }
    // A click picks the section the arrows step; typing still starts at the minutes.
    typingStartsLeft_ = true;
    const Section clicked = newPos <= 2 ? Minutes : Seconds;
    if (clicked != section_ || pendingDigit_ >= 0) {
        CommitTyping();
        section_ = clicked;
    }
    // A click keeps the section highlighted, so the arrows act where the user points.
    QMetaObject::invokeMethod(this, &LimitPicker::UpdateText, Qt::QueuedConnection);
}
