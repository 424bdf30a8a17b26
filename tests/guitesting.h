#pragma once

// Helpers of the window tests: driving the real grid and the modal dialogs.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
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

// Clicks a cell of a grid; with Ctrl held, adds its row to the selection.
inline void ClickCell(QAbstractItemView* grid, int row, int column,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    const QRect rect = grid->visualRect(index);
    QVERIFY2(rect.isValid(), qPrintable(QStringLiteral("cell %1,%2").arg(row).arg(column)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, rect.center());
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

// The rows of a grid's selection, ascending.
inline QList<int> SelectedRows(QAbstractItemView* grid) {
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}
