// Differences between two projects, taking the other side's values, and the kept result
// of the last comparison.

#include "codes.h"
#include "comparisonrecord.h"
#include "globaledits.h"
#include "model.h"
#include "projectdiff.h"
#include "projecttesting.h"
#include "propagation.h"

#include <QTest>

#include <functional>

namespace {

// One row of the table-driven check: an edit applied to a default project and what the single
// resulting difference must show. Here table is the display name, item the row key as text, field
// the column heading, and first and second the texts of the untouched and the edited side.
struct FieldCase {
    // Used as the QTest row name, so each name must be distinct within FieldCases.
    const char* name;
    std::function<void(Project&)> edit;
    QString table, item, field, first, second;
};

// Writes one integer column of row key through EditRow. A false return fails the running test at
// QVERIFY, which also returns from this helper, so the write is not attempted twice.
void Set(TableStore& store, int key, int field, qint32 value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetInteger(field, value); }));
}

// Text counterpart of Set; the bytes go in as given, with trailing blanks or other bytes kept,
// which the name tests rely on.
void SetText(TableStore& store, int key, int field, const QByteArray& value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetText(field, value); }));
}

// One change of every kind of field; the second project gets it, the first stays new.
const std::vector<FieldCase>& FieldCases() {
    // The function-local static is built on first use and then shared, so the repeated
    // FieldCases() calls in loops and the _data function all see the same vector and the same
    // indices.
    static const std::vector<FieldCase> cases{
        {"address name", [](Project& p) { SetText(p.Tabela, 12, Tabela::nazwa_adr, "PARTER"); },
         "Adresy", "12", "Nazwa adresu", "ADRES NR 012", "PARTER"},
        {"address loops", [](Project& p) { Set(p.Tabela, 0, Tabela::w_systemie, 3); }, "Adresy",
         "0", "W systemie", "NIE", "LA i LB"},
        {"address type", [](Project& p) { Set(p.Tabela, 499, Tabela::typ_adr, 2); }, "Adresy",
         "499", "Typ adresu", "ROP", "czujka z kasowaniem"},
        {"address zone", [](Project& p) { Set(p.Tabela, 7, Tabela::nr_str, 5); }, "Adresy", "7",
         "Nr strefy", "BRAK", "5"},
        {"address blocked", [](Project& p) { Set(p.Tabela, 8, Tabela::blok_adr, 1); }, "Adresy",
         "8", "Blok adr", "NIE", "TAK"},
        {"zone type", [](Project& p) { Set(p.Strefy, 3, Strefy::typ_str, 1); }, "Strefy", "3",
         "Typ strefy", "TYP1", "TYP2"},
        {"device element", [](Project& p) { Set(p.MUW, 2, MUW::el_zal_3, ZoneElementCode(5)); },
         "Urządzenia wykonawcze", "02", "El z-w UW 3", "---", "STR: 05"},
        {"device delay", [](Project& p) { SetText(p.MUW, 20, MUW::czas_t_d, "00:02:30"); },
         "Urządzenia wykonawcze", "44", "T_D", "00:00", "02:30"},
        {"device switch-on", [](Project& p) { Set(p.MUW, 3, MUW::zalaczanie, 7); },
         "Urządzenia wykonawcze", "03", "Załączanie", "nigdy", "zawsze"},
        {"subordinate panel", [](Project& p) { Set(p.CP, 4, CP::w_systemie, 1); },
         "Centrale podrzędne", "4", "W systemie", "NIE", "TAK"},
        {"time limit", [](Project& p) { p.globals.TSA = QTime(0, 3, 10); }, "Ustawienia", "TSA",
         "Wartość", "02:00", "03:10"},
        {"staff", [](Project& p) { p.globals.staffPresent = true; }, "Ustawienia", "Personel",
         "Wartość", "nieob.", "obecny"},
        {"automatic change time", [](Project& p) { p.globals.autoChangeTime = QTime(6, 30, 0); },
         "Ustawienia", "Czas auto. zm.", "Wartość", "00:00:00", "06:30:00"},
        {"password", [](Project& p) { p.globals.passwordLevel2 = "905"; }, "Ustawienia", "Poziom 2",
         "Wartość", "222", "905"},
    };
    // Indices into this vector are what the data rows carry, so reordering it only renames rows;
    // removing one shrinks the run.
    return cases;
}

} // namespace

// Each slot builds fresh default Projects, so every expectation is relative to the defaults, e.g.
// "ADRES NR 012" as address 12's unedited name.
class TestProjectDiff : public QObject {
    Q_OBJECT

  private slots:
    // One row per entry of FieldCases, passing only the index because FieldCase holds a
    // std::function that QTest cannot carry as column data.
    void eachFieldKindInDisplayTexts_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < FieldCases().size(); ++i) {
            QTest::newRow(FieldCases()[i].name) << int(i);
        }
    }
    // Each case must produce exactly one difference, so an edit that also touched a derived column
    // or a second row would fail the size check.
    void eachFieldKindInDisplayTexts() {
        QFETCH(int, index);
        const FieldCase& c = FieldCases()[size_t(index)];
        Project a;
        Project b;
        c.edit(b);
        const ProjectComparison result = DiffProjects(a, b, CompareSource::File);
        QCOMPARE(result.differences.size(), size_t(1));
        const Difference& d = result.differences.front();
        QCOMPARE(d.table, c.table);
        QCOMPARE(d.itemText, c.item);
        QCOMPARE(d.fieldText, c.field);
        QCOMPARE(d.first, c.first);
        QCOMPARE(d.second, c.second);
        // Only items of the "Ustawienia" table whose item text starts with "Poziom" may be flagged
        // secret; here that is the password case alone, and every other case must come out not
        // secret.
        QCOMPARE(d.secret, c.table == QLatin1String("Ustawienia") &&
                               c.item.startsWith(QLatin1String("Poziom")));
        // And the other way round, with the values swapped.
        const ProjectComparison back = DiffProjects(b, a, CompareSource::File);
        // Swapping the arguments must swap first and second and nothing else, so the comparison
        // has no side-dependent filtering when the source is a file.
        QCOMPARE(back.differences.size(), size_t(1));
        QCOMPARE(back.differences.front().first, c.second);
        QCOMPARE(back.differences.front().second, c.first);
        // A project against itself yields no differences, which also shows that the edit leaves
        // nothing that compares unequal to itself.
        QVERIFY(DiffProjects(b, b, CompareSource::File).Equal());
    }

    // Against the panel, names are compared in the form the panel stores them, so trailing blanks
    // and the differing trailing bytes on both sides count as equal.
    void namesCompareAsThePanelHoldsThem() {
        Project a;
        Project b;
        SetText(a.Tabela, 3, Tabela::nazwa_adr, "PARTER");
        SetText(b.Tabela, 3, Tabela::nazwa_adr, "PARTER      ");
        SetText(a.Strefy, 2, Strefy::nazwa_strefy, "HALA");
        SetText(b.Strefy, 2, Strefy::nazwa_strefy, "HALA        ");
        SetText(a.MUW, 9, MUW::nazwa_uw, "SYRENA\x01");
        SetText(b.MUW, 9, MUW::nazwa_uw, "SYRENA ");
        // All three pairs differ only at their ends, so a single reported difference here would
        // mean padding is not being ignored.
        QVERIFY(DiffProjects(a, b, CompareSource::Panel).Equal());

        // A blank inside or in front of a name is a difference; Polish letters survive.
        SetText(b.Tabela, 3, Tabela::nazwa_adr, " PARTER");
        SetText(b.Strefy, 2, Strefy::nazwa_strefy, "HALA \xa3\xd3\x8c");
        // Differences come in table order, addresses before zones, which is why index 0 is the
        // address and index 1 the zone.
        const ProjectComparison result = DiffProjects(a, b, CompareSource::Panel);
        QCOMPARE(result.differences.size(), size_t(2));
        QCOMPARE(result.differences[0].second, QStringLiteral(" PARTER"));
        QCOMPARE(result.differences[1].second, QStringLiteral("HALA ŁÓŚ"));
        QCOMPARE(result.differences[1].first, QStringLiteral("HALA"));
    }

    // Columns that mirror another table, such as an address's zone name, are rewritten
    // automatically and must not be reported again.
    void derivedColumnsAreNoDifferencesOfTheirOwn() {
        Project a;
        Project b;
        // Both sides put the same three addresses into zone 4, so the baseline comparison is equal
        // and later differences come only from the zone edits.
        for (Project* p : {&a, &b}) {
            for (int address : {10, 11, 12}) {
                Set(p->Tabela, address, Tabela::nr_str, 4);
            }
        }
        QVERIFY(DiffProjects(a, b, CompareSource::File).Equal());
        // Renaming and blocking zone 4 rewrites three addresses' zone columns: only the
        // zone's own fields differ.
        SetText(b.Strefy, 4, Strefy::nazwa_strefy, "MAGAZYN");
        Set(b.Strefy, 4, Strefy::blok_str, 1);
        // The rename has already reached address 11's derived zone-name column, yet the comparison
        // below must still report only the two zone fields.
        QCOMPARE(FieldOf(b.Tabela, 11, Tabela::nazwa_strefy), QByteArray("MAGAZYN"));
        ProjectComparison result = DiffProjects(a, b, CompareSource::File);
        QCOMPARE(result.differences.size(), size_t(2));
        for (const Difference& d : result.differences) {
            QCOMPARE(d.table, QStringLiteral("Strefy"));
        }
        // Moving an address into a zone that had none defines it: only nr_str differs.
        Project c;
        // Moving address 200 into zone 9 makes zone 9 defined as a side effect, but that derived
        // change is not counted; the one difference is the address's zone number.
        Set(c.Tabela, 200, Tabela::nr_str, 9);
        result = DiffProjects(Project(), c, CompareSource::File);
        QCOMPARE(result.differences.size(), size_t(1));
        QCOMPARE(result.differences[0].fieldText, QStringLiteral("Nr strefy"));
    }

    // Against the panel, passwords and the panel clock are skipped and named in notCompared, so a
    // cleared level-1 password, a changed level-3 password and a set clock still compare equal.
    void passwordsAndClockLeftOutAgainstThePanel() {
        Project project;
        Project panel;
        panel.globals.passwordLevel1.clear();
        panel.globals.passwordLevel3 = "9999";
        panel.globals.panelClock.SetDate(QDate(2001, 1, 1));
        panel.globals.panelClock.SetTime(QTime(3, 4, 5));
        ProjectComparison result = DiffProjects(project, panel, CompareSource::Panel);
        QVERIFY(result.Equal());
        QVERIFY(!result.notCompared.isEmpty());
        QVERIFY(!result.notCompared.contains(QChar('\n')));
        QVERIFY(result.notCompared.contains(QStringLiteral("haseł")));
        // Panel comparisons count 7 global items plus the same 574 row items, 581 in all; against
        // a file the count is 10 + 574 = 584, the three extra items being what passwords add.
        QCOMPARE(result.comparedItems, 7 + 500 + 50 + 20 + 4);

        // Against a file the passwords count; a file holds no clock.
        result = DiffProjects(project, panel, CompareSource::File);
        // Against a file, the two password changes become the only differences, in level order;
        // the clock is still not compared but is not mentioned in notCompared.
        QCOMPARE(result.differences.size(), size_t(2));
        QVERIFY(result.notCompared.isEmpty());
        QCOMPARE(result.comparedItems, 10 + 500 + 50 + 20 + 4);
        QCOMPARE(result.differences[0].itemText, QStringLiteral("Poziom 1"));
        QCOMPARE(result.differences[1].itemText, QStringLiteral("Poziom 3"));
    }

    // Settings a file did not hold (a 1.6 file has no staff settings) are no values to
    // compare, take or send, whichever side lacks them; the comparison says so.
    void settingsAFileDidNotHoldAreNotCompared_data() {
        // Each side can independently lack the staff settings; the source column chooses between
        // the 7 and the 10 global items.
        QTest::addColumn<bool>("firstOld");
        QTest::addColumn<bool>("secondOld");
        QTest::addColumn<int>("source");
        QTest::newRow("first from 1.6") << true << false << int(CompareSource::File);
        QTest::newRow("second from 1.6") << false << true << int(CompareSource::File);
        QTest::newRow("both from 1.6") << true << true << int(CompareSource::File);
        QTest::newRow("project from 1.6 against the panel")
            << true << false << int(CompareSource::Panel);
    }
    void settingsAFileDidNotHoldAreNotCompared() {
        QFETCH(bool, firstOld);
        QFETCH(bool, secondOld);
        QFETCH(int, source);
        Project first;
        Project second;
        first.ProjectFileName = QStringLiteral("/obiekty/stary.prc");
        second.ProjectFileName = QStringLiteral("/obiekty/inny.prc");
        if (firstOld) {
            first.globals.staffSettingsAbsentFrom = "1.6";
        }
        if (secondOld) {
            second.globals.staffSettingsAbsentFrom = "1.6";
        }
        // All three staff settings differ from the first side's defaults, and TAR differs too, so
        // TAR is the one difference that is never suppressed.
        second.globals.staffPresent = true;
        second.globals.autoChange = true;
        second.globals.autoChangeTime = QTime(6, 0, 0);
        second.globals.TAR = QTime(0, 1, 0);
        const ProjectComparison result = DiffProjects(first, second, CompareSource(source));
        QCOMPARE(result.differences.size(), size_t(1));
        QCOMPARE(result.differences[0].itemText, QStringLiteral("TAR"));
        // Worked count: against a file 10 - 3 + 574 = 581, against the panel 7 - 3 + 574 = 578,
        // with the three staff items dropped whichever side lacks them.
        const int globals = source == int(CompareSource::Panel) ? 7 : 10;
        QCOMPARE(result.comparedItems, globals - 3 + 500 + 50 + 20 + 4);
        const QString note = QStringLiteral("Personel, auto. zm., Czas auto. zm. w %1: brak w "
                                            "pliku (wersja 1.6), nie porównano.");
        QCOMPARE(result.notCompared.contains(note.arg(QStringLiteral("stary.prc"))), firstOld);
        QCOMPARE(result.notCompared.contains(note.arg(QStringLiteral("inny.prc"))), secondOld);
        // The password note appears only when comparing against the panel, independently of the
        // staff-settings note.
        QCOMPARE(result.notCompared.contains(QStringLiteral("haseł")),
                 source == int(CompareSource::Panel));
        // Nothing to take either: the first keeps its own.
        QCOMPARE(TakeDifferences(first, second, result.differences), 1);
        QVERIFY(!first.globals.staffPresent);
    }

    // The staff settings become the project's own once the user sets one of them; undo
    // brings back that the file did not hold them.
    void settingTheStaffSettingsMakesThemHeld() {
        // A present but empty version marks the staff settings as not held, with no version number
        // in the text; settings outside that group, such as TAR, report no absence.
        Project project;
        project.globals.staffSettingsAbsentFrom = "";
        QCOMPARE(AbsentSettingText(project.globals, GlobalItem::autoChange),
                 QStringLiteral("brak w pliku (bez numeru wersji)"));
        QVERIFY(!AbsentSettingText(project.globals, GlobalItem::TAR));
        // Clearing the history makes the following Undo calls revert just the single setter calls
        // below.
        project.history.Clear();
        Project panel;
        panel.globals.autoChangeTime = QTime(5, 0, 0);
        // The panel's different automatic change time is hidden because the project does not hold
        // the staff settings.
        QVERIFY(DiffProjects(project, panel, CompareSource::Panel).Equal());

        // Setting autoChange to the value already shown still marks the whole group held, so the
        // panel's 05:00 time now differs from the project's own.
        SetAutoChange(project, false); // the value shown, now chosen
        QVERIFY(!project.globals.staffSettingsAbsentFrom);
        const ProjectComparison result = DiffProjects(project, panel, CompareSource::Panel);
        QCOMPARE(result.differences.size(), size_t(1));
        QCOMPARE(result.differences[0].itemText, QStringLiteral("Czas auto. zm."));
        // Undo restores the empty-but-present marker and with it the equal comparison.
        QVERIFY(project.history.Undo());
        QCOMPARE(project.globals.staffSettingsAbsentFrom, std::optional<QByteArray>(""));
        QVERIFY(DiffProjects(project, panel, CompareSource::Panel).Equal());
        SetStaffPresent(project, true);
        QVERIFY(!project.globals.staffSettingsAbsentFrom);
        QVERIFY(project.history.Undo());
        // Setting the time to the panel's value makes the group held and also removes the one
        // difference, so the result is equal again.
        SetAutoChangeTime(project, QTime(5, 0, 0));
        QVERIFY(!project.globals.staffSettingsAbsentFrom);
        QVERIFY(DiffProjects(project, panel, CompareSource::Panel).Equal());
    }

    // Differing items are ordered as a full send would go: global items first, then addresses,
    // zones, subordinate panels and devices, each by ascending key regardless of the order of the
    // edits.
    void differencesInTheOrderOfAFullSend() {
        Project a;
        Project b;
        Set(b.MUW, 1, MUW::w_systemie, 1);
        Set(b.CP, 2, CP::w_systemie, 1);
        Set(b.Strefy, 50, Strefy::typ_str, 1);
        Set(b.Tabela, 300, Tabela::typ_adr, 1);
        Set(b.Tabela, 300, Tabela::blok_adr, 1);
        Set(b.Tabela, 5, Tabela::blok_adr, 1);
        b.globals.TP = QTime(0, 1, 0);
        const ProjectComparison result = DiffProjects(a, b, CompareSource::File);
        const std::vector<DiffItem> items = result.DifferingItems();
        const std::vector<DiffItem> expected{{std::nullopt, int(GlobalItem::TP)},
                                             {TableId::Tabela, 5},
                                             {TableId::Tabela, 300},
                                             {TableId::Strefy, 50},
                                             {TableId::CP, 2},
                                             {TableId::MUW, 1}};
        QVERIFY(items == expected);
        // Seven differences for six items, because address 300 differs in two columns.
        QCOMPARE(result.differences.size(), size_t(7));
        // Within a row, the grid's column order.
        QCOMPARE(result.differences[2].fieldText, QStringLiteral("Typ adresu"));
        QCOMPARE(result.differences[3].fieldText, QStringLiteral("Blok adr"));

        // PerTable gives one entry per table that differs, in the same send order; the address
        // table has two items and three differences (address 5 plus two columns of 300).
        const std::vector<TableDifferences> tables = result.PerTable();
        QCOMPARE(tables.size(), size_t(5));
        const int items_[] = {1, 2, 1, 1, 1};
        const int differences[] = {1, 3, 1, 1, 1};
        for (size_t i = 0; i < tables.size(); ++i) {
            QCOMPARE(tables[i].items, items_[i]);
            QCOMPARE(tables[i].differences, differences[i]);
        }
        QCOMPARE(tables[3].table, QStringLiteral("Centrale podrzędne"));
    }

    // Five differences arise: zone 6's name, address 40's zone, address 41's type, device 7's
    // first element and TAR.
    void takingTheOtherSidesValuesIsOneChange() {
        Project project;
        Project panel;
        SetText(panel.Strefy, 6, Strefy::nazwa_strefy, "KOTLOWNIA   ");
        Set(panel.Tabela, 40, Tabela::nr_str, 6);
        Set(panel.Tabela, 41, Tabela::typ_adr, 1);
        Set(panel.MUW, 7, MUW::el_zal_1, AddressElementCode(40));
        panel.globals.TAR = QTime(0, 1, 0);
        project.ProjectChanged = false;
        const ProjectComparison before = DiffProjects(project, panel, CompareSource::Panel);
        QCOMPARE(before.differences.size(), size_t(5));

        // Take all but the address type.
        std::vector<Difference> chosen;
        for (const Difference& d : before.differences) {
            if (d.fieldText != QLatin1String("Typ adresu")) {
                chosen.push_back(d);
            }
        }
        // Four chosen differences give a return of 4, the count of values actually written.
        QCOMPARE(TakeDifferences(project, panel, chosen), 4);
        QVERIFY(project.ProjectChanged);
        QVERIFY(project.EditHooksEnabled);
        // The derived columns follow at once.
        QCOMPARE(FieldOf(project.Tabela, 40, Tabela::nazwa_strefy), QByteArray("KOTLOWNIA   "));
        // Address 40 now sits in zone 6, so the zone becomes defined and the address's derived
        // zone name copies the taken name, trailing blanks included.
        QCOMPARE(FieldOf(project.Strefy, 6, Strefy::zdef_str), QByteArray("1"));
        const ProjectComparison after = DiffProjects(project, panel, CompareSource::Panel);
        QCOMPARE(after.differences.size(), size_t(1));
        QCOMPARE(after.differences[0].fieldText, QStringLiteral("Typ adresu"));

        // One undo step takes every taken value back, the derived columns with them.
        QCOMPARE(project.history.UndoName(), QStringLiteral("przyjęcie różnic"));
        // The whole take is one history step named as shown; undoing it restores all four values
        // and the derived columns, giving back the five differences.
        QVERIFY(project.history.Undo());
        QCOMPARE(DiffProjects(project, panel, CompareSource::Panel).differences.size(), size_t(5));
        QCOMPARE(FieldOf(project.Tabela, 40, Tabela::nazwa_strefy),
                 FieldOf(Project().Tabela, 40, Tabela::nazwa_strefy));
        QVERIFY(project.history.Redo());
        QCOMPARE(DiffProjects(project, panel, CompareSource::Panel).differences.size(), size_t(1));

        // A value changed in the project since the comparison is not overwritten.
        Project edited;
        Project other;
        Set(other.Tabela, 1, Tabela::blok_adr, 1);
        const ProjectComparison stale = DiffProjects(edited, other, CompareSource::File);
        // After the comparison the project's value changes to what the other side had, and the
        // other side moves away; each taken difference is checked against the project's current
        // value, so this stale one is skipped.
        Set(edited.Tabela, 1, Tabela::blok_adr, 1);
        Set(other.Tabela, 1, Tabela::blok_adr, 0);
        edited.ProjectChanged = false;
        QCOMPARE(TakeDifferences(edited, other, stale.differences), 0);
        QCOMPARE(FieldOf(edited.Tabela, 1, Tabela::blok_adr), QByteArray("1"));
        QVERIFY(!edited.ProjectChanged);
    }

    // A scratch copy holds every kind of field of its source, the passwords included, so
    // that what a read leaves out compares equal.
    void copyingTheConfigurationLeavesNoDifference() {
        Project source;
        for (const FieldCase& c : FieldCases()) {
            // Every field kind is applied to the source, plus a non-default level-1 password.
            c.edit(source);
        }
        source.globals.passwordLevel1 = "4321";
        Project scratch;
        // The copy reports at least one written value per field kind.
        QVERIFY(CopyConfiguration(scratch, source) >= int(FieldCases().size()));
        QVERIFY(DiffProjects(scratch, source, CompareSource::File).Equal());
        // Equal snapshots confirm the copy beyond what the diff compares, including the passwords.
        QCOMPARE(ConfigurationSnapshot(scratch), ConfigurationSnapshot(source));
        // A second copy over an identical configuration writes nothing and returns 0.
        QCOMPARE(CopyConfiguration(scratch, source), 0);
    }

    void lastComparisonLastsWhileTheConfigurationDoes() {
        Project project;
        Project panel;
        Set(panel.Tabela, 3, Tabela::blok_adr, 1);
        // A fixed timestamp keeps the statement text deterministic; its seconds are dropped when
        // stated.
        const QDateTime when(QDate(2026, 12, 13), QTime(10, 42, 5));
        // Record keeps the result tied to the project's configuration; Current returns it only
        // while that configuration is unchanged.
        project.lastComparison.Record(project, DiffProjects(project, panel, CompareSource::Panel),
                                      when, QStringLiteral("/dev/ttyS0"));
        std::optional<ComparisonResult> kept = project.lastComparison.Current(project);
        QVERIFY(kept.has_value());
        QCOMPARE(kept->differences, 1);
        // 581 is the panel-side item count, 7 + 574.
        QCOMPARE(kept->items, 581);
        const QString notCompared = QStringLiteral(" Nie porównano haseł poziomów ani daty i "
                                                   "czasu centrali (centrala nie oddaje haseł, "
                                                   "jej zegar biegnie).");
        QCOMPARE(kept->Statement(),
                 QStringLiteral("Konfiguracja różni się od centrali: sprawdzono 13.12.2026 "
                                "10:42, 581 pozycji, 1 różnica.") +
                     notCompared);

        // The view state and the panel's clock are not the configuration.
        project.view.addressSortColumn = 6;
        project.globals.panelClock.SetTime(QTime(1, 2, 3));
        // Neither the view sort column nor the panel clock belongs to the configuration, so the
        // kept result survives both changes.
        QVERIFY(project.lastComparison.Current(project));
        // A row or a setting changed by any path ends it.
        Set(project.Tabela, 3, Tabela::blok_adr, 1);
        QVERIFY(!project.lastComparison.Current(project));
        project.lastComparison.Record(project, DiffProjects(project, panel, CompareSource::Panel),
                                      when, QString());
        const QString equal = QStringLiteral("Konfiguracja zgodna z centralą: sprawdzono "
                                             "13.12.2026 10:42, 581 pozycji.") +
                              notCompared;
        // The re-recorded comparison is equal and is stated without a count of differences.
        QCOMPARE(project.lastComparison.Current(project)->Statement(), equal);
        // A comparison with a file, stated as one, is kept beside the one with the panel.
        project.lastComparison.Record(project, DiffProjects(project, panel, CompareSource::File),
                                      when, QStringLiteral("inny.prc"));
        QCOMPARE(project.lastComparison.Current(project)->Statement(),
                 QStringLiteral("Konfigurację porównano z plikiem inny.prc, nie z centralą: "
                                "zgodna, sprawdzono 13.12.2026 10:42, 584 pozycje. Daty i czasu "
                                "centrali nie porównano (plik ich nie ma)."));
        QCOMPARE(project.lastComparison.WithPanel(project)->Statement(), equal);
        // Passwords are part of the configuration: changing one ends the result, and restoring the
        // default revives it, so Current compares content rather than counting edits.
        project.globals.passwordLevel1 = "12";
        QVERIFY(!project.lastComparison.Current(project));
        project.globals.passwordLevel1 = project.defaults.passwordLevel1;
        QVERIFY(project.lastComparison.Current(project));
        // A new project drops the kept comparison.
        NewProject(project);
        QVERIFY(!project.lastComparison.Current(project));
    }

    // The rows cover each plural form the Polish word takes: singular for 1, one form for 2 and
    // 22, and another for 0, 5 and 12.
    void polishCounts_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << QStringLiteral("1 różnica");
        QTest::newRow("2") << 2 << QStringLiteral("2 różnice");
        QTest::newRow("5") << 5 << QStringLiteral("5 różnic");
        QTest::newRow("12") << 12 << QStringLiteral("12 różnic");
        QTest::newRow("22") << 22 << QStringLiteral("22 różnice");
        QTest::newRow("0") << 0 << QStringLiteral("0 różnic");
    }
    // CountOf takes the singular, the 2-to-4 form and the many form, and picks the form by the
    // rules the rows above demonstrate.
    void polishCounts() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(CountOf(n, QStringLiteral("różnica"), QStringLiteral("różnice"),
                         QStringLiteral("różnic")),
                 text);
    }
};

// Runs the slots without a GUI application object, since none of the tests need widgets.
QTEST_GUILESS_MAIN(TestProjectDiff)
#include "test_projectdiff.moc"
