/*
 * Tests, without any widgets, how the executive devices' delay text is converted and how a typed
 * pick-list entry is looked up. The delay slots pass editor text through
 * DelayText::FromEditorText, format the result with DelayText::Format, and check that every result
 * is a valid delay. The pick-list slots check the element list that Codes returns for the four
 * element columns. They also check that CodeOfTypedText accepts only an exact display text or an
 * exact code.
 */
#include "codes.h"
#include "delaytext.h"
#include "model.h"
#include "picklist.h"
#include "projecttesting.h"
#include "timetext.h"

#include <QTest>

// The executive devices' own field texts: the delay T_D and the pick lists that take a
// typed entry.
class TestMuwFields : public QObject {
    Q_OBJECT

  private slots:
    void delayFromEditorText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The rows show minutes capped at 39 and seconds tens capped at 5, with seconds units
        // forced to 0: "99:90" becomes 39:50, "01:17" becomes 01:10, while "38:40" passes
        // unchanged.
        QTest::newRow("minutes above 39") << "45:30"
                                          << "39:30";
        QTest::newRow("seconds above 50") << "12:70"
                                          << "12:50";
        QTest::newRow("blank first digit") << " 5:20"
                                           << "05:20";
        QTest::newRow("all blank") << "  :  "
                                   << "00:00";
        QTest::newRow("largest") << "39:50"
                                 << "39:50";
        QTest::newRow("forty minutes") << "40:00"
                                       << "39:00";
        QTest::newRow("nines") << "99:90"
                               << "39:50";
        QTest::newRow("units digit kept below 40") << "38:40"
                                                   << "38:40";
        QTest::newRow("seconds units always 0") << "01:17"
                                                << "01:10";
        QTest::newRow("blank seconds tens") << "07: 0"
                                            << "07:00";
        // A short text is read from the left, so the single "2" lands in the minutes tens digit
        // and gives 20:00; an empty text gives 00:00.
        QTest::newRow("too short") << "2"
                                   << "20:00";
        QTest::newRow("empty") << ""
                               << "00:00";
        QTest::newRow("letters count as 0") << "a5:b0"
                                            << "05:00";
    }
    void delayFromEditorText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const int msecs = DelayText::FromEditorText(text);
        QCOMPARE(DelayText::Format(msecs), shown);
        // Always a valid delay: whole tens of seconds, below 40 minutes, no hours.
        QCOMPARE(msecs % 10000, 0);
        QVERIFY(msecs >= 0 && msecs <= TimeText::Msecs(0, 39, 50));
    }

    void delayFormat_data() {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0 << "00:00";
        QTest::newRow("39:30") << TimeText::Msecs(0, 39, 30) << "39:30";
        // Format shows only minutes and seconds, so 1:02:03 is shown as 02:03 and the hour is
        // dropped.
        QTest::newRow("hours not shown") << TimeText::Msecs(1, 2, 3) << "02:03";
    }
    void delayFormat() {
        QFETCH(int, msecs);
        QFETCH(QString, shown);
        QCOMPARE(DelayText::Format(msecs), shown);
    }

    void elementPickList() {
        const auto& list = Codes(TableId::MUW, MUW::el_zal_1);
        // 551 entries: the "---" entry coded 0, 50 zone entries coded 200 to 249 and 500 address
        // entries coded 1000 to 1499.
        QCOMPARE(list.size(), size_t(551));
        QCOMPARE(list.front().code, 0);
        QCOMPARE(list.front().text, QStringLiteral("---"));
        QCOMPARE(list[1].text, QStringLiteral("STR: 01"));
        QCOMPARE(list[1].code, 200);
        QCOMPARE(list[50].text, QStringLiteral("STR: 50"));
        QCOMPARE(list[50].code, 249);
        QCOMPARE(list[51].text, QStringLiteral("ADR: 000"));
        QCOMPARE(list[51].code, 1000);
        QCOMPARE(list[550].text, QStringLiteral("ADR: 499"));
        QCOMPARE(list[550].code, 1499);
        for (int f : {MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4}) {
            // Comparing addresses checks that every element column returns the very same list
            // object, not an equal copy.
            QCOMPARE(&Codes(TableId::MUW, f), &list);
        }
    }

    void typedText_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("code"); // -1: nothing
        const int el = MUW::el_zal_1;
        QTest::newRow("zone by text") << el << "STR: 05" << 204;
        QTest::newRow("address by text") << el << "ADR: 017" << 1017;
        QTest::newRow("none by text") << el << "---" << 0;
        QTest::newRow("zone by code") << el << "204" << 204;
        QTest::newRow("address by code") << el << "1499" << 1499;
        QTest::newRow("none by code") << int(MUW::el_zal_4) << "0" << 0;
        QTest::newRow("last zone by text, fourth column") << int(MUW::el_zal_4) << "STR: 50" << 249;
        // A typed text must match a display text exactly, case included, or be a listed code
        // written without leading zeros; anything else, including a blank, yields no value.
        QTest::newRow("zone number without zero") << el << "STR: 5" << -1;
        QTest::newRow("code with a leading zero") << el << "0204" << -1;
        QTest::newRow("code between the ranges") << el << "250" << -1;
        QTest::newRow("code above the addresses") << el << "1500" << -1;
        QTest::newRow("address 500") << el << "ADR: 500" << -1;
        QTest::newRow("lower case") << el << "str: 05" << -1;
        QTest::newRow("blank") << el << "" << -1;
        // The contacts list has its own entries, so the element texts and codes are not valid for
        // it.
        QTest::newRow("contacts by text") << int(MUW::styki) << "NC" << 1;
        QTest::newRow("contacts by code") << int(MUW::styki) << "0" << 0;
        QTest::newRow("contacts, no such code") << int(MUW::styki) << "2" << -1;
        QTest::newRow("contacts, element text") << int(MUW::styki) << "STR: 01" << -1;
        // A field with no pick list yields no value, whatever is typed.
        QTest::newRow("name field takes nothing") << int(MUW::nazwa_uw) << "0" << -1;
    }
    void typedText() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(int, code);
        const auto result = CodeOfTypedText(TableId::MUW, field, typed);
        QCOMPARE(result.value_or(-1), code);
    }
};

QTEST_GUILESS_MAIN(TestMuwFields)
#include "test_muwfields.moc"
