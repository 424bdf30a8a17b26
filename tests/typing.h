#pragma once

// Typing in GUI tests, one key at a time as the keyboard would deliver it: Qt Test's
// keyClicks cannot send letters outside Latin-1, so those go as one event each.

#include <QApplication>
#include <QTest>
#include <QWidget>

// Each key goes to `widget`, or, without one, to whatever has the focus at that key (the
// first key typed into a grid opens its editor, which takes the rest).
// A character outside the Basic Multilingual Plane ("🔥") goes as one key, as a keyboard
// or an input method delivers it.
inline void Type(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QWidget* target = widget ? widget : QApplication::focusWidget();
        QVERIFY(target);
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, char(c.unicode()));
        } else if (c.isHighSurrogate() && i + 1 < text.size()) {
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text.mid(i, 2),
                                Qt::NoModifier);
            ++i;
        } else {
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        }
    }
}

inline void Type(const QString& text) {
    Type(nullptr, text);
}

// Plays a little key script on a control: "R" Right, "L" Left, "U" Up, "D" Down,
// "P"/"N" PageUp/PageDown, "H" Home, "B" Backspace, "X" Delete, "T" Tab, "a" and other
// characters as typed text.
inline void PlayKeys(QWidget* control, const QString& script) {
    for (QChar c : script) {
        switch (c.unicode()) {
        case 'R':
            QTest::keyClick(control, Qt::Key_Right);
            break;
        case 'L':
            QTest::keyClick(control, Qt::Key_Left);
            break;
        case 'U':
            QTest::keyClick(control, Qt::Key_Up);
            break;
        case 'D':
            QTest::keyClick(control, Qt::Key_Down);
            break;
        case 'P':
            QTest::keyClick(control, Qt::Key_PageUp);
            break;
        case 'N':
            QTest::keyClick(control, Qt::Key_PageDown);
            break;
        case 'H':
            QTest::keyClick(control, Qt::Key_Home);
            break;
        case 'B':
            QTest::keyClick(control, Qt::Key_Backspace);
            break;
        case 'X':
            QTest::keyClick(control, Qt::Key_Delete);
            break;
        case 'T':
            QTest::keyClick(control, Qt::Key_Tab);
            break;
        default:
            QTest::keyClicks(control, QString(c));
            break;
        }
    }
}
