/*
 * Tests the bulk edit core without a GUI, over a project held by a Session. Each test writes view
 * positions into the session's SelectionList with Select, calls ApplyBulkEdit with a table, a
 * count of selected entries and field/code pairs, then reads stored fields back with FieldOf.
 * RecordingView stands in for a table window and appends each selection save, restore and grid
 * position request to one shared log. The tests compare that log, so the order of those calls is
 * part of what they check. They also check the project's changed flag and EditHooksEnabled after
 * the call.
 */
#include "bulkedit.h"
#include "model.h"
#include "projecttesting.h"
#include "session.h"
#include "tabledescription.h"

#include <QStringList>
#include <QTest>

namespace {

// A window stand-in that records what the bulk edit asks of it, on top of the built-in
// behaviour (sort, filter, grid position from the store).
class RecordingView : public TableView {
  public:
    // The log is held by reference, so it must outlive the view. The table's described name
    // prefixes every log entry.
    RecordingView(Project& project, TableId table, QStringList& log)
        : TableView(project.views, table), project_(project), log_(log),
          name_(QString::fromLatin1(Describe(table).name)) {}

    // Appends " (hooks off)" when edit hooks are disabled at the moment of the call, so a test can
    // tell whether saving happened inside or outside the hooks-off stretch.
    void SaveSelection() override {
        log_ << name_ + " save" + (project_.EditHooksEnabled ? "" : " (hooks off)");
    }
    void RestoreSelection() override {
        log_ << name_ + " restore" + (project_.EditHooksEnabled ? "" : " (hooks off)");
    }
    // Logs the request, then returns the base class's position, so the real grid place is still
    // restored.
    GridPosition SaveGridPosition() override {
        log_ << name_ + " position";
        return TableView::SaveGridPosition();
    }

  private:
    // The project is kept only to read EditHooksEnabled when a selection is saved or restored.
    const Project& project_;
    QStringList& log_;
    QString name_;
};

// Edits one row by key through EditRow; a failed edit is recorded by QVERIFY, which returns from
// this helper only, so the calling test goes on.
void PutInSystem(TableStore& store, int key, int field, int code) {
    QVERIFY(EditRow(store, key, [&](TableStore& s) { s.SetInteger(field, code); }));
}

// Writes the positions from the table's selectionStart onward; the list must already have room for
// them, and entries past them keep their old values.
void Select(Session& session, TableId table, const std::vector<qint32>& positions) {
    std::copy(positions.begin(), positions.end(),
              session.SelectionList.begin() + Describe(table).selectionStart);
}

} // namespace

class TestBulkEdit : public QObject {
    Q_OBJECT

  private slots:
    // Positions are 1-based places in the sorted, filtered view. The walk stops at a position past
    // the five rows, or at one not after the previous. Example: {2, 6, 7} gives key 5 at place 2,
    // then 6 exceeds 5 rows and nothing more is read.
    void keysAtViewPositions_data() {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("keys");
        // View: addresses in the system (5, 9, 40, 41, 300), sorted by name (300 renamed "A").
        QTest::newRow("first and third") << QList<int>{1, 3} << QList<int>{300, 9};
        QTest::newRow("all") << QList<int>{1, 2, 3, 4, 5} << QList<int>{300, 5, 9, 40, 41};
        QTest::newRow("last") << QList<int>{5} << QList<int>{41};
        QTest::newRow("beyond the view ends the walk") << QList<int>{2, 6, 7} << QList<int>{5};
        QTest::newRow("out of order ends the walk") << QList<int>{4, 2} << QList<int>{40};
        QTest::newRow("none") << QList<int>{} << QList<int>{};
    }
    void keysAtViewPositions() {
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, keys);
        // All five addresses get w_systemie 1 so that filter 1 keeps each of them; the row count
        // check below proves it.
        Project p;
        for (int a : {5, 9, 40, 41, 300}) {
            PutInSystem(p.Tabela, a, Tabela::w_systemie, 1);
        }
        EditRow(p.Tabela, 300, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "A"); });
        p.view.addressSortColumn = 6;
        p.view.addressFilter = 1;
        // Sorting comes before filtering here, so the filtered view keeps the name order.
        p.View(TableId::Tabela).ApplySort();
        p.View(TableId::Tabela).FilterRadioClick();
        QCOMPARE(p.Tabela.RowCount(), 5);
        const auto found =
            KeysAtViewPositions(p.Tabela, std::vector<qint32>(positions.begin(), positions.end()));
        QCOMPARE(QList<int>(found.begin(), found.end()), keys);
    }

    // The rows of the selection get the chosen values, in view order, with the hooks off,
    // one propagation afterwards and both selections kept around it.
    void addresses() {
        Session session;
        Project& p = session.project;
        QStringList log;
        RecordingView addresses(p, TableId::Tabela, log);
        RecordingView zones(p, TableId::Strefy, log);
        p.view.addressSortColumn = 5; // by number
        p.View(TableId::Tabela).ApplySort();
        // With the view sorted by number, position n holds key n-1 here: 11, 13 and 500 select
        // addresses 10, 12 and 499.
        Select(session, TableId::Tabela, {11, 13, 500});
        session.SelectionList[3] = 2; // beyond the count: never read
        QVERIFY(ApplyBulkEdit(session, TableId::Tabela, 3,
                              {{Tabela::nr_str, 7}, {Tabela::typ_adr, 2}, {Tabela::blok_adr, 1}}));
        // Besides the chosen values, zone 7 brings the derived zone name and the defined flag into
        // each row.
        for (int a : {10, 12, 499}) {
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::nr_str), QByteArray("7"));
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::typ_adr), QByteArray("2"));
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::blok_adr), QByteArray("1"));
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::nazwa_strefy), QByteArray("STREFA NR 07"));
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::zdef_str), QByteArray("1"));
        }
        // Address 1 sits at position 2, the value stored past the count, so it staying unchanged
        // shows that entry was never read.
        for (int a : {0, 1, 11}) {
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::nr_str), QByteArray("51"));
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::typ_adr), QByteArray("0"));
        }
        // Zone 7 becomes defined in the zone table, which is the single propagation after the
        // posts.
        QCOMPARE(FieldOf(p.Strefy, 7, Strefy::zdef_str), QByteArray("1"));
        QVERIFY(p.ProjectChanged());
        // The hooks are switched back on once the edit is done.
        QVERIFY(p.EditHooksEnabled);
        // Both windows save before any position is taken and restore last, and no entry says
        // "(hooks off)", so saving and restoring happen outside the hooks-off stretch.
        QCOMPARE(log, (QStringList{"Tabela save", "Strefy save", "Tabela position",
                                   "Strefy position", "Tabela restore", "Strefy restore"}));
    }

    // Rows that leave the filtered view as they are posted are still all changed.
    void rowsLeavingTheView() {
        Session session;
        Project& p = session.project;
        // Value 3 also passes filter 1, so all four rows are in the view; setting 0 drops them.
        for (int a : {3, 4, 5, 6}) {
            PutInSystem(p.Tabela, a, Tabela::w_systemie, 3);
        }
        p.view.addressFilter = 1;
        p.View(TableId::Tabela).FilterRadioClick();
        QCOMPARE(p.Tabela.RowCount(), 4);
        // Positions 1, 2 and 4 are keys 3, 4 and 6. After 3 and 4 leave the view, place 4 no
        // longer exists, so the keys must be resolved before the first post for address 6 to
        // change.
        Select(session, TableId::Tabela, {1, 2, 4});
        QVERIFY(ApplyBulkEdit(session, TableId::Tabela, 3, {{Tabela::w_systemie, 0}}));
        QCOMPARE(ViewKeys(p.Tabela), QList<int>{5});
        QCOMPARE(FieldOf(p.Tabela, 6, Tabela::w_systemie), QByteArray("0"));
    }

    // "pomiń" everywhere: nothing changes, but the project is marked changed.
    void nothingChosen() {
        Session session;
        Project& p = session.project;
        const auto before = RowsByKey(p.Strefy);
        Select(session, TableId::Strefy, {1, 2});
        // An empty list of values still succeeds and marks the project changed.
        QVERIFY(ApplyBulkEdit(session, TableId::Strefy, 2, {}));
        QVERIFY(RowsByKey(p.Strefy) == before);
        QVERIFY(p.ProjectChanged());
    }

    void zonesReachTheirAddresses() {
        Session session;
        Project& p = session.project;
        // Address 10 goes into zone 3 and address 20 into zone 4. The flag is then cleared, so the
        // later check shows the bulk edit itself set it.
        PutInSystem(p.Tabela, 10, Tabela::nr_str, 3);
        PutInSystem(p.Tabela, 20, Tabela::nr_str, 4);
        p.SetProjectChanged(false);
        // Zone positions 3 and 5 are zones 3 and 5; zone 4 stays as it was, and so does its
        // address 20.
        Select(session, TableId::Strefy, {3, 5});
        QVERIFY(ApplyBulkEdit(session, TableId::Strefy, 2,
                              {{Strefy::typ_str, 1}, {Strefy::blok_str, 1}}));
        QCOMPARE(FieldOf(p.Strefy, 3, Strefy::blok_str), QByteArray("1"));
        QCOMPARE(FieldOf(p.Strefy, 5, Strefy::typ_str), QByteArray("1"));
        QCOMPARE(FieldOf(p.Strefy, 4, Strefy::blok_str), QByteArray("0"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::blok_str), QByteArray("1"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::typ_str), QByteArray("1"));
        QCOMPARE(FieldOf(p.Tabela, 20, Tabela::blok_str), QByteArray("0"));
        QVERIFY(p.ProjectChanged());
    }

    // Devices: each post runs the device hook, so fixed outputs keep their values; no
    // propagation; the device window's selection and place come back.
    void devicesKeepFixedOutputs() {
        Session session;
        Project& p = session.project;
        QStringList log;
        RecordingView devices(p, TableId::MUW, log);
        RecordingView addresses(p, TableId::Tabela, log);
        // The device table's current record is set to 4 here so the test can check it is back at 4
        // afterwards.
        p.MUW.GoToRecord(4);
        Select(session, TableId::MUW, {5, 7});
        QVERIFY(ApplyBulkEdit(session, TableId::MUW, 2,
                              {{MUW::zalaczanie, 0}, {MUW::styki, 1}, {MUW::w_systemie, 1}}));
        // Device 5 keeps its fixed values: the requested switch-on 0 and contacts 1 are
        // overridden, while w_systemie 1 is taken.
        QCOMPARE(FieldOf(p.MUW, 5, MUW::zalaczanie), QByteArray("2")); // "11"
        QCOMPARE(FieldOf(p.MUW, 5, MUW::styki), QByteArray("0"));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::w_systemie), QByteArray("1"));
        QCOMPARE(FieldOf(p.MUW, 7, MUW::zalaczanie), QByteArray("0")); // "13"
        QCOMPARE(FieldOf(p.MUW, 7, MUW::styki), QByteArray("1"));
        QCOMPARE(FieldOf(p.MUW, 6, MUW::w_systemie), QByteArray("0"));
        QVERIFY(p.ProjectChanged());
        QCOMPARE(p.MUW.RecordNumber(), 4);
        // Only the device window is logged, so the addresses view is never saved or restored,
        // consistent with no propagation.
        QCOMPARE(log, (QStringList{"MUW save", "MUW position", "MUW restore"}));
    }

    // Hooks off or not, a posted device row marks the project changed.
    void devicesWithHooksOff() {
        Session session;
        Project& p = session.project;
        // The hooks are off before the call. The fixed switch-off value still wins, and the post
        // still marks the project changed.
        p.EditHooksEnabled = false;
        Select(session, TableId::MUW, {6});
        QVERIFY(ApplyBulkEdit(session, TableId::MUW, 1, {{MUW::wylaczanie, 0}}));
        QCOMPARE(FieldOf(p.MUW, 6, MUW::wylaczanie), QByteArray("1")); // "12" is fixed
        QVERIFY(p.ProjectChanged());
    }

    // Each row pairs a table and field with a code that is refused. The valid ranges come from the
    // dialogs' lists: zones 1 to 51, address types 0 to 2, switch-on 0 to 7. Derived fields, names
    // and keys are refused whatever the code.
    void refusedValues_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("code");
        QTest::newRow("zone 52") << int(TableId::Tabela) << int(Tabela::nr_str) << 52;
        QTest::newRow("zone 0") << int(TableId::Tabela) << int(Tabela::nr_str) << 0;
        QTest::newRow("derived zone type") << int(TableId::Tabela) << int(Tabela::typ_str) << 1;
        QTest::newRow("derived defined flag") << int(TableId::Strefy) << int(Strefy::zdef_str) << 1;
        QTest::newRow("address type 3") << int(TableId::Tabela) << int(Tabela::typ_adr) << 3;
        QTest::newRow("a name") << int(TableId::Tabela) << int(Tabela::nazwa_adr) << 0;
        QTest::newRow("a key") << int(TableId::MUW) << int(MUW::nr_uw) << 1;
        QTest::newRow("switch-on 8") << int(TableId::MUW) << int(MUW::zalaczanie) << 8;
    }
    void refusedValues() {
        QFETCH(int, table);
        QFETCH(int, field);
        QFETCH(int, code);
        Session session;
        Project& p = session.project;
        const TableId id = TableId(table);
        const auto before = RowsByKey(p.Table(id));
        Select(session, id, {1, 2});
        // A valid value next to the refused one is not applied either.
        const int valid = id == TableId::MUW      ? int(MUW::w_systemie)
                          : id == TableId::Strefy ? int(Strefy::blok_str)
                                                  : int(Tabela::blok_adr);
        // The valid pair is listed first, yet nothing is stored, so every value is checked before
        // any row is posted. A refusal returns false and leaves the changed flag clear.
        QVERIFY(!ApplyBulkEdit(session, id, 2, {{valid, 1}, {field, code}}));
        QVERIFY(RowsByKey(p.Table(id)) == before);
        QVERIFY(!p.ProjectChanged());
    }

    // An edit left open in the grid is stored, not lost, when the bulk edit starts.
    void pendingEditIsPosted() {
        Session session;
        Project& p = session.project;
        // The row is left in edit state without a post. The bulk edit on the same row must post it
        // first, or the typed name would be lost.
        QVERIFY(p.MUW.Locate(3));
        p.MUW.Edit();
        p.MUW.SetText(MUW::nazwa_uw, "POMPA");
        Select(session, TableId::MUW, {3});
        QVERIFY(ApplyBulkEdit(session, TableId::MUW, 1, {{MUW::test_petli, 1}}));
        QCOMPARE(FieldOf(p.MUW, 3, MUW::nazwa_uw), QByteArray("POMPA"));
        QCOMPARE(FieldOf(p.MUW, 3, MUW::test_petli), QByteArray("1"));
    }
};

// No widgets are needed, since RecordingView replaces the table windows.
QTEST_GUILESS_MAIN(TestBulkEdit)
#include "test_bulkedit.moc"
