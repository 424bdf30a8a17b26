#pragma once

// Typing in GUI tests, one key at a time as the keyboard would deliver it: Qt Test's
// keyClicks cannot send letters outside Latin-1, so those go as one event each.

#include <QApplication>
#include <QTest>
#include <QWidget>

// Each key goes to `widget`, or, without one, to whatever has the focus at that key (the
// first key typed into a grid opens its editor, which takes the rest).
inline void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QWidget* target = widget ? widget : QApplication::focusWidget();
        QVERIFY(target);
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        }
    }
}

inline void Type(const QString& text) {
    Type(nullptr, text);
}
