// The plan's check in the program, on real widgets: the marks of the cells and the status
// line follow the edits, "Sprawdź projekt" (F7) lists the findings and Enter shows a
// finding's row, and a send whose data has errors is asked about after the question of
// the option (against kvn80-sim where it goes through).

#include "findingcolours.h"
#include "findingswindow.h"
#include "modaltesting.h"
#include "model.h"
#include "projecttesting.h"
#include "shelltesting.h"
#include "simprocess.h"
#include "tablepalette.h"
#include "tablewindowtesting.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfokienko.h"
#include "tfprzedwyslaniem.h"
#include "tfsprawdzenie.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QAccessible>
#include <QFile>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace ModalTesting;

namespace {

constexpr int kZoneColumn = 0;  // "Nr strefy" of the addresses
constexpr int kLoopsColumn = 8; // "W systemie" of the addresses
constexpr int kNameColumn = 6;  // "Nazwa adresu"

QVariant FindingOf(const TableWindow& w, int key, int column) {
    return CellOf(w, key, column).data(TableModel::FindingRole);
}

void OwnPasswords(Project& p) {
    p.globals.passwordLevel1 = "47";
    p.globals.passwordLevel2 = "815";
    p.globals.passwordLevel3 = "2903";
    p.history.Clear(); // a change of the settings the check hears of
}

// Device 02 in the system, switched on by its elements, with none: an error in the devices.
void DeviceWithoutElements(Project& p) {
    QVERIFY(EditRow(p.MUW, 2, [](TableStore& t) {
        t.SetText(MUW::w_systemie, "1");
        t.SetText(MUW::nazwa_uw, "KLAPY");
        t.SetText(MUW::zalaczanie, "3");
    }));
}

// Address 7 in the system and in no zone, named `name`: an error in the addresses.
void AddressInNoZone(Project& p, const QByteArray& name) {
    QVERIFY(EditRow(p.Tabela, 7, [&](TableStore& t) {
        t.SetText(Tabela::w_systemie, "1");
        t.SetText(Tabela::nazwa_adr, name);
    }));
}

} // namespace

class TestCheckWindow : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { Finish(); }

    // A finding appears after the edit that makes it, with its sentence as the cell's hint
    // and in the status line's count, and goes after the edit that mends it.
    void marksFollowTheEdits() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        OwnPasswords(rig.project());
        TFMain& w = *rig.window;
        TFTabela& addresses = *w.AddressWindow();
        QTRY_COMPARE(w.CheckStatusButton()->text(), QStringLiteral("Sprawdzenie: bez uwag"));

        w.ShowTableWindow(&addresses);
        ClickCell(addresses, CellOf(addresses, 7, kLoopsColumn));
        Type(QStringLiteral("L")); // "LA"
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(rig.project().Tabela, 7, Tabela::w_systemie), QByteArray("1"));
        QTRY_COMPARE(FindingOf(addresses, 7, kZoneColumn), QVariant(int(Severity::Error)));
        QCOMPARE(FindingOf(addresses, 7, kLoopsColumn), QVariant(int(Severity::Error)));
        const QString hint = CellOf(addresses, 7, kZoneColumn).data(Qt::ToolTipRole).toString();
        QVERIFY2(
            hint.startsWith(QStringLiteral("Adres 7 „ADRES NR 007” jest w systemie (LA), ale")),
            qPrintable(hint));
        QCOMPARE(CellOf(addresses, 7, kZoneColumn).data(Qt::AccessibleDescriptionRole).toString(),
                 hint);
        QVERIFY(!FindingOf(addresses, 8, kZoneColumn).isValid());
        QTRY_COMPARE(w.CheckStatusButton()->text(), QStringLiteral("1 błąd, 1 uwaga"));
        QCOMPARE(w.CheckStatusButton()->accessibleName(), QStringLiteral("1 błąd, 1 uwaga"));

        // Into zone 3: the error goes; the default names of the address and its zone stay.
        ClickCell(addresses, CellOf(addresses, 7, kZoneColumn));
        Type(QStringLiteral("3"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(rig.project().Tabela, 7, Tabela::nr_str), QByteArray("3"));
        QTRY_VERIFY(!FindingOf(addresses, 7, kZoneColumn).isValid());
        QCOMPARE(FindingOf(addresses, 7, kNameColumn), QVariant(int(Severity::Note)));
        QTRY_COMPARE(w.CheckStatusButton()->text(), QStringLiteral("2 uwagi"));
        QCOMPARE(FindingOf(*w.ZoneWindow(), 3, 1), QVariant(int(Severity::Note)));

        // Undo brings the error back.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(FindingOf(addresses, 7, kZoneColumn), QVariant(int(Severity::Error)));
        QTRY_COMPARE(w.CheckStatusButton()->text(), QStringLiteral("1 błąd, 1 uwaga"));
    }

    // An error tints its cells towards its colour and frames them; a note marks only the
    // corner, over the cell's own colour.
    void marksArePainted() {
        Session session;
        TFTabela w(session);
        ShowAndActivate(w, 800, 420);
        QVERIFY(EditRow(session.project.Tabela, 7,
                        [](TableStore& t) { t.SetText(Tabela::w_systemie, "1"); }));
        QTRY_VERIFY(FindingOf(w, 7, kLoopsColumn).isValid());
        const QModelIndex loops = CellOf(w, 7, kLoopsColumn);
        const QModelIndex name = CellOf(w, 7, kNameColumn);
        w.Grid()->scrollTo(loops);
        const QImage image = w.Grid()->viewport()->grab().toImage();
        const QRect l = w.Grid()->visualRect(loops);
        const QRect n = w.Grid()->visualRect(name);
        const TablePalette& colours = TablePalette::For(session.ColourDisplay);
        QCOMPARE(image.pixelColor(l.center()), FindingTint(colours.valueOn, Severity::Error));
        QCOMPARE(image.pixelColor(l.left() + 1, l.center().y()), FindingColour(Severity::Error));
        QCOMPARE(image.pixelColor(n.center().x(), n.top() + 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(n.left() + 1, n.top() + 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(n.right() - 1, n.top() + 1), FindingColour(Severity::Note));
    }

    // F7 opens the findings, grouped by severity; Enter on one brings its table window
    // forward with its row current, the filter that hid it switched to "Możliwe"; on an
    // item listed under a finding, that item's row.
    void enterOnAFindingShowsItsRow() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Project& p = rig.project();
        OwnPasswords(p);
        AddressInNoZone(p, "PIWNICA");
        QVERIFY(EditRow(p.MUW, 2, [](TableStore& t) {
            t.SetText(MUW::w_systemie, "1");
            t.SetText(MUW::nazwa_uw, "KLAPY");
            t.SetText(MUW::zalaczanie, "3");
            t.SetText(MUW::el_zal_3, "204"); // zone 5, which has no address
        }));
        TFMain& w = *rig.window;
        TFTabela& addresses = *w.AddressWindow();
        QTest::mouseClick(addresses.FilterRadio(2), Qt::LeftButton); // "Zablokowane"
        QCOMPARE(addresses.Model()->rowCount(), 0);

        QTest::keyClick(&w, Qt::Key_F7);
        FindingsWindow* findings = w.Findings();
        QVERIFY(findings && findings->isVisible());
        QTreeWidget* list = findings->List();
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Błędy (2)"));
        QCOMPARE(findings->Summary()->text(),
                 QStringLiteral("Znaleziono: 2 błędy. Enter lub dwuklik pokazuje pozycję w jej "
                                "tabeli."));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("ADR-BEZ-STREFY"));
        QVERIFY(findings->Details()->text().startsWith(QStringLiteral("Adres 7 „PIWNICA”")));

        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(rig.project().view.addressFilter, 0);
        QCOMPARE(addresses.Model()->KeyAt(addresses.Grid()->currentIndex().row()), 7);
        QCOMPARE(addresses.Grid()->currentIndex().column(), kZoneColumn);
        QCOMPARE(addresses.SelectedKeys(), std::vector<int>{7});

        // The element's finding lists the device and the zone; Enter on the zone.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("UW-ELEMENT-STREFA-PUSTA"));
        QCOMPARE(list->currentItem()->text(1),
                 QStringLiteral("Urządzenia wykonawcze 02, Strefy 5"));
        QTest::keyClick(list, Qt::Key_Return);
        TFMUW& devices = *w.DeviceWindow();
        QCOMPARE(devices.Model()->KeyAt(devices.Grid()->currentIndex().row()), 2);
        QCOMPARE(devices.Model()->FieldOf(devices.Grid()->currentIndex().column()), MUW::el_zal_3);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentItem()->text(1), QStringLiteral("Strefy 5"));
        QTest::keyClick(list, Qt::Key_Return);
        TFStrefy& zones = *w.ZoneWindow();
        QCOMPARE(zones.Model()->KeyAt(zones.Grid()->currentIndex().row()), 5);

        // Mended, the finding leaves the open list at once; the current one stays.
        QVERIFY(EditRow(p.Tabela, 7, [](TableStore& t) { t.SetInteger(Tabela::nr_str, 1); }));
        QTRY_COMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Błędy (1)"));
        QCOMPARE(list->currentItem()->text(1), QStringLiteral("Strefy 5"));
        // The status line opens the window too.
        findings->close();
        QTest::mouseClick(w.CheckStatusButton(), Qt::LeftButton);
        QVERIFY(findings->isVisible());
        // "Pokaż w tabeli" does what Enter does.
        zones.Grid()->setCurrentIndex(zones.Model()->index(0, 0));
        QCOMPARE(list->currentItem()->text(1), QStringLiteral("Strefy 5"));
        QTest::mouseClick(findings->ShowButton(), Qt::LeftButton);
        QCOMPARE(zones.Model()->KeyAt(zones.Grid()->currentIndex().row()), 5);
    }

    // Names reach the project from files and the panel byte for byte; one that looks like
    // markup is shown and read out as it stands, not drawn as bold.
    void namesLookingLikeMarkupAreShownAsTheyAre() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Project& p = rig.project();
        OwnPasswords(p);
        AddressInNoZone(p, "<B>SALA</B>");
        QTest::keyClick(rig.window.get(), Qt::Key_F7);
        FindingsWindow* findings = rig.window->Findings();
        QVERIFY(findings && findings->isVisible());
        QCOMPARE(findings->List()->currentItem()->text(0), QStringLiteral("ADR-BEZ-STREFY"));
        QAccessibleInterface* details = QAccessible::queryAccessibleInterface(findings->Details());
        QVERIFY(details);
        const QString heard = details->text(QAccessible::Name);
        QVERIFY2(heard.startsWith(QStringLiteral("Adres 7 „<B>SALA</B>”")), qPrintable(heard));
    }

    // After the question of the option, errors in what a send carries are asked about:
    // "Anuluj" (where the focus starts) and "Pokaż" send nothing, "Wyślij mimo to" sends
    // and the status line says what was sent with them.
    void sendWithErrorsIsAskedAbout_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("Enter: Anuluj") << "" << false;
        QTest::newRow("Pokaż") << "Pokaż" << false;
        QTest::newRow("Wyślij mimo to") << "Wyślij mimo to" << true;
    }
    void sendWithErrorsIsAskedAbout() {
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        MainWindowRig rig;
        QVERIFY(rig.active);
        rig.session().options.Port = sim.PortPath();
        rig.session().options.PytajWy = 1;
        OwnPasswords(rig.project());
        DeviceWithoutElements(rig.project());
        TFMain& w = *rig.window;
        w.statusBar()->clearMessage();

        QStringList seen;
        Watch driver([&](QWidget* modal) {
            if (auto* question = qobject_cast<TFPrzedWyslaniem*>(modal)) {
                seen << QStringLiteral("pytanie");
                Click(question->Tak);
                return true;
            }
            if (auto* check = qobject_cast<TFSprawdzenie*>(modal)) {
                if (answer.isEmpty() && QApplication::focusWidget() != check->Cancel) {
                    return false; // not focused yet
                }
                seen << check->Message->text().section(QLatin1Char('\n'), 0, 0);
                if (answer.isEmpty()) {
                    QTest::keyClick(check->Cancel, Qt::Key_Return);
                } else {
                    Click(check, answer);
                }
                return true;
            }
            if (qobject_cast<TFOkienko*>(modal)) {
                if (!seen.contains(QStringLiteral("transfer"))) {
                    seen << QStringLiteral("transfer");
                }
                return false; // closes by itself
            }
            return false;
        });
        QTest::mouseClick(w.DeviceWindow()->SendAllButton(), Qt::LeftButton);
        QStringList expected{QStringLiteral("pytanie"),
                             QStringLiteral("Sprawdzenie projektu znalazło w wysyłanych danych: "
                                            "1 błąd.")};
        if (sent) {
            expected << QStringLiteral("transfer");
        }
        QTRY_COMPARE(seen, expected);
        QCOMPARE(rig.session().TransferDone, sent);
        const QString status = w.statusBar()->currentMessage();
        QCOMPARE(status.endsWith(QStringLiteral("W wysłanych danych zostały: 1 błąd (Sprawdź "
                                                "projekt, F7).")),
                 sent);
        QCOMPARE(w.Findings() && w.Findings()->isVisible(), answer == QStringLiteral("Pokaż"));
    }

    // Warnings only: no question, the status line says they remain; "Wyślij wszystko" does
    // not carry the level passwords, so their warnings are not its.
    void warningsOnlyAreNotedAfterTheSend() {
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        MainWindowRig rig;
        QVERIFY(rig.active);
        rig.session().options.Port = sim.PortPath();
        rig.session().options.PytajWy = 0;
        QVERIFY(EditRow(rig.project().MUW, 3, [](TableStore& t) {
            t.SetText(MUW::w_systemie, "1");
            t.SetText(MUW::nazwa_uw, "REZERWA"); // "nigdy": a warning
        }));
        TFMain& w = *rig.window;
        QTRY_VERIFY(w.CheckStatusButton()->text().startsWith(QStringLiteral("4 ostrzeżenia")));
        QTest::mouseClick(w.DeviceWindow()->SendAllButton(), Qt::LeftButton);
        QVERIFY(rig.session().TransferDone);
        const QString status = w.statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("Wysłano 20 pozycji")), qPrintable(status));
        QVERIFY2(status.endsWith(QStringLiteral("W wysłanych danych zostały: 1 ostrzeżenie "
                                                "(Sprawdź projekt, F7).")),
                 qPrintable(status));
        // A send that carries none of them notes nothing.
        QTest::mouseClick(w.SubPanelWindow()->SendAllButton(), Qt::LeftButton);
        QVERIFY(rig.session().TransferDone);
        QVERIFY(!w.statusBar()->currentMessage().contains(QStringLiteral("zostały")));
    }

    // The help lists every rule with its severity and reason, as the program checks it.
    void helpListsEveryRule() {
        QFile help(QStringLiteral(":/help/pomoc.html"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(help.readAll());
        for (const CheckRule& rule : CheckRules()) {
            const QString row = QStringLiteral("<tr><td><tt>%1</tt></td><td>%2</td><td>%3</td>"
                                               "<td>%4</td></tr>")
                                    .arg(QLatin1String(rule.code), SeverityText(rule.severity),
                                         rule.what, rule.why);
            QVERIFY2(text.contains(row), rule.code);
        }
    }
};

QTEST_MAIN(TestCheckWindow)
#include "test_checkwindow.moc"
