// Finding rows in a table's current view: by name (any case) or by number as shown, next
// and previous with wrapping, and the matches the filter hides.

#include "model.h"
#include "projecttesting.h"
#include "tablefind.h"

#include <QTest>

// Each check builds a fresh Project, so names and flags set in one check never reach another.
class TestFind : public QObject {
    Q_OBJECT

  private slots:
    void findsByNameOrNumber_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("keys");
        // The test itself names rows 12 and 40 "KORYTARZ 1" and "KORYTARZ 2", so lower-case text
        // finding both shows that name matching ignores case.
        QTest::newRow("name, any case") << int(TableId::Tabela) << "korytarz" << QList<int>{12, 40};
        QTest::newRow("part of a name") << int(TableId::Tabela) << "TARZ 2" << QList<int>{40};
        // Leading zeros are read as part of the number, so "012" finds address 12 even though the
        // test gave that row a new name.
        QTest::newRow("number, the old name gone")
            << int(TableId::Tabela) << "012" << QList<int>{12};
        // The blanks around the text are dropped before "007" is read as 7.
        QTest::newRow("number with zeros") << int(TableId::Tabela) << " 007 " << QList<int>{7};
        QTest::newRow("number also found in names")
            << int(TableId::Tabela) << "499" << QList<int>{499};
        // The expected keys are in key-index order, which is the order the test sets before
        // searching.
        QTest::newRow("zone number and names")
            << int(TableId::Strefy) << "5" << QList<int>{5, 15, 25, 35, 45, 50};
        // For devices the text is matched against the label as shown, so "11" finds key 5 and not
        // key 11.
        QTest::newRow("device label, not its number") << int(TableId::MUW) << "11" << QList<int>{5};
        QTest::newRow("device label as shown") << int(TableId::MUW) << "03" << QList<int>{3};
        QTest::newRow("subpanel number") << int(TableId::CP) << "2" << QList<int>{2};
        QTest::newRow("nothing") << int(TableId::Tabela) << "XYZ" << QList<int>{};
        QTest::newRow("empty text") << int(TableId::Tabela) << "  " << QList<int>{};
    }

    void findsByNameOrNumber() {
        QFETCH(int, table);
        QFETCH(QString, text);
        QFETCH(QList<int>, keys);
        Project p;
        EditRow(p.Tabela, 12, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "KORYTARZ 1"); });
        EditRow(p.Tabela, 40, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "KORYTARZ 2"); });
        TableStore& store = p.Table(TableId(table));
        // Sorting by the key index makes view positions follow key order, which is how the
        // expected lists are written.
        store.SetIndex(Describe(TableId(table)).keyIndex);
        const FindMatches m = FindInTable(p, TableId(table), text);
        QList<int> found;
        for (int position : m.positions) {
            // Each match position is turned back into a key by reading the key field of the row
            // shown at that position.
            found << *store.IntegerAt(position, store.Schema().keyField);
        }
        QCOMPARE(found, keys);
        QCOMPARE(m.hidden, 0);
    }

    void nextAndPreviousWrapInTheViewAndHiddenOnesAreCounted() {
        Project p;
        for (int a : {3, 30, 300, 301}) {
            EditRow(p.Tabela, a, [&](TableStore& s) {
                s.SetText(Tabela::nazwa_adr, "SALA");
                // Only address 30 is taken out of the system, so the filter below hides exactly
                // one match.
                s.SetInteger(Tabela::w_systemie, a == 30 ? 0 : 1);
            });
        }
        // Positions are those of the view: sorted by number, only the rows in the system.
        p.view.addressSortColumn = 5; // by number
        p.view.addressFilter = 1;     // "W systemie": address 30 hidden
        p.View(TableId::Tabela).ApplySort();
        p.View(TableId::Tabela).FilterRadioClick();
        const FindMatches m = FindInTable(p, TableId::Tabela, QStringLiteral("sala"));
        // Sorted by number and filtered, the view shows 3, 300 and 301 at positions 0, 1 and 2.
        QCOMPARE(m.positions, (std::vector<int>{0, 1, 2}));
        QCOMPARE(m.hidden, 1);
        // Starting from -1 means starting before the top, so forwards lands on the first match and
        // backwards lands on the last.
        QCOMPARE(m.Next(-1), 0);
        QCOMPARE(m.Next(0), 1);
        QCOMPARE(m.Next(2), 0); // wraps to the top
        QCOMPARE(m.Next(-1, false), 2);
        QCOMPARE(m.Next(0, false), 2); // wraps to the bottom
        QCOMPARE(m.Next(2, false), 1);
        QCOMPARE(FindMatches().Next(0), -1);
        // Shown without the filter, address 30 is found too.
        p.view.addressFilter = 0;
        p.View(TableId::Tabela).FilterRadioClick();
        const FindMatches all = FindInTable(p, TableId::Tabela, QStringLiteral("SALA"));
        QCOMPARE(all.positions.size(), size_t(4));
        QCOMPARE(all.hidden, 0);
    }
};

QTEST_GUILESS_MAIN(TestFind)
#include "test_find.moc"
