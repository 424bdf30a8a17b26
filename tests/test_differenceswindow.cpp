// The differences window on the real main window: comparing with another project file
// and with kvn80-sim over a pseudo-terminal, the list per table, its sorting and filter,
// "Wyślij różnice" (the simulator's log holds exactly what was sent), "Przyjmij z
// centrali", and the report's dialog with its remembered site and engineer.

#include "codec.h"
#include "commissioningreport.h"
#include "differenceswindow.h"
#include "frame.h"
#include "modaltesting.h"
#include "model.h"
#include "paneltable.h"
#include "projectdiff.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "settingsfile.h"
#include "shelltesting.h"
#include "simlog.h"
#include "simprocess.h"
#include "tablewindowtesting.h"
#include "testfiles.h"
#include "tferror.h"
#include "tfraport.h"
#include "tftabela.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

using namespace ModalTesting;

namespace {

// A project away from the defaults, saved at path; `change` edits it before it is saved.
bool SaveProjectAt(const QString& path, const std::function<void(Project&)>& change) {
    Session s;
    Project& p = s.project;
    p.globals.TAR = QTime(0, 3, 20);
    for (int a = 0; a < 60; a += 4) {
        EditRow(p.Tabela, a, [a](TableStore& t) {
            t.SetInteger(Tabela::w_systemie, 1 + a % 3);
            t.SetInteger(Tabela::nr_str, 1 + a % 10);
            t.SetText(Tabela::nazwa_adr, "CZ " + QByteArray::number(a));
        });
    }
    EditRow(p.Strefy, 2, [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "HALA \xa3\xd3"); });
    if (change) {
        change(p);
    }
    p.ProjectFileName = path;
    return SaveProject(p).ok;
}

// What the panel holds unlike the project: the staff setting, a name and a zone type.
void PanelChanges(Project& p) {
    p.globals.staffPresent = true;
    EditRow(p.Tabela, 12, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "KORYTARZ"); });
    EditRow(p.Strefy, 2, [](TableStore& t) { t.SetInteger(Strefy::typ_str, 1); });
}

// The rows the list shows, top to bottom: "table|item|field|first|second|state".
QStringList Shown(const DifferencesWindow& window) {
    QStringList rows;
    const QAbstractItemModel* model = window.List()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        rows << cells.join(QChar('|'));
    }
    return rows;
}

// Clicks the list's row whose item and field are these.
bool ClickRow(DifferencesWindow& window, const QString& item, const QString& field,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTableView* list = window.List();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, DifferencesModel::FieldColumn);
        if (index.siblingAtColumn(DifferencesModel::ItemColumn).data().toString() == item &&
            index.data().toString() == field) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                              list->visualRect(index).center());
            return true;
        }
    }
    return false;
}

void ClickHeader(QTableView* list, int column) {
    QHeaderView* header = list->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

} // namespace

class TestDifferencesWindow : public QObject {
    Q_OBJECT

  private slots:
    // A dialog a test answered but left open, or one it waited for in vain, fails it.
    void cleanup() { ModalTesting::Finish(); }

    // Against another file: the list per table with its counts, the differing cells
    // marked, sorting by a column, the table filter, and "Przyjmij z pliku" taking the
    // selected difference only, as one change.
    // A file that cannot be loaded for a comparison: the error dialog keeps its message and
    // says below it which file, why, and that the open project stayed as it was, as it does.
    void comparingWithAFileThatCannotBeLoadedKeepsTheProject_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged") << "damaged"
                                 << QStringLiteral("plik kończy się przed wartością: TP");
        QTest::newRow("over 1 MB")
            << "huge"
            << QStringLiteral(
                   "plik ma 1048577 bajtów, a plik projektu nie może mieć więcej niż 1 MB");
        // Gone between the file dialog and the load: the dialog offers no missing file.
        QTest::newRow("missing") << "missing" << QStringLiteral("Brak pliku lub katalogu");
    }
    void comparingWithAFileThatCannotBeLoadedKeepsTheProject() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        MainWindowRig rig;
        const QString base = rig.dir.filePath(QStringLiteral("obiekt.prc"));
        const QString other = rig.dir.filePath(QStringLiteral("inny.prc"));
        QVERIFY(SaveProjectAt(base, {}));
        QVERIFY(rig.window->Commands().OpenProjectFile(base));
        EditRow(rig.project().Tabela, 5,
                [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "NIEZAPISANY"); });
        rig.project().ProjectChanged = true;
        const QByteArray before = ConfigurationSnapshot(rig.project());
        if (kind == QLatin1String("damaged")) {
            WriteFile(other, "#ver:1.7\r\n00:00:40\r\n");
        } else if (kind == QLatin1String("huge")) {
            WriteFile(other, QByteArray(1024 * 1024 + 1, '\n'));
        }

        QString message;
        QString detail;
        WhenModal<TFError>([&](TFError* d) {
            message = d->Label1->text();
            detail = d->Label2->isVisible() ? d->Label2->text() : QString();
            Click(d->Button1);
        });
        if (kind == QLatin1String("missing")) {
            QVERIFY(!rig.window->Comparisons().CompareWithFile(other));
        } else {
            WhenModal<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, other); });
            rig.window->Action(MainCommand::CompareWithFile)->trigger();
        }
        Finish();
        QCOMPARE(message, ErrorMessage(4));
        QCOMPARE(detail, QStringLiteral("Plik: %1\nPrzyczyna: %2\nProjekt pozostał bez zmian.")
                             .arg(QDir::toNativeSeparators(other), reason));
        QCOMPARE(ConfigurationSnapshot(rig.project()), before);
        QCOMPARE(rig.project().ProjectFileName, base);
        QVERIFY(rig.project().ProjectChanged);
        QVERIFY(!rig.window->Comparisons().Window());
        // The program's own error state is as it was.
        QCOMPARE(rig.session().ErrorKind, 0);
        QVERIFY(rig.session().ErrorDetail.isEmpty());
    }

    // A 1.6 file holds no staff settings: compared with it, they are no difference, and
    // the summary says they were missing.
    void fileWithoutStaffSettingsIsComparedWithoutThem() {
        MainWindowRig rig;
        const QString base = rig.dir.filePath(QStringLiteral("obiekt.prc"));
        const QString old = rig.dir.filePath(QStringLiteral("stary.prc"));
        QVERIFY(SaveProjectAt(base, [](Project& p) { p.globals.staffPresent = true; }));
        QVERIFY(SaveProjectAt(old, [](Project& p) {
            EditRow(p.Strefy, 2, [](TableStore& t) { t.SetInteger(Strefy::typ_str, 1); });
        }));
        QList<QByteArray> lines = Lines(ReadFile(old));
        lines[0] = "#ver:1.6";
        lines.remove(8, 3);
        WriteFile(old, JoinCrLf(lines));
        QVERIFY(rig.window->Commands().OpenProjectFile(base));

        WhenModal<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, old); });
        rig.window->Action(MainCommand::CompareWithFile)->trigger();
        Finish();
        DifferencesWindow* window = rig.window->Comparisons().Window();
        QVERIFY(window);
        QCOMPARE(Shown(*window), QStringList{QStringLiteral("Strefy|2|Typ strefy|TYP1|TYP2|")});
        QVERIFY2(window->Summary()->text().contains(
                     QStringLiteral("Personel, auto. zm., Czas auto. zm. w stary.prc: brak w "
                                    "pliku (wersja 1.6), nie porównano.")),
                 qPrintable(window->Summary()->text()));
    }

    void fileComparisonListsSortsFiltersAndTakes() {
        MainWindowRig rig;
        const QString base = rig.dir.filePath(QStringLiteral("obiekt.prc"));
        const QString other = rig.dir.filePath(QStringLiteral("inny.prc"));
        QVERIFY(SaveProjectAt(base, {}));
        QVERIFY(SaveProjectAt(other, [](Project& p) {
            PanelChanges(p);
            EditRow(p.Tabela, 300, [](TableStore& t) { t.SetInteger(Tabela::blok_adr, 1); });
        }));
        QVERIFY(rig.window->Commands().OpenProjectFile(base));
        rig.project().ProjectChanged = false;
        const QByteArray before = ConfigurationSnapshot(rig.project());

        WhenModal<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, other); });
        rig.window->Action(MainCommand::CompareWithFile)->trigger();
        Finish();
        DifferencesWindow* window = rig.window->Comparisons().Window();
        QVERIFY(window);
        QVERIFY(window->isVisible());

        QCOMPARE(window->TableButton(-2)->text(), QStringLiteral("Wszystkie (4)"));
        QCOMPARE(window->TableButton(-1)->text(), QStringLiteral("Ustawienia (1)"));
        QCOMPARE(window->TableButton(int(TableId::Tabela))->text(), QStringLiteral("Adresy (2)"));
        QCOMPARE(window->TableButton(int(TableId::Strefy))->text(), QStringLiteral("Strefy (1)"));
        QVERIFY(!window->TableButton(int(TableId::MUW))->isEnabled());
        QVERIFY(window->Summary()->text().startsWith(
            QStringLiteral("Porównano 584 pozycje: 4 różnice w 4 pozycjach.")));
        QCOMPARE(window->List()
                     ->model()
                     ->headerData(DifferencesModel::SecondColumn, Qt::Horizontal)
                     .toString(),
                 QStringLiteral("Plik"));
        // Settings first, then the tables in send order, items by number.
        const QStringList all{
            QStringLiteral("Ustawienia|Personel|Wartość|nieob.|obecny|"),
            QStringLiteral("Adresy|12|Nazwa adresu|CZ 12|KORYTARZ|"),
            QStringLiteral("Adresy|300|Blok adr|NIE|TAK|"),
            QStringLiteral("Strefy|2|Typ strefy|TYP1|TYP2|"),
        };
        QCOMPARE(Shown(*window), all);
        const QAbstractItemModel* list = window->List()->model();
        for (int row = 0; row < list->rowCount(); ++row) {
            for (int column = 0; column < DifferencesModel::kColumns; ++column) {
                const bool value = column == DifferencesModel::FirstColumn ||
                                   column == DifferencesModel::SecondColumn;
                QCOMPARE(list->index(row, column).data(DifferencesModel::CellStateRole).toInt(),
                         int(value ? CellState::Differs : CellState::Normal));
            }
        }

        // The address filter, then the item column sorted the other way round.
        Click(window->TableButton(int(TableId::Tabela)));
        QCOMPARE(Shown(*window), all.mid(1, 2));
        ClickHeader(window->List(), DifferencesModel::ItemColumn);
        QCOMPARE(Shown(*window), (QStringList{all[2], all[1]}));
        Click(window->TableButton(-2));
        QCOMPARE(Shown(*window).size(), 4);

        // Comparing touched neither the project nor its changed flag; the result is kept.
        QCOMPARE(ConfigurationSnapshot(rig.project()), before);
        QVERIFY(!rig.project().ProjectChanged);
        const auto kept = rig.project().lastComparison.Current(rig.project());
        QVERIFY(kept);
        QVERIFY(!kept->withPanel);
        QCOMPARE(kept->differences, 4);

        // One selected difference taken: that value only, one change.
        QVERIFY(ClickRow(*window, QStringLiteral("12"), QStringLiteral("Nazwa adresu")));
        Click(window->TakeButton());
        QCOMPARE(FieldOf(rig.project().Tabela, 12, Tabela::nazwa_adr).trimmed(),
                 QByteArray("KORYTARZ"));
        QCOMPARE(FieldOf(rig.project().Tabela, 300, Tabela::blok_adr), QByteArray("0"));
        QVERIFY(rig.project().ProjectChanged);
        QVERIFY(!rig.project().lastComparison.Current(rig.project()));
        const QStringList states = Shown(*window);
        QCOMPARE(states.filter(QStringLiteral("|przyjęto")),
                 QStringList{QStringLiteral("Adresy|12|Nazwa adresu|CZ 12|KORYTARZ|przyjęto")});
        window->List()->clearSelection();
        const QModelIndex taken = list->match(list->index(0, DifferencesModel::StateColumn),
                                              Qt::DisplayRole, QStringLiteral("przyjęto"))
                                      .value(0);
        QVERIFY(taken.isValid());
        QCOMPARE(taken.siblingAtColumn(DifferencesModel::FirstColumn)
                     .data(DifferencesModel::CellStateRole)
                     .toInt(),
                 int(CellState::Greyed));
        // "Tylko niezałatwione" leaves the three still pending.
        Click(window->PendingOnlyBox());
        QCOMPARE(Shown(*window).size(), 3);
    }

    // Against the panel: the full read leaves the open project, its file and its changed
    // flag alone. "Wyślij różnice" sends the selected items and reads them back: the rows
    // say so, the status line counts every item of every table sent, the report states what
    // was sent and checked. "Przyjmij z centrali" takes the selected difference. A value
    // edited in the project after the comparison shows as it is now; a take leaves it and
    // says why, "Wyślij różnice" (nothing selected: every open one) sends it beside it. A
    // second comparison finds the two equal and the report says so.
    void panelComparisonTakeAndSend() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        const QString base = rig.dir.filePath(QStringLiteral("obiekt.prc"));
        const QString panelCopy = rig.dir.filePath(QStringLiteral("centrala.prc"));
        QVERIFY(SaveProjectAt(base, {}));
        QVERIFY(SaveProjectAt(panelCopy, [](Project& p) {
            PanelChanges(p);
            EditRow(p.CP, 3, [](TableStore& t) { t.SetInteger(CP::w_systemie, 1); });
        }));
        const QString log = rig.dir.filePath(QStringLiteral("sim.log"));
        SimProcess sim({QStringLiteral("--project"), panelCopy, QStringLiteral("--log"), log});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        QVERIFY(rig.window->Commands().OpenProjectFile(base));
        rig.project().ProjectChanged = false;
        rig.session().options.Port = sim.PortPath();
        rig.session().options.PytajWy = 1;
        const QByteArray before = ConfigurationSnapshot(rig.project());
        const QByteArray fileBefore = ReadFile(base);
        const QDateTime modified = QFileInfo(base).lastModified();

        QStringList questions;
        int transferWindows = 0;
        QPointer<QWidget> lastTransferWindow;
        Watch driver([&](QWidget* modal) {
            if (modal->metaObject()->className() == QByteArray("TFOkienko")) {
                // Offered again at every look while it runs: counted once.
                if (modal != lastTransferWindow) {
                    lastTransferWindow = modal;
                    ++transferWindows;
                }
                return false;
            }
            questions << DialogText(modal);
            return ClickLater(modal, QStringLiteral("TAK"));
        });
        QTest::keyClick(rig.window.get(), Qt::Key_F9);
        QTRY_VERIFY(rig.window->Comparisons().Window());
        DifferencesWindow* window = rig.window->Comparisons().Window();
        QCOMPARE(transferWindows, 1);
        QVERIFY(questions.isEmpty());
        QCOMPARE(Requests(log).size(), 581);
        QCOMPARE(Shown(*window), (QStringList{
                                     QStringLiteral("Ustawienia|Personel|Wartość|nieob.|obecny|"),
                                     QStringLiteral("Adresy|12|Nazwa adresu|CZ 12|KORYTARZ|"),
                                     QStringLiteral("Strefy|2|Typ strefy|TYP1|TYP2|"),
                                     QStringLiteral("Centrale podrzędne|3|W systemie|NIE|TAK|"),
                                 }));
        QVERIFY(window->Summary()->text().contains(QStringLiteral("Nie porównano haseł")));
        QVERIFY(window->SendButton());

        // The open project, its file and its changed flag are as they were.
        QCOMPARE(ConfigurationSnapshot(rig.project()), before);
        QVERIFY(!rig.project().ProjectChanged);
        QCOMPARE(ReadFile(base), fileBefore);
        QCOMPARE(QFileInfo(base).lastModified(), modified);
        const auto kept = rig.project().lastComparison.Current(rig.project());
        QVERIFY(kept && kept->withPanel);
        QCOMPARE(kept->differences, 4);
        QVERIFY(rig.window->Comparisons().ReportOptionsFor({}).comparison->Statement().startsWith(
            QStringLiteral("Konfiguracja różni się od centrali")));

        // The staff setting and the subordinate panel sent: two transfers, each read back.
        QVERIFY(ClickRow(*window, QStringLiteral("Personel"), QStringLiteral("Wartość")));
        QVERIFY(ClickRow(*window, QStringLiteral("3"), QStringLiteral("W systemie"),
                         Qt::ControlModifier));
        qsizetype from = ReadFile(log).size();
        Click(window->SendButton());
        QCOMPARE(transferWindows, 5);
        QCOMPARE(questions,
                 QStringList{QStringLiteral("Nastąpi wysłanie danych do centrali. \nCzy chcesz "
                                            "kontynuować?")});
        const PanelTable& cp = PanelTableOf(TableId::CP);
        QCOMPARE(Requests(log, from),
                 (QList<QByteArray>{
                     BuildRequestFrame(PanelCommand::SetStaff, EncodeStaff(rig.project())),
                     RowRequest(rig.project(), TableId::CP, 3),
                     BuildRequestFrame(PanelCommand::GetStaff, QByteArray()),
                     BuildRequestFrame(cp.getCommand, cp.request(3))}));
        QCOMPARE(Shown(*window).filter(QStringLiteral("wysłano")),
                 (QStringList{
                     QStringLiteral("Ustawienia|Personel|Wartość|nieob.|obecny|"
                                    "wysłano i sprawdzono"),
                     QStringLiteral("Centrale podrzędne|3|W systemie|NIE|TAK|"
                                    "wysłano i sprawdzono"),
                 }));
        QCOMPARE(window->Message()->text(),
                 QStringLiteral("Wysłano 2 pozycje i odczytano je z centrali: zgodne z "
                                "projektem."));
        const QString status = rig.window->statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("Wysłano 2 pozycje i odczytano je z centrali "
                                                  "w ")) &&
                     status.endsWith(QStringLiteral("(różnice): zgodne z projektem.")),
                 qPrintable(status));
        // The report states the two sent and checked, and the two left.
        QCOMPARE(ConfigurationSnapshot(rig.project()), before);
        const QString statement =
            rig.window->Comparisons().ReportOptionsFor({}).comparison->Statement();
        QVERIFY2(statement.startsWith(QStringLiteral("Konfiguracja różni się od centrali: "
                                                     "sprawdzono ")) &&
                     statement.contains(QStringLiteral("581 pozycji, znaleziono 4 różnice; "
                                                       "wysłano i sprawdzono 2 różnice ")) &&
                     statement.contains(QStringLiteral("; pozostało 2 różnice. Nie porównano "
                                                       "haseł poziomów")),
                 qPrintable(statement));

        // The zone type taken from the panel.
        QVERIFY(ClickRow(*window, QStringLiteral("2"), QStringLiteral("Typ strefy")));
        Click(window->TakeButton());
        QCOMPARE(FieldOf(rig.project().Strefy, 2, Strefy::typ_str), QByteArray("1"));
        QVERIFY(rig.project().ProjectChanged);
        QVERIFY(!rig.project().lastComparison.Current(rig.project()));
        QCOMPARE(window->Message()->text(), QStringLiteral("Przyjęto do projektu 1 wartość."));

        // Address 12 renamed in the addresses window after the comparison: the list shows
        // the name now, and a take leaves it, saying why.
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        TableWindow* addresses = rig.window->AddressWindow();
        addresses->Grid()->setFocus();
        ClickCell(*addresses, CellOf(*addresses, 12, 6));
        Type(QStringLiteral("hol"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(rig.project().Tabela, 12, Tabela::nazwa_adr).trimmed(),
                     QByteArray("HOL"));
        const QString edited = QStringLiteral("Adresy|12|Nazwa adresu|HOL|KORYTARZ|zmieniono w "
                                              "projekcie po porównaniu");
        QTRY_COMPARE(Shown(*window).filter(QStringLiteral("Adresy|12")), QStringList{edited});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(ClickRow(*window, QStringLiteral("12"), QStringLiteral("Nazwa adresu")));
        Click(window->TakeButton());
        QCOMPARE(FieldOf(rig.project().Tabela, 12, Tabela::nazwa_adr).trimmed(), QByteArray("HOL"));
        QCOMPARE(Shown(*window).filter(QStringLiteral("Adresy|12")), QStringList{edited});
        QVERIFY2(window->Message()->text().contains(
                     QStringLiteral("Pominięto, bo zmieniono je w projekcie po porównaniu: "
                                    "Adresy 12 Nazwa adresu.")),
                 qPrintable(window->Message()->text()));

        // The rest sent (nothing selected: every open one), the name as it is now.
        window->List()->clearSelection();
        from = ReadFile(log).size();
        Click(window->SendButton());
        QCOMPARE(transferWindows, 7);
        const PanelTable& addressTable = PanelTableOf(TableId::Tabela);
        QCOMPARE(Requests(log, from),
                 (QList<QByteArray>{
                     RowRequest(rig.project(), TableId::Tabela, 12),
                     BuildRequestFrame(addressTable.getCommand, addressTable.request(12))}));
        QCOMPARE(Shown(*window),
                 (QStringList{
                     QStringLiteral("Ustawienia|Personel|Wartość|nieob.|obecny|"
                                    "wysłano i sprawdzono"),
                     QStringLiteral("Adresy|12|Nazwa adresu|HOL|KORYTARZ|wysłano i sprawdzono"),
                     QStringLiteral("Strefy|2|Typ strefy|TYP1|TYP2|przyjęto"),
                     QStringLiteral("Centrale podrzędne|3|W systemie|NIE|TAK|"
                                    "wysłano i sprawdzono"),
                 }));
        QVERIFY(!window->SendButton()->isEnabled());
        QVERIFY(!window->TakeButton()->isEnabled());
        // Sending changed nothing in the project.
        QCOMPARE(FieldOf(rig.project().Tabela, 12, Tabela::nazwa_adr).trimmed(), QByteArray("HOL"));

        // Compared again: equal, and the report states it.
        rig.window->Action(MainCommand::CompareWithPanel)->trigger();
        window = rig.window->Comparisons().Window();
        QVERIFY(window);
        QCOMPARE(window->List()->model()->rowCount(), 0);
        QVERIFY(window->Summary()->text().startsWith(
            QStringLiteral("Porównano 581 pozycji: brak różnic.")));
        const ReportOptions options = rig.window->Comparisons().ReportOptionsFor({});
        QVERIFY(options.comparison);
        QVERIFY(options.comparison->Statement().startsWith(
            QStringLiteral("Konfiguracja zgodna z centralą: sprawdzono")));
    }

    // Taking one field of an item that differs in two takes that field and marks its row
    // taken; the item's other field stays to do.
    void takingOneFieldOfAnItemLeavesItsOtherField() {
        MainWindowRig rig;
        const QString base = rig.dir.filePath(QStringLiteral("obiekt.prc"));
        const QString other = rig.dir.filePath(QStringLiteral("inny.prc"));
        QVERIFY(SaveProjectAt(base, {}));
        QVERIFY(SaveProjectAt(other, [](Project& p) {
            EditRow(p.Tabela, 20, [](TableStore& t) {
                t.SetText(Tabela::nazwa_adr, "SCHODY");
                t.SetInteger(Tabela::typ_adr, 2);
            });
        }));
        QVERIFY(rig.window->Commands().OpenProjectFile(base));
        QVERIFY(rig.window->Comparisons().CompareWithFile(other));
        DifferencesWindow* window = rig.window->Comparisons().Window();
        QVERIFY(window);
        QCOMPARE(Shown(*window), (QStringList{
                                     QStringLiteral("Adresy|20|Nazwa adresu|CZ 20|SCHODY|"),
                                     QStringLiteral("Adresy|20|Typ adresu|ROP|czujka z "
                                                    "kasowaniem|"),
                                 }));
        QVERIFY(ClickRow(*window, QStringLiteral("20"), QStringLiteral("Nazwa adresu")));
        Click(window->TakeButton());
        QCOMPARE(FieldOf(rig.project().Tabela, 20, Tabela::nazwa_adr).trimmed(),
                 QByteArray("SCHODY"));
        QCOMPARE(FieldOf(rig.project().Tabela, 20, Tabela::typ_adr), QByteArray("0"));
        QCOMPARE(Shown(*window), (QStringList{
                                     QStringLiteral("Adresy|20|Nazwa adresu|CZ 20|SCHODY|"
                                                    "przyjęto"),
                                     QStringLiteral("Adresy|20|Typ adresu|ROP|czujka z "
                                                    "kasowaniem|"),
                                 }));
        QCOMPARE(window->Model().PendingCount(), 1);
        window->List()->clearSelection();
        QVERIFY(window->TakeButton()->isEnabled());
    }

    // After "Porównaj z plikiem" the report says the configuration was compared with that
    // file and not with the panel, even when the two are equal.
    void fileComparisonIsNotStatedAsAPanelCheck() {
        MainWindowRig rig;
        const QString base = rig.dir.filePath(QStringLiteral("obiekt.prc"));
        const QString copy = rig.dir.filePath(QStringLiteral("kopia.prc"));
        QVERIFY(SaveProjectAt(base, {}));
        QVERIFY(SaveProjectAt(copy, {}));
        QVERIFY(rig.window->Commands().OpenProjectFile(base));
        WhenModal<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, copy); });
        rig.window->Action(MainCommand::CompareWithFile)->trigger();
        Finish();
        QVERIFY(rig.window->Comparisons().Window());
        QCOMPARE(rig.window->Comparisons().Window()->List()->model()->rowCount(), 0);

        const ReportOptions options = rig.window->Comparisons().ReportOptionsFor({});
        QVERIFY(!options.comparison);
        const QString text = BuildReport(rig.project(), options)->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Konfiguracji nie porównano z centralą po ostatniej "
                                              "zmianie projektu.")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Konfigurację porównano z plikiem kopia.prc, nie z "
                                              "centralą: zgodna, sprawdzono ")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("zgodna z centralą")));
        QVERIFY(!text.contains(QStringLiteral("Konfiguracja zgodna z plikiem")));
    }

    // A read that fails shows the error dialog and no differences; the project is left
    // as it was.
    void failedReadShowsNoDifferences() {
        MainWindowRig rig;
        rig.project().ProjectChanged = false;
        rig.session().options.Port = rig.dir.filePath(QStringLiteral("no-such-port"));
        QStringList errors;
        Watch driver([&](QWidget* modal) {
            if (modal->metaObject()->className() == QByteArray("TFOkienko")) {
                return false;
            }
            errors << DialogText(modal);
            return ClickLater(modal, QStringLiteral("OK"));
        });
        QVERIFY(!rig.window->Comparisons().CompareWithPanel());
        QCOMPARE(errors.size(), 1);
        QVERIFY(!rig.window->Comparisons().Window());
        QVERIFY(!rig.project().ProjectChanged);
        QVERIFY(!rig.project().lastComparison.Current(rig.project()));
        QCOMPARE(rig.session().ErrorKind, 0);
    }

    // "Raport": the site and engineer typed are in the settings file at once and offered
    // again by the next run of the program; the preview shows the report's pages.
    void reportRemembersSiteAndEngineer() {
        MainWindowRig rig;
        const QString site = QStringLiteral("Hala Łódź");
        const QString engineer = QStringLiteral("Jan Żak");
        int pages = 0;
        WhenModal<TFRaport>([&](TFRaport* dialog) {
            QCOMPARE(dialog->SiteEdit->text(), QString());
            dialog->SiteEdit->setFocus();
            Type(dialog->SiteEdit, site);
            Type(dialog->EngineerEdit, engineer);
            Click(dialog, QStringLiteral("Podgląd"));
        });
        WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            QVERIFY(widget);
            QTRY_VERIFY(widget->pageCount() > 0);
            pages = widget->pageCount();
            preview->reject();
        });
        rig.window->Action(MainCommand::Report)->trigger();
        Finish();
        QVERIFY(pages >= 1);

        SettingsFile file;
        QVERIFY(!file.Load(rig.Paths().settingsFile));
        QCOMPARE(file.Value(QStringLiteral("Raport"), QStringLiteral("Obiekt")), site);
        QCOMPARE(file.Value(QStringLiteral("Raport"), QStringLiteral("Wykonawca")), engineer);

        // The next run offers them again; "Anuluj" shows no preview.
        TFMain next(rig.Paths());
        next.Commands().LoadOptions(next.TableWindows());
        QStringList offered;
        WhenModal<TFRaport>([&](TFRaport* dialog) {
            offered << dialog->SiteEdit->text() << dialog->EngineerEdit->text();
            Click(dialog, QStringLiteral("Anuluj"));
        });
        next.Action(MainCommand::Report)->trigger();
        Finish();
        QCOMPARE(offered, (QStringList{site, engineer}));

        // Emptied by the user, they stay empty at the next run.
        WhenModal<TFRaport>([&](TFRaport* dialog) {
            dialog->SiteEdit->selectAll();
            QTest::keyClick(dialog->SiteEdit, Qt::Key_Delete);
            dialog->EngineerEdit->selectAll();
            QTest::keyClick(dialog->EngineerEdit, Qt::Key_Delete);
            Click(dialog, QStringLiteral("Podgląd"));
        });
        WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) { preview->reject(); });
        next.Action(MainCommand::Report)->trigger();
        Finish();
        TFMain third(rig.Paths());
        third.Commands().LoadOptions(third.TableWindows());
        offered.clear();
        WhenModal<TFRaport>([&](TFRaport* dialog) {
            offered << dialog->SiteEdit->text() << dialog->EngineerEdit->text();
            Click(dialog, QStringLiteral("Anuluj"));
        });
        third.Action(MainCommand::Report)->trigger();
        Finish();
        QCOMPARE(offered, (QStringList{QString(), QString()}));
    }
};

QTEST_MAIN(TestDifferencesWindow)
#include "test_differenceswindow.moc"
