#pragma once

// Helpers for the table window tests: running transfers from the shared fake SessionUi,
// and driving a window's grid with the mouse and the keyboard as a user would.

#include "fakeui.h"
#include "seriallink.h"
#include "session.h"
#include "tablegrid.h"
#include "tablemodel.h"
#include "tablestore.h"
#include "tablewindow.h"
#include "transferengine.h"
#include "typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

// Lets a FakeUi run its transfers as the transfer window would, against a serial port
// (the simulator's terminal).
inline void RunTransfersOn(FakeUi& ui, Session& session, const QString& port) {
    ui.runTransfer = [&session, port] {
        session.options.Port = port;
        SerialLink link;
        RunTransferToEnd(session, link);
    };
}

inline void ShowAndActivate(QWidget& w, int width = 760, int height = 420) {
    w.resize(width, height);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

inline TableGrid* GridOf(const TableWindow& w) {
    return static_cast<TableGrid*>(w.Grid());
}

inline QModelIndex CellOf(const TableWindow& w, int key, int column) {
    return w.Model()->index(w.Model()->RowOfKey(key), column);
}

inline void ClickCell(TableWindow& w, const QModelIndex& index,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QVERIFY(index.isValid());
    w.Grid()->scrollTo(index);
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, modifiers,
                      w.Grid()->visualRect(index).center());
}

inline void ClickTitle(TableWindow& w, int column) {
    QHeaderView* header = w.Grid()->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(x, header->height() / 2));
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

// Types a text into a cell of the grid and stores it with Return, as a user would.
inline void TypeIntoCell(TableWindow& w, int key, int column, const QString& text) {
    w.Grid()->setFocus();
    ClickCell(w, CellOf(w, key, column));
    Type(text);
    Press(Qt::Key_Return);
}

// Presses the keys of a standard shortcut (undo, redo) in the focused control.
inline void Press(QKeySequence::StandardKey standard) {
    const QKeySequence sequence(standard);
    Press(sequence[0].key(), sequence[0].keyboardModifiers());
}

// Keys of the rows of the view in order, as the grid shows them.
inline QList<int> GridKeys(const TableWindow& w) {
    QList<int> keys;
    for (int r = 0; r < w.Model()->rowCount(); ++r) {
        keys << w.Model()->KeyAt(r);
    }
    return keys;
}

inline QList<int> SelectedKeysOf(const TableWindow& w) {
    const std::vector<int> keys = w.SelectedKeys();
    return QList<int>(keys.begin(), keys.end());
}
