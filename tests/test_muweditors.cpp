#include "delaytext.h"
#include "tables.h"
#include "tdedit.h"
#include "timetext.h"
#include "typedpicklist.h"

#include <QLineEdit>
#include <QTest>

// The executive devices' own cell editors, typed into as a user would.
class TestMuwEditors : public QObject {
    Q_OBJECT

  private slots:
    void delayTyped_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("4, 5, 3") << 0 << "453"
                                 << "39:30";
        QTest::newRow("1, 2, 7") << TimeText::Msecs(0, 5, 0) << "127"
                                 << "12:50";
        QTest::newRow("blank first digit") << TimeText::Msecs(0, 33, 40) << " 52"
                                           << "05:20";
        QTest::newRow("letters refused") << 0 << "a1b2c3"
                                         << "12:30";
        QTest::newRow("one digit") << TimeText::Msecs(0, 7, 30) << "2"
                                   << "20:00";
    }
    // The editor starts with the stored value selected, so typing starts afresh; the
    // mask keeps ":" and the final "0" in place.
    void delayTyped() {
        QFETCH(int, start);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TdEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.SetTime(start);
        QCOMPARE(edit.displayText(), DelayText::Format(start).left(4) + "0");
        QTest::keyClicks(&edit, keys);
        QCOMPARE(DelayText::Format(edit.Time()), shown);
    }

    void pickListTyped_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("code"); // -1: no value
        const int el = MUW::el_zal_2;
        QTest::newRow("display text") << el << "0"
                                      << "STR: 05" << 204;
        QTest::newRow("code") << el << "204"
                              << "1017" << 1017;
        QTest::newRow("none") << el << "1017"
                              << "---" << 0;
        QTest::newRow("wrong text") << el << "1017"
                                    << "STR: 77" << -1;
        QTest::newRow("contacts by text") << int(MUW::styki) << "0"
                                          << "NC" << 1;
        QTest::newRow("contacts, wrong code") << int(MUW::styki) << "0"
                                              << "3" << -1;
    }
    void pickListTyped() {
        QFETCH(int, field);
        QFETCH(QString, stored);
        QFETCH(QString, keys);
        QFETCH(int, code);
        TypedPickList list(TableId::MUW, field);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.SetStored(stored);
        QCOMPARE(list.Code().value_or(-1), stored.toInt());
        QTest::keyClicks(list.lineEdit(), keys);
        // Inline completion may offer more than was typed: keep what was typed.
        list.lineEdit()->del();
        QCOMPARE(list.currentText(), keys);
        QCOMPARE(list.Code().value_or(-1), code);
        // A typed text never becomes an entry of the list.
        QTest::keyClick(list.lineEdit(), Qt::Key_Return);
        QCOMPARE(list.count(), field == MUW::styki ? 2 : 551);
    }

    void pickListShowsStored() {
        TypedPickList list(TableId::MUW, MUW::el_zal_1);
        list.SetStored("249");
        QCOMPARE(list.currentText(), QStringLiteral("STR: 50"));
        QCOMPARE(list.currentIndex(), 50);
        list.SetStored("1499");
        QCOMPARE(list.currentText(), QStringLiteral("ADR: 499"));
        // A damaged value is shown as it is stored and is no value of the list.
        list.SetStored("77");
        QCOMPARE(list.currentText(), QStringLiteral("77"));
        QVERIFY(!list.Code());
    }
};

QTEST_MAIN(TestMuwEditors)
#include "test_muweditors.moc"
