// Undo and redo: each kind of step taken back and repeated whole, with what followed from
// it; the history cleared by a new project, a load and a full read; ProjectChanged
// following the history back to the saved state.

#include "bulkedit.h"
#include "fakeui.h"
#include "globaledits.h"
#include "history.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "session.h"
#include "tableimport.h"
#include "transfercommand.h"
#include "transferengine.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Everything the history journals, as one comparable text: the saved file and the
// derived zone columns, which the file does not keep.
QByteArray State(const Project& p) {
    // The saved file text comes first. The derived columns are appended after it, so an undo that
    // restores the file but not what follows from it still fails the comparison.
    QByteArray state = FormatProjectFile(p);
    // For each address, the four zone columns derived from its zone number are appended, each
    // followed by a comma.
    for (const auto& [key, row] : RowsByKey(p.Tabela)) {
        for (int f : {Tabela::nazwa_strefy, Tabela::typ_str, Tabela::zdef_str, Tabela::blok_str}) {
            state += row[size_t(f)].text + ",";
        }
    }
    // Each zone's zdef_str number is appended with no separator, so a change in any zone's value
    // alters the text.
    for (const auto& [key, row] : RowsByKey(p.Strefy)) {
        state += QByteArray::number(row[Strefy::zdef_str].number);
    }
    return state;
}

// Marks every row of the table as selected by writing 1-based row positions into the session's
// shared SelectionList, starting at the table's selectionStart offset. Row 0 goes to
// selectionStart with value 1, row 1 to selectionStart + 1 with value 2, and so on. ApplyBulkEdit
// then works on this selection.
void SelectAll(Session& s, TableId table) {
    const TableDescription& d = Describe(table);
    for (int i = 0; i < s.project.Table(table).RowCount(); ++i) {
        s.SelectionList[size_t(d.selectionStart + i)] = i + 1;
    }
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

    // Takes back the last step and repeats it: the project is as before the step, then as
    // after it, and ProjectChanged says whether it is at its saved state.
    void UndoRedo(Project& p, const QByteArray& before, const QString& name) {
        const QByteArray after = State(p);
        // The step must have changed the state; otherwise the undo and redo comparisons below
        // would prove nothing.
        QVERIFY(after != before);
        QCOMPARE(p.history.UndoName(), name);
        QVERIFY(p.history.Undo());
        QCOMPARE(State(p), before);
        QCOMPARE(p.history.RedoName(), name);
        QVERIFY(p.history.Redo());
        QCOMPARE(State(p), after);
        // After Redo the project is one step past the state its caller started from, which was
        // either a fresh project or one marked as saved, so it must report changes.
        QVERIFY(p.ProjectChanged());
    }

  private slots:
    // Each row names a table, a row key, a field, the text written to it, and the undo name the
    // resulting step must carry. In the device rows the name shows the device's displayed number,
    // not its key: key 5 appears as 11.
    void cellEditsUndoWithWhatFollowed_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("address name") << int(TableId::Tabela) << 12 << int(Tabela::nazwa_adr)
                                      << QByteArray("KORYTARZ") << "zmiana nazwy adresu 12";
        QTest::newRow("address zone, with its derived columns")
            << int(TableId::Tabela) << 3 << int(Tabela::nr_str) << QByteArray("4")
            << "zmiana strefy adresu 3";
        QTest::newRow("zone name, shown by its addresses")
            << int(TableId::Strefy) << 7 << int(Strefy::nazwa_strefy) << QByteArray("KLATKA")
            << "zmiana nazwy strefy 7";
        QTest::newRow("zone blocked") << int(TableId::Strefy) << 7 << int(Strefy::blok_str)
                                      << QByteArray("1") << "zmiana blokady strefy 7";
        QTest::newRow("device delay") << int(TableId::MUW) << 5 << int(MUW::czas_t_d)
                                      << QByteArray("00:02:30") << "zmiana czasu T_D UW 11";
        QTest::newRow("device contacts") << int(TableId::MUW) << 3 << int(MUW::styki)
                                         << QByteArray("1") << "zmiana pola „Styki” UW 03";
        QTest::newRow("subpanel") << int(TableId::CP) << 2 << int(CP::w_systemie) << QByteArray("1")
                                  << "zmiana pola „W systemie” CP 2";
    }

    void cellEditsUndoWithWhatFollowed() {
        QFETCH(int, table);
        QFETCH(int, key);
        QFETCH(int, field);
        QFETCH(QByteArray, value);
        QFETCH(QString, name);
        Project p;
        // Addresses 2 and 3 in zone 7 show its name and flags.
        for (int a : {2, 3}) {
            EditRow(p.Tabela, a, [](TableStore& s) { s.SetInteger(Tabela::nr_str, 7); });
        }
        // Marks the present position as saved, so undoing the tested step must bring
        // ProjectChanged back to false.
        p.SetProjectChanged(false); // as if just saved
        const QByteArray before = State(p);
        // History::Changed must fire exactly once. An edit together with everything that follows
        // from it is journalled as a single step.
        QSignalSpy changed(&p.history, &History::Changed);
        TableStore& store = p.Table(TableId(table));
        QVERIFY(EditRow(store, key, [&](TableStore& s) { s.SetText(field, value); }));
        QCOMPARE(changed.count(), 1);
        UndoRedo(p, before, name);
        // This undoes the tested step again, after UndoRedo left it redone, reaching the saved
        // state. The setup edit of address 3 is then at the top, with address 2's edit below it.
        QVERIFY(p.history.Undo());
        QVERIFY(!p.ProjectChanged()); // back at the saved state
        QCOMPARE(p.history.UndoName(), QStringLiteral("zmiana strefy adresu 3"));
    }

    // Moving address 3 into zone 4 fills its zone name from zone 4 and sets zone 4's zdef_str to
    // 1. A single undo must restore both the address's placeholder columns and the zone's 0.
    void derivedColumnsComeBackWithTheStep() {
        Project p;
        EditRow(p.Tabela, 3, [](TableStore& s) { s.SetInteger(Tabela::nr_str, 4); });
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::nazwa_strefy), QByteArray("STREFA NR 04"));
        QCOMPARE(FieldOf(p.Strefy, 4, Strefy::zdef_str), QByteArray("1"));
        QVERIFY(p.history.Undo());
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::nazwa_strefy), QByteArray("------------"));
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::zdef_str), QByteArray("---"));
        QCOMPARE(FieldOf(p.Strefy, 4, Strefy::zdef_str), QByteArray("0"));
    }

    void fixedOutputsStayFixedThroughTheHistory() {
        Project p;
        // Device 11 (number 5): a switch-on value other than its fixed one is not stored.
        EditRow(p.MUW, 5, [](TableStore& s) {
            s.SetText(MUW::nazwa_uw, "SYRENA");
            s.SetInteger(MUW::zalaczanie, 7);
        });
        // Only the name change was stored, so the single step is named after the name edit.
        QCOMPARE(p.history.UndoName(), QStringLiteral("zmiana nazwy UW 11"));
        QVERIFY(p.history.Undo());
        QCOMPARE(FieldOf(p.MUW, 5, MUW::nazwa_uw), QByteArray("URZ WY NR 11"));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::zalaczanie), QByteArray("2"));
        // Redo replays the stored name only, and the switch-on value stays at its fixed 2 both
        // ways.
        QVERIFY(p.history.Redo());
        QCOMPARE(FieldOf(p.MUW, 5, MUW::nazwa_uw), QByteArray("SYRENA"));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::zalaczanie), QByteArray("2"));
    }

    // Each row sets one field to one code on every row of a table. The step must carry a single
    // group name, not one name per row.
    void bulkEditIsOneStep_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("addresses")
            << int(TableId::Tabela) << int(Tabela::nr_str) << 9 << "zmiana grupowa adresów";
        QTest::newRow("zones") << int(TableId::Strefy) << int(Strefy::typ_str) << 1
                               << "zmiana grupowa stref";
        QTest::newRow("devices") << int(TableId::MUW) << int(MUW::zalaczanie) << 7
                                 << "zmiana grupowa UW";
        QTest::newRow("subpanels")
            << int(TableId::CP) << int(CP::w_systemie) << 1 << "zmiana grupowa CP";
    }

    void bulkEditIsOneStep() {
        QFETCH(int, table);
        QFETCH(int, field);
        QFETCH(int, code);
        QFETCH(QString, name);
        Session s;
        Project& p = s.project;
        // Editing address 0 first leaves a step below the bulk edit, which the final check finds.
        // In the addresses row this also means address 0 already holds 9, while the other rows
        // still change.
        EditRow(p.Tabela, 0, [](TableStore& t) { t.SetInteger(Tabela::nr_str, 9); });
        p.SetProjectChanged(false);
        const QByteArray before = State(p);
        SelectAll(s, TableId(table));
        QVERIFY(
            ApplyBulkEdit(s, TableId(table), p.Table(TableId(table)).RowCount(), {{field, code}}));
        UndoRedo(p, before, name);
        QVERIFY(p.history.Undo());
        QVERIFY(!p.ProjectChanged());
        // The edit of address 0 before it is the step below.
        QCOMPARE(p.history.UndoName(), QStringLiteral("zmiana strefy adresu 0"));
    }

    void undoWritesRowsTheFilterHides() {
        Session s;
        Project& p = s.project;
        // Filter 1 shows only addresses in the system. Filtering is switched off so the edit below
        // reaches address 20 while it is not yet in the system.
        p.view.addressFilter = 1; // "W systemie"
        p.Tabela.SetFiltered(false);
        EditRow(p.Tabela, 20, [](TableStore& t) { t.SetInteger(Tabela::w_systemie, 1); });
        // Applies the filter again; address 20, now in the system, is the only row left in view.
        p.View(TableId::Tabela).FilterRadioClick();
        QCOMPARE(ViewKeys(p.Tabela), QList<int>{20});
        // The undo clears w_systemie on a row the view still holds. The filter then drops it, so
        // RowCount, which counts rows in view, falls to 0.
        QVERIFY(p.history.Undo()); // address 20 leaves the system and the view
        QCOMPARE(p.Tabela.RowCount(), 0);
        QVERIFY(p.history.Redo());
        QCOMPARE(ViewKeys(p.Tabela), QList<int>{20});
    }

    void importIsOneStep() {
        Project p;
        const QByteArray before = State(p);
        const ImportCheck check = CheckTableImport(
            p, TableId::Tabela, "Nr adresu;Nazwa adresu;Nr strefy\n1;HOL;5\n2;WC;5\n");
        QVERIFY(check.import);
        // Whatever ApplyTableImports reports as its count, the whole import is one undo step under
        // one name.
        QCOMPARE(ApplyTableImports(p, {*check.import}), 4);
        UndoRedo(p, before, QStringLiteral("import adresów z arkusza"));
    }

    void settingsEditsAreSteps() {
        Project p;
        QByteArray before = State(p);
        // Index 2 is TS in the order TAR, TP, TS, TSA, which matches the step's name.
        SetTimeLimit(p, 2, QTime(0, 3, 20));
        UndoRedo(p, before, QStringLiteral("zmiana czasu TS"));

        // Typing a password digit by digit is one step.
        before = State(p);
        // Each call extends the previous text. The three calls merge into one step, shown by a
        // single undo returning to the new project's password.
        for (const char* typed : {"9", "98", "987"}) {
            SetLevelPassword(p, 2, typed);
        }
        UndoRedo(p, before, QStringLiteral("zmiana hasła poziomu 2"));
        QVERIFY(p.history.Undo());
        QCOMPARE(p.globals.passwordLevel2, QByteArray("222"));
        // Under the password step lies the TS change, so no separate step was made for each digit.
        QCOMPARE(p.history.UndoName(), QStringLiteral("zmiana czasu TS"));
        // Redone so the password step stays in place for the settings steps that follow.
        QVERIFY(p.history.Redo());

        before = State(p);
        SetStaffPresent(p, true);
        UndoRedo(p, before, QStringLiteral("zmiana obecności personelu"));
        before = State(p);
        SetAutoChange(p, true);
        UndoRedo(p, before, QStringLiteral("zmiana automatycznej zmiany"));
        before = State(p);
        SetAutoChangeTime(p, QTime(6, 30));
        UndoRedo(p, before, QStringLiteral("zmiana czasu automatycznej zmiany"));

        // The panel's clock is not part of the project and makes no step.
        const QString top = p.history.UndoName();
        SetPanelTime(p, QTime(1, 2, 3));
        SetPanelDate(p, QDate(2030, 1, 1));
        // Staff presence is already true here, so this call changes nothing and must add no step.
        SetStaffPresent(p, true); // unchanged
        QCOMPARE(p.history.UndoName(), top);
    }

    void aNewStepDropsWhatWasUndone() {
        Project p;
        // Two steps, A then B. Undoing B leaves it available for redo until a new step arrives.
        EditRow(p.Tabela, 1, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "A"); });
        EditRow(p.Tabela, 2, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "B"); });
        QVERIFY(p.history.Undo());
        QVERIFY(p.history.CanRedo());
        // Editing address 3 discards the undone edit of address 2, so redo is no longer possible.
        EditRow(p.Tabela, 3, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "C"); });
        QVERIFY(!p.history.CanRedo());
        // Only the edits of addresses 3 and 1 remain, so exactly two undos succeed and the third
        // returns false. All three names go back to their defaults.
        QVERIFY(p.history.Undo());
        QVERIFY(p.history.Undo());
        QVERIFY(!p.history.Undo());
        QCOMPARE(FieldOf(p.Tabela, 1, Tabela::nazwa_adr), QByteArray("ADRES NR 001"));
        QCOMPARE(FieldOf(p.Tabela, 2, Tabela::nazwa_adr), QByteArray("ADRES NR 002"));
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::nazwa_adr), QByteArray("ADRES NR 003"));
    }

    void projectChangedFollowsTheSavedState() {
        QTemporaryDir dir;
        Project p;
        p.ProjectFileName = dir.filePath(QStringLiteral("p.prc"));
        EditRow(p.Tabela, 1, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "A"); });
        // The saved position is the one after edit A. ProjectChanged is then false exactly when
        // the history stands at that position.
        QVERIFY(SaveProject(p).ok);
        EditRow(p.Tabela, 2, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "B"); });
        QVERIFY(p.ProjectChanged());
        QVERIFY(p.history.Undo());
        QVERIFY(!p.ProjectChanged()); // as saved
        QVERIFY(p.history.Undo());
        QVERIFY(p.ProjectChanged()); // before the saved state
        QVERIFY(p.history.Redo());
        QVERIFY(!p.ProjectChanged());
        QVERIFY(p.history.Redo());
        QVERIFY(p.ProjectChanged());

        // Once a new step replaces the undone ones after the save, no position is the
        // saved state any more.
        QVERIFY(p.history.Undo());
        QVERIFY(p.history.Undo());
        // Two undos went back before A, so edit C replaces both A and B. Undoing C returns to the
        // state before A, which was never saved, so the project still reports changes.
        EditRow(p.Tabela, 3, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "C"); });
        QVERIFY(p.history.Undo());
        QVERIFY(p.ProjectChanged());
    }

    void clearedByNewLoadAndFullRead() {
        QTemporaryDir dir;
        Session s;
        Project& p = s.project;
        int edits = 0;
        // Each call writes a new name, X1, X2 and so on, so every edit really differs and always
        // makes a step.
        auto edit = [&] {
            const QByteArray name = "X" + QByteArray::number(++edits);
            EditRow(p.Tabela, 1, [&](TableStore& t) { t.SetText(Tabela::nazwa_adr, name); });
            QVERIFY(p.history.CanUndo());
        };
        QSignalSpy changed(&p.history, &History::Changed);

        edit();
        NewProject(p);
        QVERIFY(!p.history.CanUndo());

        edit();
        p.ProjectFileName = dir.filePath(QStringLiteral("p.prc"));
        QVERIFY(SaveProject(p).ok);
        edit();
        // Loading the saved file drops both the edit made after saving and any redo, leaving an
        // empty history.
        QCOMPARE(LoadProject(s).status, LoadStatus::Loaded);
        QVERIFY(!p.history.CanUndo() && !p.history.CanRedo());

        FakeUi ui(s);
        s.options.PytajPo = 0;
        edit();
        // A read of the zones is a step of its own...
        ui.runTransfer = [&] {
            EditRow(p.Strefy, 2, [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "Z"); });
        };
        QVERIFY(RunTransferCommand(s, TransferModes::GetAllZones, SelectionKeeping::None));
        QCOMPARE(p.history.UndoName(), QStringLiteral("odczyt z centrali"));
        QVERIFY(p.history.Undo());
        QCOMPARE(FieldOf(p.Strefy, 2, Strefy::nazwa_strefy), QByteArray("STREFA NR 02"));
        QCOMPARE(p.history.UndoName(), QStringLiteral("zmiana nazwy adresu 1"));
        // ...a full read that fails leaves the history as it was...
        ui.runTransfer = [&] { s.ErrorKind = 2; };
        QVERIFY(RunTransferCommand(s, TransferModes::GetAll, SelectionKeeping::AllFourWindows));
        QCOMPARE(p.history.UndoName(), QStringLiteral("zmiana nazwy adresu 1"));
        // ...and one that comes through starts it afresh.
        ui.runTransfer = [&] { s.TransferDone = true; };
        QVERIFY(RunTransferCommand(s, TransferModes::GetAll, SelectionKeeping::AllFourWindows));
        QVERIFY(!p.history.CanUndo() && !p.history.CanRedo());
        // Changed fired at least once while the history was built and cleared.
        QVERIFY(changed.count() > 0);
    }
};

// Runs every private slot under a console application object, with no GUI.
QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
