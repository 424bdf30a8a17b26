/*
 * Tests the in-memory project model: the contents of a new project, the mapping from stored field
 * values to displayed text and editor code lists, the time-limit and device-label helpers, the
 * fixed values forced onto certain device outputs, and the table descriptions that drive the
 * grids, filters and selection list. Each slot builds its own Project, so no state carries over
 * between tests. Data-driven slots come in pairs, where the _data slot fills rows and the slot of
 * the same name fetches and checks one row at a time.
 */
#include "codes.h"
#include "model.h"
#include "projecttesting.h"
#include "session.h"

#include <QTest>

// Registering TableId with the meta-type system lets it be used directly as a QTest data column in
// gridColumns_data and fetched with QFETCH; displayTexts_data passes the table as an int instead.
Q_DECLARE_METATYPE(TableId)

class TestModel : public QObject {
    Q_OBJECT

  private slots:
    // A fresh Project comes pre-filled with 500 address rows, 50 zones, 20 devices and 4 panels,
    // each named with a fixed 12-character text.
    void newProjectRowsAndNames() {
        Project p;
        QCOMPARE(p.Tabela.RowCount(), 500);
        QCOMPARE(p.Strefy.RowCount(), 50);
        QCOMPARE(p.MUW.RowCount(), 20);
        QCOMPARE(p.CP.RowCount(), 4);
        // Address names pad the key to three digits, so key 7 gives "007" and the last key, 499,
        // gives "499".
        QCOMPARE(FieldOf(p.Tabela, 7, Tabela::nazwa_adr), QByteArray("ADRES NR 007"));
        QCOMPARE(FieldOf(p.Tabela, 42, Tabela::nazwa_adr), QByteArray("ADRES NR 042"));
        QCOMPARE(FieldOf(p.Tabela, 499, Tabela::nazwa_adr), QByteArray("ADRES NR 499"));
        QCOMPARE(FieldOf(p.Strefy, 5, Strefy::nazwa_strefy), QByteArray("STREFA NR 05"));
        QCOMPARE(FieldOf(p.Strefy, 50, Strefy::nazwa_strefy), QByteArray("STREFA NR 50"));
        QCOMPARE(FieldOf(p.MUW, 1, MUW::nazwa_uw), QByteArray("URZ WY NR 01"));
        QCOMPARE(FieldOf(p.MUW, 4, MUW::nazwa_uw), QByteArray("URZ WY NR 04"));
        // Device names use the device label rather than the row number, so row 5 is named "URZ WY
        // NR 11", matching UwLabel(5).
        QCOMPARE(FieldOf(p.MUW, 5, MUW::nazwa_uw), QByteArray("URZ WY NR 11"));
        QCOMPARE(FieldOf(p.MUW, 20, MUW::nazwa_uw), QByteArray("URZ WY NR 44"));
        for (TableId table : kAllTables) {
            // Only the three tables that have a name column are checked for length. The panel
            // table gets -1 and is skipped, so every name in the other tables is held to 12
            // characters.
            const int nameField = table == TableId::Tabela   ? int(Tabela::nazwa_adr)
                                  : table == TableId::Strefy ? int(Strefy::nazwa_strefy)
                                  : table == TableId::MUW    ? int(MUW::nazwa_uw)
                                                             : -1;
            for (const auto& [key, row] : RowsByKey(p.Table(table))) {
                if (nameField >= 0) {
                    QCOMPARE(row[size_t(nameField)].text.size(), 12);
                }
            }
        }
    }

    // First puts a panel in the system, changes the view state and sets a file name, then checks
    // that NewProject resets all of them along with the global settings.
    void newProjectSettings() {
        Project p;
        EditRow(p.CP, 2, [](TableStore& s) { s.SetInteger(CP::w_systemie, 1); });
        p.view.addressFilter = 2;
        p.view.muwSortColumn = 5;
        p.ProjectFileName = QStringLiteral("/tmp/x.prc");
        NewProject(p);
        QCOMPARE(p.globals.TAR, QTime(0, 0, 40));
        QCOMPARE(p.globals.TP, QTime(0, 0, 40));
        QCOMPARE(p.globals.TS, QTime(0, 1, 30));
        QCOMPARE(p.globals.TSA, QTime(0, 2, 0));
        // Only the length and the digit-only content of each password are checked, so the digits
        // themselves are not pinned.
        QCOMPARE(p.globals.passwordLevel1.size(), 2);
        QCOMPARE(p.globals.passwordLevel2.size(), 3);
        QCOMPARE(p.globals.passwordLevel3.size(), 4);
        for (const QByteArray& pw :
             {p.globals.passwordLevel1, p.globals.passwordLevel2, p.globals.passwordLevel3}) {
            for (char c : pw) {
                QVERIFY(c >= '0' && c <= '9');
            }
        }
        QVERIFY(!p.globals.staffPresent);
        QVERIFY(!p.globals.autoChange);
        QCOMPARE(p.globals.autoChangeTime, QTime(0, 0, 0));
        QCOMPARE(p.globals.panelClock.OffsetSeconds(), 0); // the computer's own time
        QVERIFY(p.view == ViewState{});
        // The panel row edited before NewProject is back to "0", which shows NewProject rewrites
        // the table contents and does not just reset the settings.
        QCOMPARE(FieldOf(p.CP, 2, CP::w_systemie), QByteArray("0"));
        QCOMPARE(p.ProjectFileName, QStringLiteral("beznazwy"));
        QVERIFY(!p.ProjectChanged);
        QVERIFY(p.EditHooksEnabled);
        // After a reset no filter is active.
        QVERIFY(!p.Tabela.Filtered());
        // Sorted by zone, then by address number.
        QCOMPARE(p.Tabela.IndexName(), QByteArray("i_nr_str"));
    }

    // Derives the expected outputs from each device's place. A device in group 1 or higher at
    // position 1 or 2 is fixed: position 1 switches on with code 2, position 2 with code 5, and
    // both switch off with code 1. Every other device gets 0 for both.
    void newProjectFixedOutputs() {
        Project p;
        for (int nr = 1; nr <= 20; ++nr) {
            const UwPlace place = UwPlaceOf(nr);
            // For example, nr 5 (label 11) is group 1, position 1, so it expects "2". Nr 7 (label
            // 13) is position 3 and expects "0".
            const bool fixed = place.group >= 1 && place.position <= 2;
            const QByteArray switchOn = !fixed ? "0" : place.position == 1 ? "2" : "5";
            QCOMPARE(FieldOf(p.MUW, nr, MUW::zalaczanie), switchOn);
            QCOMPARE(FieldOf(p.MUW, nr, MUW::styki), QByteArray("0"));
            QCOMPARE(FieldOf(p.MUW, nr, MUW::wylaczanie), QByteArray(fixed ? "1" : "0"));
        }
    }

    // Every new address row starts outside any zone, so the zone-derived columns hold dash
    // placeholders whose widths are 12, 4, 3 and 3 characters.
    void newProjectZoneColumns() {
        Project p;
        for (const auto& [key, row] : RowsByKey(p.Tabela)) {
            QCOMPARE(row[Tabela::nr_str].number, NO_ZONE);
            // This check does not depend on the row. It only confirms that the stored value "51"
            // is shown as "BRAK".
            QCOMPARE(DisplayText(TableId::Tabela, Tabela::nr_str, "51"), QStringLiteral("BRAK"));
            QCOMPARE(row[Tabela::nazwa_strefy].text, QByteArray("------------"));
            QCOMPARE(row[Tabela::typ_str].text, QByteArray("----"));
            QCOMPARE(row[Tabela::zdef_str].text, QByteArray("---"));
            QCOMPARE(row[Tabela::blok_str].text, QByteArray("---"));
        }
        for (const auto& [key, row] : RowsByKey(p.Strefy)) {
            // No zone starts out defined.
            QCOMPARE(row[Strefy::zdef_str].number, 0);
        }
    }

    // The expected results are pinned as exact pairs. For example, 45:30 becomes 39:30, 59:59
    // becomes 39:50 and 39:50 is kept. Values below a minute map as listed, such as 00:51 to zero.
    void normaliseTimeLimit_data() {
        QTest::addColumn<QTime>("in");
        QTest::addColumn<QTime>("out");
        QTest::newRow("00:41") << QTime(0, 0, 41) << QTime(0, 0, 50);
        QTest::newRow("00:49") << QTime(0, 0, 49) << QTime(0, 0, 40);
        QTest::newRow("00:55") << QTime(0, 0, 55) << QTime(0, 0, 50);
        QTest::newRow("00:51") << QTime(0, 0, 51) << QTime(0, 0, 0);
        QTest::newRow("00:59") << QTime(0, 0, 59) << QTime(0, 0, 50);
        QTest::newRow("40:00") << QTime(0, 40, 0) << QTime(0, 0, 0);
        QTest::newRow("45:30") << QTime(0, 45, 30) << QTime(0, 39, 30);
        QTest::newRow("59:59") << QTime(0, 59, 59) << QTime(0, 39, 50);
        QTest::newRow("39:50") << QTime(0, 39, 50) << QTime(0, 39, 50);
        QTest::newRow("00:00") << QTime(0, 0, 0) << QTime(0, 0, 0);
        // With a non-zero hour, the hour and minutes are kept and only the seconds change, so
        // 01:02:03 becomes 01:02:00.
        QTest::newRow("hour passes") << QTime(1, 2, 3) << QTime(1, 2, 0);
    }
    void normaliseTimeLimit() {
        QFETCH(QTime, in);
        QFETCH(QTime, out);
        QCOMPARE(NormaliseTimeLimit(in), out);
    }

    // Labels are consistent with the first digit being the device's group of four and the second
    // its position within it: nr 1 gives "01", nr 5 gives "11" and nr 20 gives "44".
    void uwLabel_data() {
        QTest::addColumn<int>("nr");
        QTest::addColumn<QString>("label");
        for (auto [nr, label] : std::initializer_list<std::pair<int, const char*>>{
                 {1, "01"}, {4, "04"}, {5, "11"}, {8, "14"}, {17, "41"}, {20, "44"}}) {
            QTest::addRow("%d", nr) << nr << QString::fromLatin1(label);
        }
    }
    void uwLabel() {
        QFETCH(int, nr);
        QFETCH(QString, label);
        QCOMPARE(UwLabel(nr), label);
    }

    // Each row gives the table, field, stored bytes and the expected on-screen text.
    void displayTexts_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        auto row = [](const char* name, TableId t, int f, const char* stored, const char* shown) {
            QTest::newRow(name) << int(t) << f << QByteArray(stored) << QString::fromUtf8(shown);
        };
        // Element codes 200 to 249 are shown as zones 01 to 50, so 200 gives "STR: 01". Codes 1000
        // to 1499 are shown as addresses 000 to 499.
        row("el 200", TableId::MUW, MUW::el_zal_1, "200", "STR: 01");
        row("el 249", TableId::MUW, MUW::el_zal_2, "249", "STR: 50");
        row("el 1000", TableId::MUW, MUW::el_zal_3, "1000", "ADR: 000");
        row("el 1499", TableId::MUW, MUW::el_zal_4, "1499", "ADR: 499");
        // A zero element is shown as "---". A code outside both ranges, such as 250, falls back to
        // its raw stored text.
        row("el 0", TableId::MUW, MUW::el_zal_1, "0", "---");
        row("el unknown", TableId::MUW, MUW::el_zal_1, "250", "250");
        row("typ_adr 2", TableId::Tabela, Tabela::typ_adr, "2", "czujka z kasowaniem");
        row("typ_adr 1", TableId::Tabela, Tabela::typ_adr, "1", "czujka bez kasowania");
        row("loops 3", TableId::Tabela, Tabela::w_systemie, "3", "LA i LB");
        row("zone 12", TableId::Tabela, Tabela::nr_str, "12", "12");
        row("no zone", TableId::Tabela, Tabela::nr_str, "51", "BRAK");
        // A stored placeholder passes through unchanged, while a stored zone type code becomes its
        // type name, so "1" gives "TYP2".
        row("placeholder", TableId::Tabela, Tabela::typ_str, "----", "----");
        row("zone type", TableId::Tabela, Tabela::typ_str, "1", "TYP2");
        row("switch-on", TableId::MUW, MUW::zalaczanie, "2", "alarm 2-go stopna");
        row("switch-off", TableId::MUW, MUW::wylaczanie, "1", "koniec waruknu załączenia");
        row("contacts", TableId::MUW, MUW::styki, "1", "NC");
        row("label", TableId::MUW, MUW::nr_uw, "5", "11");
        // Delays are stored as hh:mm:ss but shown as mm:ss.
        row("delay", TableId::MUW, MUW::czas_t_d, "00:01:30", "01:30");
        row("zone defined", TableId::Strefy, Strefy::zdef_str, "1", "TAK");
        row("panel", TableId::CP, CP::w_systemie, "0", "NIE");
        // Name bytes are stored in a single-byte encoding, and DisplayText converts them to the
        // Unicode text shown here.
        row("name", TableId::Tabela, Tabela::nazwa_adr, "\xa3\xd3\x8c", "ŁÓŚ");
    }
    void displayTexts() {
        QFETCH(int, table);
        QFETCH(int, field);
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QCOMPARE(DisplayText(TableId(table), field, stored), shown);
    }

    // The editor lists codes in its own order rather than numeric order, so address types come as
    // 0, 2, 1.
    void editorOrderOfCodes() {
        QList<int> order;
        for (const CodeEntry& e : Codes(TableId::Tabela, Tabela::typ_adr)) {
            order << e.code;
        }
        QCOMPARE(order, (QList<int>{0, 2, 1}));
        const auto& elements = Codes(TableId::MUW, MUW::el_zal_1);
        // 551 entries is 1 + 50 + 500. Index 1 holds the first zone code (200) and index 51 the
        // first address code (1000), which matches the ranges in displayTexts.
        QCOMPARE(elements.size(), size_t(551));
        QCOMPARE(elements[1].code, 200);
        QCOMPARE(elements[51].code, 1000);
        QCOMPARE(Codes(TableId::MUW, MUW::zalaczanie).size(), size_t(8));
        // Free-text fields have no code list.
        QVERIFY(Codes(TableId::Tabela, Tabela::nazwa_adr).empty());
    }

    void fixedOutputsSurviveEdits() {
        Project p;
        p.EditHooksEnabled = false; // the device hook acts regardless
        // EditRow reports whether the edit was applied. Device 5 is fixed (group 1, position 1),
        // so its switch-on, contacts and switch-off values are forced back to 2, 0 and 1, while
        // the name is kept.
        QVERIFY(EditRow(p.MUW, 5, [](TableStore& s) {
            s.SetInteger(MUW::zalaczanie, 7);
            s.SetInteger(MUW::styki, 1);
            s.SetInteger(MUW::wylaczanie, 0);
            s.SetText(MUW::nazwa_uw, "POMPA");
        }));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::zalaczanie), QByteArray("2"));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::styki), QByteArray("0"));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::wylaczanie), QByteArray("1"));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::nazwa_uw), QByteArray("POMPA"));
        // An edit marks the project changed even with the edit hooks turned off.
        QVERIFY(p.ProjectChanged);
        // Devices 01-04 and positions 3-4 keep what they are given.
        for (int nr : {1, 7, 20}) {
            // Device 1 is in group 0, device 7 is at position 3 and device 20 at position 4, so
            // none of them is fixed and each keeps the 7 it was given.
            EditRow(p.MUW, nr, [](TableStore& s) { s.SetInteger(MUW::zalaczanie, 7); });
            QCOMPARE(FieldOf(p.MUW, nr, MUW::zalaczanie), QByteArray("7"));
        }
    }

    void fixedOutputHiddenByFilterKeepsItsValues() {
        Project p;
        EditRow(p.MUW, 6, [](TableStore& s) { s.SetInteger(MUW::w_systemie, 1); });
        EditRow(p.MUW, 7, [](TableStore& s) { s.SetInteger(MUW::w_systemie, 1); });
        // Filter choice 1 together with FilterRadioClick restricts the device grid to the two rows
        // just put into the system.
        p.view.muwFilter = 1;
        p.View(TableId::MUW).FilterRadioClick();
        QCOMPARE(p.MUW.RowCount(), 2);
        // Taking device 12 out of the system hides it as it is stored; its fixed values
        // must hold all the same, and no other row may be touched.
        QVERIFY(EditRow(p.MUW, 6, [](TableStore& s) {
            s.SetInteger(MUW::w_systemie, 0);
            s.SetInteger(MUW::zalaczanie, 0);
        }));
        // FieldOf still reads row 6 after it has left the filtered view.
        QCOMPARE(p.MUW.RowCount(), 1);
        QCOMPARE(FieldOf(p.MUW, 6, MUW::zalaczanie), QByteArray("5"));
        QCOMPARE(FieldOf(p.MUW, 7, MUW::zalaczanie), QByteArray("0"));
    }

    // An edit to a panel row marks the project changed even when the edit hooks are off.
    void subPanelEditMarksTheProject() {
        Project p;
        p.EditHooksEnabled = false;
        QVERIFY(!p.ProjectChanged);
        EditRow(p.CP, 3, [](TableStore& s) { s.SetInteger(CP::w_systemie, 1); });
        QVERIFY(p.ProjectChanged);
    }

    // The grid columns the windows and the listing show, as the windows name them.
    void gridColumns_data() {
        // Each row pins one grid column's field, title, hint, width and sort index. An empty hint
        // or a zero width, as for the panel column, are valid expected values.
        QTest::addColumn<TableId>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("sortIndex");
        QTest::newRow("addresses 0") << TableId::Tabela << 0 << int(Tabela::nr_str) << "Nr strefy"
                                     << "numer strefy" << 45 << QByteArray("i_nr_str");
        QTest::newRow("addresses 3") << TableId::Tabela << 3 << int(Tabela::zdef_str) << "Zdef str"
                                     << "strefa zdefiniowana" << 40 << QByteArray("i_zdef_str");
        QTest::newRow("addresses 9") << TableId::Tabela << 9 << int(Tabela::blok_adr) << "Blok adr"
                                     << "blokada adresu" << 43 << QByteArray("i_blok_adr");
        QTest::newRow("zones 0") << TableId::Strefy << 0 << int(Strefy::nr_str) << "Nr strefy"
                                 << "numer strefy" << 37 << QByteArray("i_nr_str");
        QTest::newRow("zones 4") << TableId::Strefy << 4 << int(Strefy::blok_str) << "Blok str"
                                 << "blokada strefy" << 33 << QByteArray("i_blok_str");
        QTest::newRow("devices 3") << TableId::MUW << 3 << int(MUW::styki) << "Styki"
                                   << "styki" << 36 << QByteArray("i_styki");
        QTest::newRow("devices 4") << TableId::MUW << 4 << int(MUW::zalaczanie) << "Załączanie"
                                   << "warunek załączenia" << 65 << QByteArray("i_zalaczanie");
        QTest::newRow("devices 6") << TableId::MUW << 6 << int(MUW::czas_t_d) << "T_D"
                                   << "" << 53 << QByteArray("i_czas_t_d");
        QTest::newRow("devices 9") << TableId::MUW << 9 << int(MUW::el_zal_2) << "El z-w UW 2"
                                   << "" << 71 << QByteArray("i_el_zal_2");
        QTest::newRow("devices 12") << TableId::MUW << 12 << int(MUW::test_petli) << "Test pętli"
                                    << "test pętli" << 56 << QByteArray("i_test_petli");
        QTest::newRow("panels 1") << TableId::CP << 1 << int(CP::w_systemie) << "W systemie"
                                  << "" << 0 << QByteArray("i_w_systemie");
    }
    void gridColumns() {
        QFETCH(TableId, table);
        QFETCH(int, column);
        QFETCH(int, field);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(int, width);
        QFETCH(QByteArray, sortIndex);
        // Column indexes are the grid's own order, which can differ from field order. For example,
        // address column 9 is blok_adr.
        const TableDescription& d = Describe(table);
        QVERIFY(column < int(d.columns.size()));
        const ColumnDescription& c = d.columns[size_t(column)];
        QCOMPARE(c.field, field);
        QCOMPARE(c.title, title);
        QCOMPARE(c.hint, hint);
        QCOMPARE(c.width, width);
        QCOMPARE(d.SortIndex(column), sortIndex);
    }

    // Each description agrees with the table it describes, and the sections of the
    // selection list follow each other without a gap.
    void descriptionsFitTheirTables() {
        Project p;
        // The count lists are indexed by int(table), so they rely on the tables being numbered 0
        // to 3 in kAllTables order: addresses, zones, devices, panels.
        const QList<int> columnCounts{10, 5, 13, 2};
        const QList<int> filterCounts{3, 3, 2, 2};
        int nextSlot = 0;
        for (TableId table : kAllTables) {
            const TableDescription& d = Describe(table);
            TableStore& store = p.Table(table);
            QCOMPARE(d.id, table);
            QCOMPARE(&store.Schema(), d.schema);
            QCOMPARE(d.name, QByteArray(d.schema->name));
            QCOMPARE(int(d.columns.size()), columnCounts[int(table)]);
            QCOMPARE(int(d.filters.size()), filterCounts[int(table)]);
            QCOMPARE(d.selectionStart, nextSlot);
            // The tables' selection-list sections are laid end to end. Their starts are 0, 500,
            // 550 and 570, and the running total reaches 574, which must equal kSelectionListSize.
            nextSlot += d.rows;
            QCOMPARE(store.RowCount(), d.rows);
            QVERIFY(store.SetIndex(d.keyIndex));
            store.Close();
            // The keys are read after a Close and Open cycle. They must run without gaps from
            // firstKey to firstKey + rows - 1.
            store.Open();
            QCOMPARE(ViewKeys(store).first(), d.firstKey);
            QCOMPARE(ViewKeys(store).last(), d.firstKey + d.rows - 1);
            for (int column = 0; column < int(d.columns.size()); ++column) {
                // Every column's sort index must be accepted by the store, and a failing name is
                // printed with the check.
                QVERIFY2(store.SetIndex(d.SortIndex(column)), d.SortIndex(column).constData());
            }
            // A column number one past the last falls back to the first column's sort index.
            QCOMPARE(d.SortIndex(int(d.columns.size())), d.SortIndex(0));
            QCOMPARE(d.filters[0].caption, QStringLiteral("Możliwe"));
            // The first filter of every table is the unfiltered choice, so it has no expression to
            // validate. The loop skips empty expressions for the same reason.
            QVERIFY(d.filters[0].expression.isEmpty());
            for (const FilterDescription& f : d.filters) {
                QVERIFY(f.expression.isEmpty() || store.SetFilterExpression(f.expression));
            }
        }
        QCOMPARE(nextSlot, kSelectionListSize);
        // Each window's entries of the view state.
        ViewState view;
        for (TableId table : kAllTables) {
            // Writes distinct values through the per-table accessors so the checks below can show
            // which named field each table maps to.
            view.Filter(table) = 1 + int(table);
            view.SortColumn(table) = 5 + int(table);
        }
        QCOMPARE(view.addressFilter, 1);
        QCOMPARE(view.zoneFilter, 2);
        QCOMPARE(view.muwFilter, 3);
        QCOMPARE(view.cpFilter, 4);
        QCOMPARE(view.addressSortColumn, 5);
        QCOMPARE(view.zoneSortColumn, 6);
        QCOMPARE(view.muwSortColumn, 7);
        QCOMPARE(view.cpSortColumn, 8);
        // A file that selected no option: the zones show the blocked ones, the others all.
        QCOMPARE(Describe(TableId::Strefy).FilterExpression(kNoFilterChoice),
                 QByteArray("blok_str = 1"));
        QCOMPARE(Describe(TableId::Tabela).FilterExpression(kNoFilterChoice), QByteArray());
        // The device table has only two filters, so choice 5 is out of range and gives an empty
        // expression, that is, no filter.
        QCOMPARE(Describe(TableId::MUW).FilterExpression(5), QByteArray());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed. The moc
// include that follows is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
