#include "bulkedittesting.h"
#include "findbar.h"
#include "importdialog.h"
#include "limitpicker.h"
#include "modaltesting.h"
#include "projecttesting.h"
#include "secondname.h"
#include "settingsbar.h"
#include "shelltesting.h"
#include "tablesheet.h"
#include "tablewindowtesting.h"
#include "tfadresyedit.h"
#include "tftabela.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

// The main window's spreadsheet, undo and find commands, driven through the real
// windows, dialogs and keys.
namespace {

using ModalTesting::ChooseFile;
using ModalTesting::WhenModal;

constexpr int kNameColumn = 6; // "Nazwa adresu" in the addresses grid

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::array<std::map<int, Row>, 4> AllRows(Project& p) {
    return {RowsByKey(p.Tabela), RowsByKey(p.Strefy), RowsByKey(p.MUW), RowsByKey(p.CP)};
}

QString ShownName(TableWindow& w, int key) {
    return CellOf(w, key, kNameColumn).data().toString();
}

// The main window active again after a dialog, the keyboard in the grid.
void BackToGrid(TFMain& main, TableWindow& w) {
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    w.Grid()->setFocus();
    QTRY_VERIFY(w.Grid()->hasFocus());
}

void PressKeys(const QKeySequence& keys) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, keys[0].key(), keys[0].keyboardModifiers());
}

int CurrentKey(TableWindow& w) {
    const QModelIndex current = w.Grid()->currentIndex();
    return current.isValid() ? w.Model()->KeyAt(current.row()) : -1;
}

// Runs "Import" with the dialog's lines filled as given and "IMPORTUJ" pressed.
void ImportThroughDialog(TFMain& w, const std::map<int, QString>& paths) {
    WhenModal<ImportDialog>([&](ImportDialog* d) {
        QVERIFY(!d->Importuj->isEnabled());
        for (const auto& [row, path] : paths) {
            d->Paths[size_t(row)]->setFocus();
            QTest::keyClicks(d->Paths[size_t(row)], path);
        }
        QVERIFY(d->Importuj->isEnabled());
        QTest::mouseClick(d->Importuj, Qt::LeftButton);
    });
    w.Action(MainCommand::ImportTables)->trigger();
}

} // namespace

class TestSheetCommands : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { ModalTesting::Finish(); }

    // "Eksport" writes the four tables: a workbook for .xlsx, a file per table for .csv with
    // the grid's texts; files already there are replaced only when the user agrees.
    void exportFourTables_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("xlsx") << "plan.xlsx" << QStringList{"plan.xlsx"};
        QTest::newRow("csv") << "plan.csv"
                             << QStringList{"plan-adresy.csv", "plan-strefy.csv", "plan-muw.csv",
                                            "plan-cp.csv"};
    }
    void exportFourTables() {
        QFETCH(QString, name);
        QFETCH(QStringList, written);
        MainWindowRig rig;
        Project& p = rig.project();
        QVERIFY(EditRow(p.Tabela, 7, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "HOL"); }));
        const QString path = rig.dir.filePath(name);
        WhenModal<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, path); });
        rig.window->Action(MainCommand::ExportTables)->trigger();
        for (const QString& file : written) {
            QVERIFY2(QFile::exists(rig.dir.filePath(file)), qPrintable(file));
        }
        QVERIFY(rig.window->statusBar()->currentMessage().contains(written.last()));
        const QString first = rig.dir.filePath(written[0]);
        const QByteArray before = ReadAll(first);
        if (name.endsWith(QLatin1String(".xlsx"))) {
            QVERIFY(before.startsWith("PK")); // a zip archive
        } else {
            QCOMPARE(before, TableSheetCsv(MakeTableSheet(p, TableId::Tabela)));
            QCOMPARE(ReadAll(rig.dir.filePath(written[2])),
                     TableSheetCsv(MakeTableSheet(p, TableId::MUW)));
        }

        // Again over the same files: "No" keeps them as they were.
        QVERIFY(EditRow(p.Tabela, 7, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "WC"); }));
        QString question;
        WhenModal<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, path); });
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            ModalTesting::Click(box->button(QMessageBox::No));
        });
        rig.window->Action(MainCommand::ExportTables)->trigger();
        for (const QString& file : written) {
            QVERIFY2(question.contains(file), qPrintable(question));
        }
        QCOMPARE(ReadAll(first), before);
        // "Yes" replaces them.
        WhenModal<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, path); });
        WhenModal<QMessageBox>(
            [&](QMessageBox* box) { ModalTesting::Click(box->button(QMessageBox::Yes)); });
        rig.window->Action(MainCommand::ExportTables)->trigger();
        QVERIFY(ReadAll(first) != before);
    }

    // "Import": the rows and columns of the file change, the zone columns follow at once in
    // the grid, the status line tells what changed, and Ctrl+Z takes the whole import back.
    void importShowsTheResultAndUndoesAsOne() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Project& p = rig.project();
        TFTabela& addresses = *rig.window->AddressWindow();
        const auto before = AllRows(p);
        const QByteArray zone4 = FieldOf(p.Strefy, 4, Strefy::nazwa_strefy);
        const QString addressFile = rig.dir.filePath(QStringLiteral("adresy.csv"));
        const QString zoneFile = rig.dir.filePath(QStringLiteral("strefy.csv"));
        WriteAll(addressFile, "Nr adresu;Nazwa adresu;Nr strefy\r\n3;klatka b;4\r\n");
        WriteAll(zoneFile, "Nr strefy,Nazwa strefy\n4,\"PARTER, HOL\"\n");

        ImportThroughDialog(*rig.window, {{0, addressFile}, {1, zoneFile}});
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::nazwa_adr), QByteArray("KLATKA B"));
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::nr_str), QByteArray("4"));
        // Propagated: the address shows its new zone's new name.
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::nazwa_strefy), QByteArray("PARTER, HOL"));
        QCOMPARE(ShownName(addresses, 3), QStringLiteral("KLATKA B"));
        QCOMPARE(CellOf(addresses, 3, 1).data().toString(), QStringLiteral("PARTER, HOL"));
        QVERIFY(p.ProjectChanged());
        QVERIFY2(rig.window->statusBar()->currentMessage().contains(
                     QStringLiteral("zmienione wartości: 3")),
                 qPrintable(rig.window->statusBar()->currentMessage()));
        QAction* undo = rig.window->Action(MainCommand::Undo);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text().remove(QLatin1Char('&')), QStringLiteral("Cofnij: import z arkusza"));

        BackToGrid(*rig.window, addresses);
        PressKeys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(AllRows(p) == before);
        QCOMPARE(FieldOf(p.Strefy, 4, Strefy::nazwa_strefy), zone4);
        QCOMPARE(ShownName(addresses, 3),
                 QString::fromLatin1(before[0].at(3)[Tabela::nazwa_adr].text));
        QVERIFY(!p.ProjectChanged());
        QVERIFY(!undo->isEnabled());
    }

    // A file refused anywhere: the message names the file, the line, the column and the
    // reason, nothing of any file is taken (not even of one checked before it), and the
    // dialog stays with the paths as typed, so that once the file is mended "IMPORTUJ"
    // takes it.
    void importRefusedKeepsTheDialog_data() {
        QTest::addColumn<QByteArray>("zones");
        QTest::addColumn<QString>("where");
        QTest::newRow("unknown key")
            << QByteArray("Nr strefy;Nazwa strefy\n4;OK\n99;X\n") << "wiersz 3, kolumna 1";
        QTest::newRow("long name") << QByteArray("Nr strefy;Nazwa strefy\n4;TRZYNASCIE ZN\n")
                                   << "wiersz 2, kolumna 2 (Nazwa strefy)";
        QTest::newRow("character") << QByteArray("Nr strefy;Nazwa strefy\n4;HOL#1\n")
                                   << "wiersz 2, kolumna 2 (Nazwa strefy)";
        QTest::newRow("code outside")
            << QByteArray("Nr strefy;Typ strefy\n4;TYP9\n") << "wiersz 2, kolumna 2 (Typ strefy)";
        QTest::newRow("missing file") << QByteArray() << "";
    }
    void importRefusedKeepsTheDialog() {
        QFETCH(QByteArray, zones);
        QFETCH(QString, where);
        MainWindowRig rig;
        Project& p = rig.project();
        const auto before = AllRows(p);
        const QString addressFile = rig.dir.filePath(QStringLiteral("adresy.csv"));
        WriteAll(addressFile, "Nr adresu;Nazwa adresu\n3;PARTER\n");
        const QString zoneFile = rig.dir.filePath(QStringLiteral("strefy.csv"));
        if (!zones.isEmpty()) {
            WriteAll(zoneFile, zones);
        }
        QString message;
        bool keptOpen = false;
        WhenModal<ImportDialog>([&](ImportDialog* d) {
            d->Paths[0]->setFocus();
            QTest::keyClicks(d->Paths[0], addressFile);
            QTest::keyClicks(d->Paths[1], zoneFile);
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                ModalTesting::Click(box->button(QMessageBox::Ok));
            });
            QTest::mouseClick(d->Importuj, Qt::LeftButton);
            QVERIFY(d->isVisible());
            QCOMPARE(d->Paths[0]->text(), addressFile);
            QCOMPARE(d->Paths[1]->text(), zoneFile);
            QCOMPARE(d->focusWidget(), d->Paths[1]); // the file refused
            QVERIFY(AllRows(p) == before);
            QVERIFY(!p.ProjectChanged());
            keptOpen = true;
            // Mended, and taken by a second "IMPORTUJ" on the same lines.
            WriteAll(zoneFile, "Nr strefy;Nazwa strefy\n4;HOL\n");
            QTest::mouseClick(d->Importuj, Qt::LeftButton);
        });
        rig.window->Action(MainCommand::ImportTables)->trigger();
        QVERIFY(keptOpen);
        QVERIFY2(message.contains(QDir::toNativeSeparators(zoneFile)) && message.contains(where) &&
                     message.contains(QStringLiteral("Nic nie zaimportowano.")),
                 qPrintable(message));
        QCOMPARE(FieldOf(p.Strefy, 4, Strefy::nazwa_strefy), QByteArray("HOL"));
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::nazwa_adr), QByteArray("PARTER"));
        QVERIFY(p.ProjectChanged());
    }

    // Two names of one export that are one file (a link made by hand), or the project's
    // own file among them: refused before anything is written.
    void exportRefusesOneFileForTwoTables_data() {
        QTest::addColumn<QString>("link"); // plan-strefy.csv links to it
        QTest::addColumn<QString>("reason");
        QTest::newRow("two tables in one CSV file") << "plan-adresy.csv"
                                                    << "ten sam plik dla tabel „Adresy” i „Strefy”";
        QTest::newRow("the project's file") << "projekt.prc"
                                            << "to plik, z którego czytany jest projekt";
    }
    void exportRefusesOneFileForTwoTables() {
        QFETCH(QString, link);
        QFETCH(QString, reason);
        MainWindowRig rig;
        Project& p = rig.project();
        p.ProjectFileName = rig.dir.filePath("projekt.prc");
        WriteAll(p.ProjectFileName, "projekt");
        WriteAll(rig.dir.filePath("plan-adresy.csv"), "stary plik");
        QVERIFY(SecondName(rig.dir.filePath(link), rig.dir.filePath("plan-strefy.csv")));
        QString message;
        WhenModal<QFileDialog>(
            [&](QFileDialog* d) { ChooseFile(d, rig.dir.filePath("plan.csv")); });
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            ModalTesting::Click(box->button(QMessageBox::Ok));
        });
        rig.window->Action(MainCommand::ExportTables)->trigger();
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(ReadAll(p.ProjectFileName), QByteArray("projekt"));
        QCOMPARE(ReadAll(rig.dir.filePath("plan-adresy.csv")), QByteArray("stary plik"));
        QVERIFY(!QFile::exists(rig.dir.filePath("plan-muw.csv")));
    }

    // A name typed into the grid and stored: "Cofnij" names the step, Ctrl+Z takes it back
    // in the grid, Ctrl+Y and Ctrl+Shift+Z bring it again, and the project is unchanged
    // exactly when it is back where it was.
    void undoTypedName() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Project& p = rig.project();
        TFTabela& addresses = *rig.window->AddressWindow();
        QAction* undo = rig.window->Action(MainCommand::Undo);
        QAction* redo = rig.window->Action(MainCommand::Redo);
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        const QString original = ShownName(addresses, 12);

        addresses.Grid()->setFocus();
        QTest::qWait(0);
        ClickCell(addresses, CellOf(addresses, 12, kNameColumn));
        Type(QStringLiteral("korytarz"));
        QVERIFY(GridOf(addresses)->Editing());
        Press(Qt::Key_Return);
        // The editor's Enter is committed from the event loop.
        QTRY_COMPARE(FieldOf(p.Tabela, 12, Tabela::nazwa_adr), QByteArray("KORYTARZ"));
        QTRY_VERIFY(!GridOf(addresses)->Editing());
        QVERIFY(p.ProjectChanged());
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text().remove(QLatin1Char('&')),
                 QStringLiteral("Cofnij: zmiana nazwy adresu 12"));

        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ShownName(addresses, 12), original);
        QVERIFY(!p.ProjectChanged());
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        QCOMPARE(redo->text().remove(QLatin1Char('&')),
                 QStringLiteral("Ponów: zmiana nazwy adresu 12"));

        Press(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(ShownName(addresses, 12), QStringLiteral("KORYTARZ"));
        QVERIFY(p.ProjectChanged());
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ShownName(addresses, 12), original);
        Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ShownName(addresses, 12), QStringLiteral("KORYTARZ"));
        QVERIFY(!redo->isEnabled());
    }

    // A bulk edit of every address, taken back with Ctrl+Z: every row as it was, the zone
    // columns derived from it too.
    void undoBulkEdit() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Project& p = rig.project();
        TFTabela& addresses = *rig.window->AddressWindow();
        const auto before = AllRows(p);
        addresses.Grid()->setFocus();
        addresses.Grid()->selectAll();
        QCOMPARE(addresses.SelectedRowCount(), Tabela::kRows);
        WithModalDialog([&] { TFAdresyEdit(addresses).exec(); },
                        [&](QDialog* d) {
                            QTRY_VERIFY(QApplication::focusWidget() &&
                                        d->isAncestorOf(QApplication::focusWidget()));
                            Press(Qt::Key_Down); // zone "1"
                            Press(Qt::Key_Down); // zone "2"
                            Press(Qt::Key_Return);
                            QCOMPARE(d->result(), int(QDialog::Accepted));
                        });
        const QByteArray zone2 = FieldOf(p.Strefy, 2, Strefy::nazwa_strefy);
        QCOMPARE(FieldOf(p.Tabela, 499, Tabela::nr_str), QByteArray("2"));
        QCOMPARE(FieldOf(p.Tabela, 499, Tabela::nazwa_strefy), zone2);
        QCOMPARE(rig.window->Action(MainCommand::Undo)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Cofnij: zmiana grupowa adresów"));

        BackToGrid(*rig.window, addresses);
        Press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(AllRows(p) == before);
        QCOMPARE(CellOf(addresses, 499, 1).data().toString(),
                 QString::fromLatin1(before[0].at(499)[Tabela::nazwa_strefy].text));
        QVERIFY(!p.ProjectChanged());
    }

    // A time limit changed in the settings bar and taken back with Ctrl+Z while the picker
    // still has the keyboard: the project and the picker show the old value.
    void undoSettingsBarEdit() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Project& p = rig.project();
        const QTime before = p.globals.TAR;
        LimitPicker* picker = rig.window->GlobalSettingsBar()->LimitPickerAt(0);
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Up); // a minute more
        QCOMPARE(p.globals.TAR, before.addSecs(60));
        QCOMPARE(rig.window->Action(MainCommand::Undo)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Cofnij: zmiana czasu TAR"));
        QVERIFY(picker->hasFocus());
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.globals.TAR, before);
        QCOMPARE(picker->Value(), before);
        QVERIFY(!p.ProjectChanged());
        Press(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(picker->Value(), before.addSecs(60));
    }

    // The find bar from the keyboard alone: Ctrl+F, typing, F3, Shift+F3, Enter, Escape,
    // and the note of the matches the filter hides.
    void findBarFromTheKeyboard() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Project& p = rig.project();
        for (int key : {5, 120, 300}) {
            QVERIFY(EditRow(p.Tabela, key, [key](TableStore& t) {
                t.SetText(Tabela::nazwa_adr, "KORYTARZ " + QByteArray::number(key));
                t.SetInteger(Tabela::w_systemie, key == 300 ? 0 : 1);
            }));
        }
        TFTabela& addresses = *rig.window->AddressWindow();
        rig.window->ShowTableWindow(&addresses);
        addresses.Grid()->setFocus();
        ClickCell(addresses, addresses.Model()->index(0, kNameColumn));
        FindBar* bar = addresses.Finder();
        QVERIFY(!bar->isVisible());

        Press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->TextEdit());
        // The matches in the order of the view.
        QList<int> order{5, 120, 300};
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return addresses.Model()->RowOfKey(a) < addresses.Model()->RowOfKey(b);
        });
        Type(QStringLiteral("kory"));
        QCOMPARE(CurrentKey(addresses), order[0]);
        QCOMPARE(bar->NoteLabel()->text(), QStringLiteral("1 z 3"));
        Press(Qt::Key_F3);
        QCOMPARE(CurrentKey(addresses), order[1]);
        Press(Qt::Key_Return);
        QCOMPARE(CurrentKey(addresses), order[2]);
        Press(Qt::Key_F3); // round to the first
        QCOMPARE(CurrentKey(addresses), order[0]);
        Press(Qt::Key_F3, Qt::ShiftModifier); // back round to the last
        QCOMPARE(CurrentKey(addresses), order[2]);
        QCOMPARE(bar->NoteLabel()->text(), QStringLiteral("3 z 3"));
        // A number finds its row ("007" is address 7 and in its name only), typed over the text.
        bar->TextEdit()->selectAll();
        Type(QStringLiteral("007"));
        QCOMPARE(CurrentKey(addresses), 7);
        Type(QStringLiteral("x"));
        QCOMPARE(bar->NoteLabel()->text(), QStringLiteral("Nie znaleziono"));
        QCOMPARE(CurrentKey(addresses), 7);

        Press(Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(addresses.Grid()->hasFocus());

        // F3 in the grid goes on with the same text; with the filter on, the bar notes the
        // matches it hides.
        ModalTesting::Click(addresses.FilterRadio(1));
        QCOMPARE(addresses.Model()->RowOfKey(300), -1);
        addresses.Grid()->setFocus();
        Press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), bar->TextEdit());
        Type(QStringLiteral("korytarz"));
        QVERIFY(CurrentKey(addresses) == 5 || CurrentKey(addresses) == 120);
        QVERIFY2(bar->NoteLabel()->text().endsWith(QStringLiteral(" z 2 (ukryte przez filtr: 1)")),
                 qPrintable(bar->NoteLabel()->text()));
        Press(Qt::Key_Escape);
        QVERIFY(addresses.Grid()->hasFocus());
        const int first = CurrentKey(addresses);
        Press(Qt::Key_F3);
        QCOMPARE(CurrentKey(addresses), first == 5 ? 120 : 5);
    }
};

QTEST_MAIN(TestSheetCommands)
#include "test_sheetcommands.moc"
