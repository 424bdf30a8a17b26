#pragma once

// Helpers of the bulk edit tests: the modal dialogs and their combo boxes.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs `drive` on the modal dialog that `open` shows, once it is up; the dialog must be
// closed by `drive` (or by the fallback after it, which rejects it so a failing check
// cannot hang the test).
inline void WithModalDialog(const std::function<void()>& open,
                            const std::function<void(QDialog*)>& drive) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        ran = true;
        drive(dialog);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    open();
    QVERIFY(ran);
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
