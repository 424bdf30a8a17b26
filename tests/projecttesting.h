#pragma once

// Helpers shared by the project tests: editing a row as a window would (locate, edit,
// set, post) and comparing whole projects.

#include "model.h"
#include "tablestore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>

#include <map>

// Edits the row with the given key through the store, so that the table's hooks run.
template <typename Setter> bool EditRow(TableStore& store, int key, Setter set) {
    if (!store.Locate(key)) {
        return false;
    }
    store.Edit();
    set(store);
    return store.Post();
}

// The stored text of a field of the row with the given key, whatever the view shows.
inline QByteArray FieldOf(const TableStore& store, int key, int field) {
    QByteArray result;
    bool found = false;
    const int keyField = store.Schema().keyField;
    store.ForEachRowInOrder([&](const Row& row) {
        if (!found && !row[size_t(keyField)].isNull && row[size_t(keyField)].number == key) {
            found = true;
            const Cell& c = row[size_t(field)];
            switch (store.Schema().fields[size_t(field)].type) {
            case FieldType::Integer:
                result = c.isNull ? QByteArray() : QByteArray::number(c.number);
                break;
            case FieldType::Text:
                result = c.text;
                break;
            case FieldType::Time:
                result = c.isNull ? QByteArray() : QByteArray::number(c.number);
                break;
            }
        }
    });
    return result;
}

// Rows of a table by key; each row as its cells.
inline std::map<int, Row> RowsByKey(const TableStore& store) {
    std::map<int, Row> rows;
    const int keyField = store.Schema().keyField;
    store.ForEachRowInOrder(
        [&](const Row& row) { rows.emplace(row[size_t(keyField)].number, row); });
    return rows;
}

// Keys of the rows of the current view, in view order.
inline QList<int> ViewKeys(const TableStore& store) {
    QList<int> keys;
    for (int i = 0; i < store.RowCount(); ++i) {
        keys << store.IntegerAt(i, store.Schema().keyField).value_or(-1);
    }
    return keys;
}

// Everything a project file keeps, for comparing two projects.
inline void CompareProjects(const Project& a, const Project& b, bool withViewState = true) {
    QCOMPARE(a.globals.TAR, b.globals.TAR);
    QCOMPARE(a.globals.TP, b.globals.TP);
    QCOMPARE(a.globals.TS, b.globals.TS);
    QCOMPARE(a.globals.TSA, b.globals.TSA);
    QCOMPARE(a.globals.passwordLevel1, b.globals.passwordLevel1);
    QCOMPARE(a.globals.passwordLevel2, b.globals.passwordLevel2);
    QCOMPARE(a.globals.passwordLevel3, b.globals.passwordLevel3);
    QCOMPARE(a.globals.staffPresent, b.globals.staffPresent);
    QCOMPARE(a.globals.autoChange, b.globals.autoChange);
    QCOMPARE(a.globals.autoChangeTime, b.globals.autoChangeTime);
    if (withViewState) {
        QVERIFY(a.view == b.view);
    }
    for (TableId table : kAllTables) {
        const auto rowsA = RowsByKey(a.Table(table));
        const auto rowsB = RowsByKey(b.Table(table));
        QCOMPARE(rowsA.size(), rowsB.size());
        for (const auto& [key, row] : rowsA) {
            const auto it = rowsB.find(key);
            QVERIFY2(it != rowsB.end(), qPrintable(QStringLiteral("row %1 missing").arg(key)));
            for (size_t f = 0; f < row.size(); ++f) {
                QVERIFY2(
                    row[f] == it->second[f],
                    qPrintable(
                        QStringLiteral("%1 row %2 field %3: %4 / %5")
                            .arg(QString::fromLatin1(a.Table(table).Schema().name))
                            .arg(key)
                            .arg(QString::fromLatin1(a.Table(table).Schema().fields[f].name))
                            .arg(QString::fromLatin1(row[f].text.isNull()
                                                         ? QByteArray::number(row[f].number)
                                                         : row[f].text.toHex()))
                            .arg(QString::fromLatin1(it->second[f].text.isNull()
                                                         ? QByteArray::number(it->second[f].number)
                                                         : it->second[f].text.toHex()))));
            }
        }
    }
}

// The computer's clock as the test moves it: SystemNow() reads `now` while it lives.
struct TestClock {
    QDateTime now;
    ScopedSystemClock scope{[this] { return now; }};

    explicit TestClock(const QDateTime& start) : now(start) {}
    void Advance(qint64 msecs) { now = now.addMSecs(msecs); }
};
