/*
 * Keeps the password in value_, a byte array of fixed length with a blank at each position not
 * typed, and rebuilds the line edit's text from it after every change through Show, with digits
 * turned into '*' while masked. Keys and pastes never edit QLineEdit's text directly: Overwrite
 * and Blank change value_, redraw, clear the not-read mark and emit ValueEdited, while SetValue
 * and SetMasked only redraw. Input methods are switched off and their events swallowed, so
 * characters come in only through keyPressEvent.
 */
#include "passwordedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

// value_ starts as length blanks, so Length() is the constructor's length from here on: 4 gives "
// ".
PasswordEdit::PasswordEdit(int length, QWidget* parent) : QLineEdit(parent), value_(length, ' ') {
    setMaxLength(length);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    Show(0);
}

void PasswordEdit::SetValue(QByteArrayView value) {
    const int length = Length();
    QByteArray shown(length, ' ');
    // At most Length() characters are copied and each non-digit becomes a blank; a shorter value
    // leaves the rest blank, so "12a" into a length of 4 gives "12  ".
    for (int i = 0; i < length && i < value.size(); ++i) {
        const char c = value[i];
        shown[i] = c >= '0' && c <= '9' ? c : ' ';
    }
    value_ = shown;
    Show(qMin(cursorPosition(), length));
}

void PasswordEdit::SetNotReadMark(bool on, const QString& hint) {
    if (on == notRead_) {
        return;
    }
    notRead_ = on;
    // A tinted field and its hint: the value is the project's, not the panel's.
    if (on) {
        // The palette before tinting is kept so that clearing the mark restores it; the early
        // return above stops a second "on" from saving the tinted palette as the plain one.
        plainPalette_ = palette();
        QPalette tinted = plainPalette_;
        tinted.setColor(QPalette::Base, QColor(255, 236, 160));
        setPalette(tinted);
    } else {
        setPalette(plainPalette_);
    }
    setToolTip(on ? hint : QString());
    setAccessibleDescription(on ? hint : QString());
}

void PasswordEdit::SetMasked(bool masked) {
    masked_ = masked;
    Show(cursorPosition());
}

QSize PasswordEdit::sizeHint() const {
    const QSize base = QLineEdit::sizeHint();
    const QFontMetrics fm(font());
    // The width is Length() zeros plus the margins and 10 pixels, whatever is shown; the height is
    // QLineEdit's.
    const int text = fm.horizontalAdvance(QString(Length(), QLatin1Char('0')));
    QMargins margins = textMargins() + contentsMargins();
    return QSize(text + margins.left() + margins.right() + 10, base.height());
}

void PasswordEdit::keyPressEvent(QKeyEvent* event) {
    // Paste goes through Overwrite, so only digits are taken and they overwrite instead of
    // inserting.
    if (event->matches(QKeySequence::Paste)) {
        Overwrite(QGuiApplication::clipboard()->text());
        return;
    }
    // QLineEdit's own Cut, Undo and Redo would change the text without value_, so they are
    // dropped; Copy is dropped only while masked.
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo) || (masked_ && event->matches(QKeySequence::Copy))) {
        return;
    }
    switch (event->key()) {
    // Blank(from) leaves the cursor at the start of what it blanked, so repeated Backspace walks
    // left.
    case Qt::Key_Backspace:
        if (hasSelectedText()) {
            Blank(selectionStart(), selectionLength());
        } else if (cursorPosition() > 0) {
            Blank(cursorPosition() - 1, 1);
        }
        return;
    case Qt::Key_Delete:
        if (hasSelectedText()) {
            Blank(selectionStart(), selectionLength());
        } else if (cursorPosition() < Length()) {
            // Forward erase: the cursor moves on, so Delete clears position after position.
            const int at = cursorPosition();
            Blank(at, 1);
            setCursorPosition(at + 1);
        }
        return;
    default:
        break;
    }
    // Printable text without Ctrl or Alt goes to Overwrite, which drops anything but digits: a
    // typed letter changes nothing.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Overwrite(text);
        return;
    }
    // Cursor movement, selection, Tab, Enter and shortcuts.
    QLineEdit::keyPressEvent(event);
}

void PasswordEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Accepting without handling discards any composed text.
    event->accept();
}

void PasswordEdit::Overwrite(const QString& typed) {
    int at = cursorPosition();
    // A selection moves the writing to its start and is blanked first.
    if (hasSelectedText()) {
        at = selectionStart();
        const int count = selectionLength();
        for (int i = at; i < at + count && i < Length(); ++i) {
            value_[i] = ' ';
        }
    }
    bool any = false;
    // Each digit is written at the cursor and moves it on; other characters are skipped without
    // moving, and writing stops at the end: "123" typed at position 3 of 4 writes only the '1'.
    for (QChar c : typed) {
        if (at >= Length()) {
            break;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            value_[at++] = char(c.unicode());
            any = true;
        }
    }
    // hasSelectedText still sees the old selection here, since Show has not run; a selection
    // blanked by a non-digit is still shown and announced.
    if (!any && !hasSelectedText()) {
        return; // only digits are taken
    }
    Show(at);
    SetNotReadMark(false, {});
    emit ValueEdited(value_);
}

void PasswordEdit::Blank(int from, int count) {
    for (int i = from; i < from + count && i < Length(); ++i) {
        value_[i] = ' ';
    }
    Show(from);
    SetNotReadMark(false, {});
    emit ValueEdited(value_);
}

void PasswordEdit::Show(int cursor) {
    // value_ holds only digits and blanks, so Latin-1 is enough; masking leaves the blanks
    // visible.
    QString shown = QString::fromLatin1(value_);
    if (masked_) {
        for (QChar& c : shown) {
            if (c != QLatin1Char(' ')) {
                c = QLatin1Char('*');
            }
        }
    }
    setText(shown);
    // qBound keeps the cursor within 0 to Length().
    setCursorPosition(qBound(0, cursor, Length()));
}
