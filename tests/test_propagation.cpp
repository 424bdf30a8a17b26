/*
 * Exercises zone propagation in a Project. Editing an address's nr_str or a zone row copies the
 * derived fields (nazwa_strefy, typ_str, blok_str, zdef_str) between the Tabela and Strefy tables
 * through edit hooks. Each test builds a fresh Project, edits rows with EditRow and reads the
 * stored bytes back with FieldOf, ViewKeys or TextAt. RecordingView registers itself with the
 * project's views, so a test can see which window calls a propagation makes and in what order.
 * EditHooksEnabled and EditHooksGuard decide whether an edit propagates at once or waits for an
 * explicit PropagateZoneInfo call.
 */
#include "fakeui.h"
#include "model.h"
#include "projecttesting.h"
#include "propagation.h"
#include "session.h"

#include <QTest>

#include <memory>

namespace {

// A window stand-in that records the calls the project operations make of it.
class RecordingView : public TableView {
  public:
    using TableView::TableView;
    // Records the call before running the base sort, so later checks on row order still see the
    // real sorting.
    void ApplySort() override {
        calls << QStringLiteral("sort");
        TableView::ApplySort();
    }
    // Records the call and then runs the real filter, so tests that read ViewKeys afterwards see
    // the view refiltered.
    void FilterRadioClick() override {
        calls << QStringLiteral("filter");
        TableView::FilterRadioClick();
    }
    // These three only record the call and never run the base version, so saving the selection,
    // restoring it and enabling the grid do nothing wherever this view is registered.
    void UpdateGridEnabled() override { calls << QStringLiteral("enabled"); }
    void SaveSelection() override { calls << QStringLiteral("save"); }
    void RestoreSelection() override { calls << QStringLiteral("restore"); }
    // Call names in the order they arrived since construction; tests clear the list between steps
    // so that each check covers one operation.
    QStringList calls;
};

// A failing QVERIFY here returns from this helper only, so the calling test records the failure
// and still runs its next line.
void SetZone(Project& p, int address, int zone) {
    QVERIFY(
        EditRow(p.Tabela, address, [zone](TableStore& s) { s.SetInteger(Tabela::nr_str, zone); }));
}

// The tests below expect "1" once any address names the zone and "0" when none does.
QByteArray ZoneDefined(const Project& p, int zone) {
    return FieldOf(p.Strefy, zone, Strefy::zdef_str);
}

} // namespace

class TestPropagation : public QObject {
    Q_OBJECT

  private slots:
    // Zone 3 starts undefined. Naming it from address 10 defines it and copies its default name
    // (two-digit number), type 0 and block 0 into the address. Clearing the address's zone leaves
    // zone 3 with no address, so it becomes undefined again and the address gets the dash
    // placeholders.
    void addressJoinsAndLeavesAZone() {
        Project p;
        SetZone(p, 10, 3);
        QVERIFY(p.ProjectChanged());
        QCOMPARE(ZoneDefined(p, 3), QByteArray("1"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::nazwa_strefy), QByteArray("STREFA NR 03"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::typ_str), QByteArray("0"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::zdef_str), QByteArray("1"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::blok_str), QByteArray("0"));
        SetZone(p, 10, NO_ZONE);
        QCOMPARE(ZoneDefined(p, 3), QByteArray("0"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::nazwa_strefy), QByteArray("------------"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::typ_str), QByteArray("----"));
    }

    // Address 4 keeps w_systemie "0", so being outside the system does not stop an address from
    // defining its zone. The zone stays defined as long as any address still names it.
    void addressOutsideTheSystemStillDefinesItsZone() {
        Project p;
        SetZone(p, 4, 8);
        QCOMPARE(FieldOf(p.Tabela, 4, Tabela::w_systemie), QByteArray("0"));
        QCOMPARE(ZoneDefined(p, 8), QByteArray("1"));
        // A second address keeps the zone defined when the first leaves.
        SetZone(p, 5, 8);
        SetZone(p, 4, NO_ZONE);
        QCOMPARE(ZoneDefined(p, 8), QByteArray("1"));
    }

    // Addresses 10 and 11 share zone 3 and address 12 sits in zone 4, so a zone edit must reach
    // only the rows that name that zone. ProjectChanged is cleared first, so the Strefy edit alone
    // has to set it again. The two filters then see zone 3's block flag and both zones defined.
    void zoneEditsReachItsAddresses() {
        Project p;
        SetZone(p, 10, 3);
        SetZone(p, 11, 3);
        SetZone(p, 12, 4);
        p.SetProjectChanged(false);
        QVERIFY(EditRow(p.Strefy, 3, [](TableStore& s) {
            s.SetText(Strefy::nazwa_strefy, "HALA");
            s.SetInteger(Strefy::blok_str, 1);
            s.SetInteger(Strefy::typ_str, 1);
        }));
        QVERIFY(p.ProjectChanged());
        for (int address : {10, 11}) {
            QCOMPARE(FieldOf(p.Tabela, address, Tabela::nazwa_strefy), QByteArray("HALA"));
            QCOMPARE(FieldOf(p.Tabela, address, Tabela::blok_str), QByteArray("1"));
            QCOMPARE(FieldOf(p.Tabela, address, Tabela::typ_str), QByteArray("1"));
        }
        QCOMPARE(FieldOf(p.Tabela, 12, Tabela::nazwa_strefy), QByteArray("STREFA NR 04"));
        p.view.zoneFilter = 2; // "Zablokowane"
        p.View(TableId::Strefy).FilterRadioClick();
        QCOMPARE(ViewKeys(p.Strefy), QList<int>{3});
        p.view.zoneFilter = 1; // "Zdefiniowane"
        p.View(TableId::Strefy).FilterRadioClick();
        QCOMPARE(ViewKeys(p.Strefy), (QList<int>{3, 4}));
    }

    // Numbers outside the table are clamped to its ends: 0 and -7 land on zone 1, and 52 and 1000
    // land on zone 50.
    void zoneNumbersOutsideTheTable_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("zone");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-7") << -7 << 1;
        QTest::newRow("52") << 52 << 50;
        QTest::newRow("1000") << 1000 << 50;
    }
    // Address 0 must carry the clamped zone's own name, not a name built from the raw number.
    void zoneNumbersOutsideTheTable() {
        QFETCH(int, number);
        QFETCH(int, zone);
        Project p;
        SetZone(p, 0, number);
        QCOMPARE(ZoneDefined(p, zone), QByteArray("1"));
        QCOMPARE(FieldOf(p.Tabela, 0, Tabela::nazwa_strefy),
                 FieldOf(p.Strefy, zone, Strefy::nazwa_strefy));
    }

    // With hooks off, the address edit neither defines zone 3 nor marks the project changed. The
    // explicit PropagateZoneInfo then derives the values without marking a change. It also leaves
    // the hooks on, although they were off before the call.
    void hooksDoNothingWhileDisabled() {
        Project p;
        p.EditHooksEnabled = false;
        SetZone(p, 10, 3);
        QCOMPARE(ZoneDefined(p, 3), QByteArray("0"));
        QVERIFY(!p.ProjectChanged());
        PropagateZoneInfo(p);
        QCOMPARE(ZoneDefined(p, 3), QByteArray("1"));
        QVERIFY(p.EditHooksEnabled);
        QVERIFY(!p.ProjectChanged());
    }

    // An address edit saves and restores the zones window's selection around its re-sort, while
    // the edited table's own window is only re-sorted and re-enabled. The zone edit shows the
    // mirror case, where the addresses window gets the full save, sort, enabled, restore sequence.
    void addressHookKeepsTheZonesSelection() {
        Project p;
        RecordingView zones(p.views, TableId::Strefy);
        RecordingView addresses(p.views, TableId::Tabela);
        SetZone(p, 1, 2);
        QCOMPARE(zones.calls, (QStringList{"save", "sort", "enabled", "restore"}));
        QCOMPARE(addresses.calls, (QStringList{"sort", "enabled"}));
        zones.calls.clear();
        addresses.calls.clear();
        EditRow(p.Strefy, 2, [](TableStore& s) { s.SetInteger(Strefy::blok_str, 1); });
        QCOMPARE(addresses.calls, (QStringList{"save", "sort", "enabled", "restore"}));
    }

    // A window is the project's view of its table exactly while it lives; the view made
    // last wins, and when it goes the one before it (or the built-in view) is back.
    void viewsRegisterWhileTheyLive() {
        Project p;
        TableView* const builtIn = &p.View(TableId::Strefy);
        {
            RecordingView first(p.views, TableId::Strefy);
            QCOMPARE(&p.View(TableId::Strefy), &first);
            QVERIFY(&p.View(TableId::Tabela) != &first);
            auto second = std::make_unique<RecordingView>(p.views, TableId::Strefy);
            QCOMPARE(&p.View(TableId::Strefy), second.get());
            SetZone(p, 1, 2); // the zones window keeps its selection around the propagation
            QCOMPARE(second->calls, (QStringList{"save", "sort", "enabled", "restore"}));
            // Only the newest view of a table is called; the earlier one gets nothing.
            QVERIFY(first.calls.isEmpty());
            second.reset();
            // Dropping the newest view makes the earlier one the table's view again, so it now
            // receives the calls.
            QCOMPARE(&p.View(TableId::Strefy), &first);
            SetZone(p, 1, 3);
            QCOMPARE(first.calls, (QStringList{"save", "sort", "enabled", "restore"}));
        }
        QCOMPARE(&p.View(TableId::Strefy), builtIn);
        SetZone(p, 1, 4); // no window left to call
        QCOMPARE(ZoneDefined(p, 4), QByteArray("1"));
    }

    // Each guard turns hooks off and gives back the value it found, so an inner guard leaves them
    // off for the outer one. Edits inside the guard do not propagate, while the explicit call
    // works without switching the hooks on. After the outer guard ends, the project is still not
    // marked changed.
    void hooksGuardsNest() {
        Project p;
        {
            EditHooksGuard outer(p);
            QVERIFY(!p.EditHooksEnabled);
            {
                EditHooksGuard inner(p);
                QVERIFY(!p.EditHooksEnabled);
            }
            QVERIFY(!p.EditHooksEnabled); // the inner guard gives back what it found
            SetZone(p, 10, 3);
            QCOMPARE(ZoneDefined(p, 3), QByteArray("0"));
            // A propagation inside a guarded operation leaves the hooks to that operation.
            PropagateZoneInfo(p);
            QCOMPARE(ZoneDefined(p, 3), QByteArray("1"));
            QVERIFY(!p.EditHooksEnabled);
        }
        QVERIFY(p.EditHooksEnabled);
        QVERIFY(!p.ProjectChanged());

        // Outermost, a guard that ends with the hooks on does so whatever it found.
        p.EditHooksEnabled = false;
        {
            // AtEnd::On turns the hooks on at its end only when the guard is outermost. Here it
            // was entered with hooks off and still ends with them on. Nested under another guard,
            // as the next block checks, it leaves them off.
            EditHooksGuard quiet(p, EditHooksGuard::AtEnd::On);
            QVERIFY(!p.EditHooksEnabled);
        }
        QVERIFY(p.EditHooksEnabled);
        {
            EditHooksGuard outer(p);
            { EditHooksGuard inner(p, EditHooksGuard::AtEnd::On); }
            QVERIFY(!p.EditHooksEnabled);
        }
        QVERIFY(p.EditHooksEnabled);
    }

    // Sorted by the zone name, every address's derived values move it in the order while
    // the walk goes on: each must still be visited exactly once.
    void walkVisitsMovingRowsOnce() {
        // With hooks off, the 167 addresses 0, 3, ..., 498 only get the zone numbers 1 + a % 50
        // and no derived names. Zones 1 and 2 are renamed before anything propagates.
        Project p;
        p.EditHooksEnabled = false;
        for (int a = 0; a < 500; a += 3) {
            EditRow(p.Tabela, a, [a](TableStore& s) { s.SetInteger(Tabela::nr_str, 1 + a % 50); });
        }
        EditRow(p.Strefy, 1, [](TableStore& s) { s.SetText(Strefy::nazwa_strefy, "A"); });
        EditRow(p.Strefy, 2, [](TableStore& s) { s.SetText(Strefy::nazwa_strefy, "ZZ"); });
        // The view is sorted by the zone-name column before propagation, so every propagated row
        // changes its own sort key during the walk.
        p.view.addressSortColumn = 1;
        p.View(TableId::Tabela).ApplySort();
        PropagateZoneInfo(p);
        for (const auto& [address, row] : RowsByKey(p.Tabela)) {
            const int zone = row[Tabela::nr_str].number;
            const QByteArray expected = zone == NO_ZONE
                                            ? QByteArray("------------")
                                            : FieldOf(p.Strefy, zone, Strefy::nazwa_strefy);
            QCOMPARE(row[Tabela::nazwa_strefy].text, expected);
        }
        // "----" (no zone) sorts before the zone names, "A" first among them.
        QCOMPARE(p.Tabela.TextAt(0, Tabela::nazwa_strefy), QByteArray("------------"));
        // The 500 - 167 = 333 addresses without a zone hold the placeholder and fill positions 0
        // to 332. Position 333 is the first address with a zone. Only zone 1's addresses (0, 150,
        // 300 and 450) carry "A", which sorts before the "STREFA NR" names and "ZZ".
        QCOMPARE(p.Tabela.TextAt(500 - 167, Tabela::nazwa_strefy), QByteArray("A"));
    }

    // Zone 2 gets type 1, address 0 joins zone 2 and address 1 joins zone 1 (type 0). Sorted by
    // type, the other 498 placeholders come first, then address 1 with "0" and then address 0 with
    // "1".
    void placeholdersSortBeforeZoneTypes() {
        Project p;
        EditRow(p.Strefy, 2, [](TableStore& s) { s.SetInteger(Strefy::typ_str, 1); });
        SetZone(p, 0, 2);
        SetZone(p, 1, 1);
        p.view.addressSortColumn = 2; // i_typ_str
        p.View(TableId::Tabela).ApplySort();
        QCOMPARE(p.Tabela.TextAt(0, Tabela::typ_str), QByteArray("----"));
        QCOMPARE(p.Tabela.TextAt(497, Tabela::typ_str), QByteArray("----"));
        QCOMPARE(ViewKeys(p.Tabela).mid(498), (QList<int>{1, 0}));
    }

    // Five addresses are put in the system, and address 300 is named AAA, which puts it first
    // under sort column 6 with filter 1. Propagation must keep that filter, that order and the
    // current record on address 40.
    void propagationKeepsFilterSortAndPlace() {
        Project p;
        for (int a : {40, 7, 300, 12, 99}) {
            EditRow(p.Tabela, a, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 1); });
        }
        EditRow(p.Tabela, 300, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "AAA"); });
        p.view.addressFilter = 1;
        p.view.addressSortColumn = 6;
        p.View(TableId::Tabela).ApplySort();
        p.View(TableId::Tabela).FilterRadioClick();
        QCOMPARE(ViewKeys(p.Tabela), (QList<int>{300, 7, 12, 40, 99}));
        QVERIFY(p.Tabela.Locate(40));
        const int record = p.Tabela.RecordNumber();
        PropagateZoneInfo(p);
        QCOMPARE(ViewKeys(p.Tabela), (QList<int>{300, 7, 12, 40, 99}));
        QCOMPARE(p.Tabela.RecordNumber(), record);
        QCOMPARE(*p.Tabela.AsInteger(Tabela::nr_adr), 40);
        QVERIFY(p.Tabela.Filtered());
        // Setting an address's loop to "NIE" removes it from the view as it is stored.
        EditRow(p.Tabela, 12, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 0); });
        QCOMPARE(ViewKeys(p.Tabela), (QList<int>{300, 7, 40, 99}));
    }

    // A new Session has no pending mode, so nothing transfers. Once mode 22 is set, the refresh
    // runs one transfer with it and clears ErrorKind before the transfer starts. It keeps hooks
    // off during the transfer and on after it, and it reapplies the zones filter, which leaves no
    // row in a project with no zone defined.
    void refreshRunsThePendingTransfer() {
        Session s;
        FakeUi ui(s);
        RefreshAfterTransfer(s);
        QCOMPARE(ui.transfers, 0);
        s.TransferMode = 22;
        s.ErrorKind = 3;
        s.project.view.zoneFilter = 1;
        RefreshAfterTransfer(s);
        QCOMPARE(ui.transfers, 1);
        QCOMPARE(ui.modeSeen, 22);
        QCOMPARE(ui.errorKindAtStart, 0);
        QVERIFY(!ui.hooksDuringTransfer);
        QVERIFY(s.project.EditHooksEnabled);
        QVERIFY(s.project.Strefy.Filtered()); // the window's filter is applied again
        QCOMPARE(s.project.Strefy.RowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPropagation)
#include "test_propagation.moc"
