/*
 * Unit tests for TableStore, a cursor-based table that keeps its rows and shows them through a
 * view. Named indexes set the view's order, and a filter expression decides which rows it shows.
 * Around the cursor the tests cover edit, insert, post and cancel, bookmarks, typed field
 * conversions, whole-row writes and the batching of the Changed signal. Most tests start from a
 * Project whose tables already hold rows, with 500 in Tabela and 50 in Strefy. Many of them turn
 * EditHooksEnabled off so that a post touches only the store itself. FillDevices builds a
 * standalone MUW table for the index tests.
 */
#include "model.h"
#include "projecttesting.h"
#include "tables.h"
#include "tablestore.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A devices table with the given element codes in el_zal_1, rows numbered from 1.
void FillDevices(TableStore& t, const QList<QByteArray>& codes) {
    // Emptying first means each call starts from zero rows, so the position of a code in the list
    // alone gives its device number: codes[0] gets nr_uw 1.
    t.Empty();
    for (int i = 0; i < codes.size(); ++i) {
        // Each row goes through the full Insert, set, Post cycle, so it is stored and placed by
        // the active index just as an edit from the user would be.
        t.Insert();
        t.SetInteger(MUW::nr_uw, i + 1);
        t.SetText(MUW::el_zal_1, codes[i]);
        t.SetText(MUW::nazwa_uw, "X");
        t.Post();
    }
}

} // namespace

class TestTableStore : public QObject {
    Q_OBJECT

  private slots:
    // Under a text index the codes sort as strings. Device 1 holds "200", 2 "0", 3 "1007", 4
    // "212", 5 "0", 6 "1499", 7 "1000" and 8 "249". The sorted order is "0"(2), "0"(5), "1000"(7),
    // "1007"(3), "1499"(6), "200"(1), "212"(4), "249"(8). A numeric sort would instead put "200"
    // before "1000".
    void textIndexComparesAsText() {
        TableStore t(MUW::Schema());
        FillDevices(t, {"200", "0", "1007", "212", "0", "1499", "1000", "249"});
        QVERIFY(t.SetIndex("i_el_zal_1"));
        // "0" first, then the address codes from "1000", then the zone codes from "200";
        // equal codes by device number.
        QCOMPARE(ViewKeys(t), (QList<int>{2, 5, 7, 3, 6, 1, 4, 8}));
        // Switching to another index reorders the same stored rows, so nothing has to be filled
        // again.
        QVERIFY(t.SetIndex("i_nr_uw"));
        QCOMPARE(ViewKeys(t), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    }

    void unknownIndexIsRefused() {
        TableStore t(MUW::Schema());
        FillDevices(t, {"0", "0"});
        QVERIFY(t.SetIndex("i_nr_uw"));
        // i_nr_adr is an index of Tabela, not of the MUW schema, so it is refused and the index
        // set before stays active.
        QVERIFY(!t.SetIndex("i_nr_adr"));
        QCOMPARE(t.IndexName(), QByteArray("i_nr_uw"));
    }

    // Closing and reopening keeps every row key by key and reapplies the chosen index. The cursor
    // is left on record 1, and a bookmark taken before the close no longer resolves.
    void closeAndOpenKeepRowsAndApplyIndex() {
        Project p;
        TableStore& t = p.Tabela;
        const auto before = RowsByKey(t);
        t.SetIndex("i_nazwa_adr");
        // Record numbers count places in the current view, so record 17 here means the 17th row in
        // name order.
        t.GoToRecord(17);
        const auto bookmark = t.GetBookmark();
        t.Close();
        t.Open();
        QCOMPARE(t.RecordNumber(), 1);
        QVERIFY(!t.GotoBookmark(bookmark)); // bookmarks do not survive a close
        const auto after = RowsByKey(t);
        QCOMPARE(after.size(), before.size());
        QVERIFY(after == before);
        QCOMPARE(t.IndexName(), QByteArray("i_nazwa_adr"));
    }

    // Under the name index, key 3 sits at record 4. Renaming it to "ZZZ" moves it to place 500 of
    // 500, and renaming it to "AAA" moves it to place 1. Each time the cursor follows the row
    // rather than staying at its old place. Next then reaches key 0, which was the first row
    // before key 3 moved ahead of it.
    void postFollowsTheRowToItsNewPlace() {
        Project p;
        p.EditHooksEnabled = false; // a plain store post, no propagation
        TableStore& t = p.Tabela;
        t.SetIndex("i_nazwa_adr");
        QVERIFY(t.Locate(3));
        QCOMPARE(t.RecordNumber(), 4);
        t.Edit();
        t.SetText(Tabela::nazwa_adr, "ZZZ");
        QVERIFY(t.Post());
        QCOMPARE(t.RecordNumber(), 500);
        QCOMPARE(*t.AsInteger(Tabela::nr_adr), 3);
        t.Edit();
        t.SetText(Tabela::nazwa_adr, "AAA");
        t.Post();
        QCOMPARE(t.RecordNumber(), 1);
        QCOMPARE(*t.AsInteger(Tabela::nr_adr), 3);
        QVERIFY(t.Next());
        QCOMPARE(*t.AsInteger(Tabela::nr_adr), 0);
    }

    // Rows with keys 4, 5 and 6 get w_systemie 1, 2 and "3", and row 9 gets blok_adr 1. So "<> 0"
    // matches 3 rows, "= 2" matches 1 and "> 1" matches 2 (keys 5 and 6). "<= 1" matches 500 − 2 =
    // 498 rows, and extra blanks around the tokens are ignored.
    void filterExpressions_data() {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << QByteArray() << 500;
        QTest::newRow("in system") << QByteArray("w_systemie <> 0") << 3;
        QTest::newRow("blocked") << QByteArray("blok_adr = 1") << 1;
        QTest::newRow("loop B only") << QByteArray("w_systemie = 2") << 1;
        QTest::newRow("above") << QByteArray("w_systemie > 1") << 2;
        QTest::newRow("at most") << QByteArray("w_systemie <= 1") << 498;
        QTest::newRow("blanks") << QByteArray("  blok_adr   =  1 ") << 1;
    }
    void filterExpressions() {
        QFETCH(QByteArray, expression);
        QFETCH(int, rows);
        Project p;
        p.EditHooksEnabled = false;
        TableStore& t = p.Tabela;
        EditRow(t, 4, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 1); });
        EditRow(t, 5, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 2); });
        // Setting an integer column through SetText gives the same stored value as SetInteger, so
        // row 6 still counts as 3 for the numeric comparisons.
        EditRow(t, 6, [](TableStore& s) { s.SetText(Tabela::w_systemie, "3"); });
        EditRow(t, 9, [](TableStore& s) { s.SetInteger(Tabela::blok_adr, 1); });
        // The expression is set before filtering is switched on. Turning filtering off again gives
        // back all 500 rows, so filtering only hides rows and never removes them.
        QVERIFY(t.SetFilterExpression(expression));
        t.SetFiltered(true);
        QCOMPARE(t.RowCount(), rows);
        t.SetFiltered(false);
        QCOMPARE(t.RowCount(), 500);
    }

    // Each row breaks one part of the field, operator, value form. "!=" is refused, while =, <>, >
    // and <= appear among the accepted forms above.
    void badFilterExpressionsAreRefused_data() {
        QTest::addColumn<QByteArray>("expression");
        QTest::newRow("unknown field") << QByteArray("w_sys <> 0");
        QTest::newRow("unknown operator") << QByteArray("w_systemie != 0");
        QTest::newRow("not a number") << QByteArray("w_systemie <> x");
        QTest::newRow("missing value") << QByteArray("w_systemie <>");
    }
    void badFilterExpressionsAreRefused() {
        QFETCH(QByteArray, expression);
        Project p;
        p.Tabela.SetFilterExpression("blok_adr = 1");
        // A refused expression leaves the previously accepted expression in place.
        QVERIFY(!p.Tabela.SetFilterExpression(expression));
        QCOMPARE(p.Tabela.FilterExpression(), QByteArray("blok_adr = 1"));
    }

    // A fresh project has no blocked row, so the filtered view is empty. There is then no current
    // row: RecordNumber is 0, Eof is true, Edit and Next fail and field reads return empty text.
    void emptyFilteredViewHasNoCurrentRow() {
        Project p;
        TableStore& t = p.Tabela;
        t.SetFilterExpression("blok_adr = 1");
        t.SetFiltered(true);
        QCOMPARE(t.RowCount(), 0);
        QCOMPARE(t.RecordNumber(), 0);
        QVERIFY(t.Eof());
        QVERIFY(!t.Edit());
        QVERIFY(!t.Next());
        QVERIFY(t.AsText(Tabela::nazwa_adr).isEmpty());
    }

    // The key index keeps the view ordered by nr_adr. When a post makes row 20 stop passing the
    // filter, the row leaves the view at once and the cursor lands on row 30, which takes its
    // place.
    void rowLeavingTheFilterLeavesTheView() {
        Project p;
        p.EditHooksEnabled = false;
        TableStore& t = p.Tabela;
        t.SetIndex("i_nr_adr");
        for (int key : {10, 20, 30}) {
            EditRow(t, key, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 1); });
        }
        t.SetFilterExpression("w_systemie <> 0");
        t.SetFiltered(true);
        QCOMPARE(ViewKeys(t), (QList<int>{10, 20, 30}));
        QVERIFY(t.Locate(20));
        t.Edit();
        t.SetInteger(Tabela::w_systemie, 0);
        t.Post();
        QCOMPARE(ViewKeys(t), (QList<int>{10, 30}));
        QCOMPARE(*t.AsInteger(Tabela::nr_adr), 30); // the row that took its place
        QVERIFY(!t.Locate(20));                     // hidden rows are not found
        // A row that starts to pass the filter joins the view at its place.
        t.SetFiltered(false);
        EditRow(t, 15, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 3); });
        t.SetFiltered(true);
        QCOMPARE(ViewKeys(t), (QList<int>{10, 15, 30}));
    }

    // WriteRow replaces a stored row by key without going through the cursor. The view is then
    // re-sorted and re-filtered, the cursor stays on its own row, and each write emits Changed
    // once.
    void writtenRowsKeepOrderViewAndCursor() {
        Project p;
        p.EditHooksEnabled = false;
        TableStore& t = p.Tabela;
        t.SetIndex("i_nazwa_adr");
        for (int key : {10, 20, 30}) {
            EditRow(t, key, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 1); });
        }
        t.SetFilterExpression("w_systemie <> 0");
        t.SetFiltered(true);
        QVERIFY(t.Locate(30));
        QSignalSpy changed(&t, &TableStore::Changed);
        // Row 20 renamed to sort first, hidden by the filter and written while hidden.
        Row row = *t.RowWithKey(20);
        row[Tabela::nazwa_adr].text = "A";
        QVERIFY(t.WriteRow(20, row));
        QCOMPARE(ViewKeys(t), (QList<int>{20, 10, 30}));
        QCOMPARE(*t.AsInteger(Tabela::nr_adr), 30); // the cursor stays on its row
        QCOMPARE(changed.count(), 1);
        // Setting w_systemie to "0" makes row 20 fail the filter, so it drops out of the view.
        row[Tabela::w_systemie].text = "0";
        QVERIFY(t.WriteRow(20, row));
        QCOMPARE(ViewKeys(t), (QList<int>{10, 30}));
        row[Tabela::w_systemie].text = "2";
        row[Tabela::nazwa_adr].text = "ZZ";
        QVERIFY(t.WriteRow(20, row));
        // Setting w_systemie to "2" makes row 20 pass the filter again, and the name "ZZ" sorts it
        // after 10 and 30.
        QCOMPARE(ViewKeys(t), (QList<int>{10, 30, 20}));
        QCOMPARE(t.RowWithKey(20)->at(Tabela::nazwa_adr).text, QByteArray("ZZ"));
        // An open edit is given up; an unknown key or a row of the wrong size writes nothing.
        t.Edit();
        t.SetText(Tabela::nazwa_adr, "EDITED");
        // Writing a row while an edit is open ends that edit without posting it.
        QVERIFY(t.WriteRow(10, *t.RowWithKey(10)));
        QVERIFY(!t.Editing());
        QVERIFY(!t.WriteRow(777, row));
        // A row of only 3 fields does not match the schema's size and is refused, just like the
        // unknown key 777, and neither write adds a row.
        QVERIFY(!t.WriteRow(10, Row(3)));
        QVERIFY(t.RowWithKey(777) == nullptr);
    }

    // Setters fail outside an edit. nazwa_adr keeps only 12 characters, so "ABCDEFGHIJKLMN" (14)
    // is stored as "ABCDEFGHIJKL". Integer columns accept digit text and refuse "1x", and derived
    // columns refuse any write. On MUW, czas_t_d parses "00:05:30" as (5 × 60 + 30) × 1000 =
    // 330000. It refuses minute 61 and refuses a plain integer, and Cancel leaves the stored "0".
    void fieldConversions() {
        Project p;
        p.EditHooksEnabled = false;
        TableStore& t = p.Tabela;
        QVERIFY(t.Locate(7));
        QVERIFY(!t.SetText(Tabela::nazwa_adr, "X")); // not editing
        QVERIFY(t.Edit());
        QVERIFY(t.SetText(Tabela::nazwa_adr, "ABCDEFGHIJKLMN"));
        QCOMPARE(t.AsText(Tabela::nazwa_adr), QByteArray("ABCDEFGHIJKL"));
        QVERIFY(t.SetInteger(Tabela::typ_adr, 2));
        QCOMPARE(t.AsText(Tabela::typ_adr), QByteArray("2"));
        QVERIFY(t.SetText(Tabela::nr_str, "12"));
        QCOMPARE(*t.AsInteger(Tabela::nr_str), 12);
        QCOMPARE(t.AsText(Tabela::nr_str), QByteArray("12"));
        QVERIFY(!t.SetText(Tabela::nr_str, "1x"));
        QVERIFY(!t.SetText(Tabela::zdef_str, "1")); // derived columns are read-only
        t.Post();
        QCOMPARE(FieldOf(t, 7, Tabela::nazwa_adr), QByteArray("ABCDEFGHIJKL"));
        // A text that is not a number is no integer; a placeholder is such a text.
        QVERIFY(!t.AsInteger(Tabela::typ_str).has_value());

        TableStore& m = p.MUW;
        QVERIFY(m.Locate(1));
        m.Edit();
        QVERIFY(m.SetText(MUW::czas_t_d, "00:05:30"));
        QCOMPARE(*m.AsTime(MUW::czas_t_d), 330000);
        QCOMPARE(m.AsText(MUW::czas_t_d), QByteArray("00:05:30"));
        QVERIFY(!m.SetText(MUW::czas_t_d, "00:61:00"));
        QVERIFY(!m.SetInteger(MUW::czas_t_d, 5));
        m.Cancel();
        QCOMPARE(FieldOf(m, 1, MUW::czas_t_d), QByteArray("0"));
    }

    // Record numbers run from 1 to 50 in Strefy. Next on the last row fails and sets Eof but keeps
    // the cursor there, and places 0 and 51 are refused. A bookmark still works after First, but
    // not after Empty removes the rows.
    void cursorAndBookmarks() {
        Project p;
        TableStore& t = p.Strefy;
        t.First();
        QCOMPARE(t.RecordNumber(), 1);
        QVERIFY(t.GoToRecord(50));
        QVERIFY(!t.Next());
        QVERIFY(t.Eof());
        QCOMPARE(t.RecordNumber(), 50); // stays on the last row
        QVERIFY(!t.GoToRecord(51));
        QVERIFY(!t.GoToRecord(0));
        QVERIFY(t.Locate(12));
        const auto mark = t.GetBookmark();
        t.First();
        QVERIFY(t.GotoBookmark(mark));
        QCOMPARE(*t.AsInteger(Strefy::nr_str), 12);
        QVERIFY(!t.Locate(51));
        t.Empty();
        QVERIFY(!t.GotoBookmark(mark));
        QCOMPARE(t.RowCount(), 0);
    }

    // The after-post hook runs once per Post, and each insert is placed by the active index. Keys
    // 3, 1, 4 and 2 get w_systemie key % 2, that is 1, 1, 0 and 0. Under i_w_systemie the zeros
    // (keys 2 and 4) come first and the ones (1 and 3) after, with ties in key order.
    void insertPlacesRowsByIndexAndRunsTheHook() {
        TableStore t(CP::Schema());
        int posts = 0;
        t.SetAfterPost([&] { ++posts; });
        t.SetIndex("i_nr_cp");
        for (int key : {3, 1, 4, 2}) {
            t.Insert();
            t.SetInteger(CP::nr_cp, key);
            t.SetInteger(CP::w_systemie, key % 2);
            t.Post();
            QCOMPARE(*t.AsInteger(CP::nr_cp), key); // cursor on the stored row
        }
        QCOMPARE(posts, 4);
        QCOMPARE(ViewKeys(t), (QList<int>{1, 2, 3, 4}));
        // Stored in another order than their keys (a file saved sorted by another column),
        // the rows are still found by key.
        for (int key : {1, 2, 3, 4}) {
            QVERIFY(t.RowWithKey(key));
            QCOMPARE((*t.RowWithKey(key))[CP::nr_cp].number, key);
        }
        QVERIFY(!t.RowWithKey(0) && !t.RowWithKey(5));
        t.SetIndex("i_w_systemie");
        QCOMPARE(ViewKeys(t), (QList<int>{2, 4, 1, 3}));
        // Cancelling an insert drops the new row, so the count stays at 4.
        t.Insert();
        t.Cancel();
        QCOMPARE(t.RowCount(), 4);
    }

    // DisableControls nests, so two calls need two EnableControls calls before signals resume. The
    // four edits made while disabled emit nothing and are reported by a single Changed on the
    // final enable. After that, every edit emits one signal again.
    void detachedTableSignalsOnceWhenAttached() {
        Project p;
        QSignalSpy spy(&p.CP, &TableStore::Changed);
        p.CP.DisableControls();
        p.CP.DisableControls();
        for (int key = 1; key <= 4; ++key) {
            EditRow(p.CP, key, [](TableStore& s) { s.SetInteger(CP::w_systemie, 1); });
        }
        p.CP.EnableControls();
        QCOMPARE(spy.count(), 0);
        p.CP.EnableControls();
        QCOMPARE(spy.count(), 1);
        EditRow(p.CP, 1, [](TableStore& s) { s.SetInteger(CP::w_systemie, 0); });
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTableStore)
#include "test_tablestore.moc"
