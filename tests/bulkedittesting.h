#pragma once

// Helpers of the bulk edit tests: the modal dialogs and their combo boxes.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "modaltesting.h"

#include <functional>

// Runs `open`, which shows a modal dialog (perhaps through a popup menu), and drives the
// dialog with `drive` once it is up (ModalTesting::WhenModal). Fails when no dialog came or
// `drive` left it open; either way it is closed, so a failing check cannot hang the test.
inline void WithModalDialog(const std::function<void()>& open,
                            const std::function<void(QDialog*)>& drive) {
    ModalTesting::WhenModal<QDialog>(drive);
    open();
    ModalTesting::Finish();
}

// Chooses the first item of the popup menu that `open` shows, with the keyboard.
inline void ChooseFirstMenuItem(const std::function<void()>& open) {
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || shown) {
            return;
        }
        shown = true;
        poll.stop();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    poll.start();
    open();
    QVERIFY(shown);
}

inline void ClickButton(QWidget* parent, const QString& objectName) {
    auto* button = parent->findChild<QPushButton*>(objectName);
    QVERIFY2(button, qPrintable(objectName));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses an entry of a list-only combo box with the keyboard, as a user would: Home,
// then Down until the entry is current.
inline void ChooseWithKeys(QComboBox* combo, const QString& text) {
    const int target = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(target >= 0, qPrintable(text));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < target; ++i) {
        QTest::keyClick(combo, Qt::Key_Down);
    }
    QCOMPARE(combo->currentText(), text);
}

// The text a combo box shows: its placeholder while a list-only box has no entry chosen.
inline QString ShownText(const QComboBox* combo) {
    return !combo->isEditable() && combo->currentIndex() < 0 ? combo->placeholderText()
                                                             : combo->currentText();
}
