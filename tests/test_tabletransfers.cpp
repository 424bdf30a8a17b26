// The transfer buttons of the table windows, end to end against kvn80-sim over a
// pseudo-terminal: the question asked, the selection list, exactly the rows sent, what a
// read brings back, and the selection and current row kept around it.

#include "codec.h"
#include "frame.h"
#include "modaltesting.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "simprocess.h"
#include "tablewindowtesting.h"
#include "testfiles.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The frames the simulator received, in order, from its log.
QList<QByteArray> ReceivedFrames(const QString& logPath) {
    // Log lines are split on spaces. A line counts as a received frame only when its second field
    // is "RX", and the frame is then the third field.
    QList<QByteArray> frames;
    for (const QByteArray& line : Lines(ReadFile(logPath))) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 3 && parts[1] == "RX") {
            frames << parts[2];
        }
    }
    return frames;
}

// The request frame that sends the address with the given key as the project holds it.
QByteArray AddressFrame(Project& p, int address) {
    // Locate moves the project's Tabela cursor onto the key, and EncodeAddress then reads the row
    // under that cursor. An unknown key returns an empty array.
    if (!p.Tabela.Locate(address)) {
        return {};
    }
    return BuildRequestFrame(PanelCommand::SetAddress, EncodeAddress(p.Tabela));
}

} // namespace

// The temporary directory is shared by the slots and holds the simulator logs and project files
// they write.
class TestTableTransfers : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    // Addresses 50, 60, 70, 80 and 90 get the names E, C, A, D and B. Filtered and sorted by name,
    // they show as 70, 90, 60, 80, 50, and clicking grid rows 0 and 2 selects 70 and 60.
    void sendSelectedSendsExactlyTheSelectedRowsInViewOrder() {
        const QString log = dir_.filePath(QStringLiteral("send.log"));
        SimProcess sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        Session session;
        FakeUi ui(session);
        RunTransfersOn(ui, session, sim.PortPath());
        TFStrefy zones(session);
        TFTabela w(session);
        const QList<std::pair<int, QByteArray>> named{
            {50, "E"}, {60, "C"}, {70, "A"}, {80, "D"}, {90, "B"}};
        for (const auto& [address, name] : named) {
            QVERIFY(EditRow(session.project.Tabela, address, [&](TableStore& s) {
                s.SetText(Tabela::nazwa_adr, name);
                s.SetInteger(Tabela::w_systemie, 1);
            }));
        }
        // Filling with −7 shows which entries the transfer writes: only the first two, set to 1
        // and 3, the one-based grid positions of the selected rows.
        session.SelectionList.fill(-7);
        ShowAndActivate(w);
        QTest::mouseClick(w.FilterRadio(1), Qt::LeftButton); // "W systemie"
        ClickTitle(w, 6);                                    // by name
        QCOMPARE(GridKeys(w), (QList<int>{70, 90, 60, 80, 50}));
        ClickCell(w, w.Model()->index(0, 6));
        ClickCell(w, w.Model()->index(2, 6), Qt::ControlModifier);
        // ProjectChanged is cleared so that the later check shows the send itself set nothing.
        session.project.ProjectChanged = false;

        QTest::mouseClick(w.SendSelectedButton(), Qt::LeftButton);
        QCOMPARE(ui.questions, QList<int>{2});
        QCOMPARE(ui.transfers, 1);
        QCOMPARE(ui.modeSeen, int(TransferModes::SendSelectedAddresses));
        QVERIFY(!ui.hooksDuringTransfer);
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(session.SelectionList[0], 1);
        QCOMPARE(session.SelectionList[1], 3);
        QCOMPARE(session.SelectionList[2], -7); // beyond the count: untouched
        QCOMPARE(session.SelectionList[500], -7);
        // The simulator writes its log asynchronously, so the comparison is retried. The frames
        // must arrive in view order, 70 before 60.
        QTRY_COMPARE(ReceivedFrames(log), (QList<QByteArray>{AddressFrame(session.project, 70),
                                                             AddressFrame(session.project, 60)}));
        QVERIFY(!session.project.ProjectChanged); // a send leaves it as it was
        // After the run, TransferMode is back to 0 and the edit hooks are on again.
        // hooksDuringTransfer being false shows they were off while the transfer ran.
        QCOMPARE(session.TransferMode, 0);
        QVERIFY(session.project.EditHooksEnabled);
        // The view and the selection as before.
        QVERIFY(w.FilterRadio(1)->isChecked());
        QCOMPARE(GridKeys(w), (QList<int>{70, 90, 60, 80, 50}));
        QCOMPARE(SelectedKeysOf(w), (QList<int>{70, 60}));
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 60);
    }

    // The simulator loads a saved project in which addresses 203 and 300 carry another name and
    // nr_str 9. Only the selected 200 and 203 are read back, and the read must bring in 203's new
    // values while leaving 300 as it was.
    void getSelectedReadsThoseRowsAndKeepsSelectionAndPlace() {
        // The panel holds another name for address 203 and 300.
        const QString panelFile = dir_.filePath(QStringLiteral("panel.prc"));
        {
            Project panel;
            for (int a : {203, 300}) {
                QVERIFY(EditRow(panel.Tabela, a, [](TableStore& s) {
                    s.SetText(Tabela::nazwa_adr, "Z CENTRALI");
                    s.SetInteger(Tabela::nr_str, 9);
                }));
            }
            panel.ProjectFileName = panelFile;
            QVERIFY(SaveProject(panel).ok);
        }
        SimProcess sim({QStringLiteral("--project"), panelFile});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        Session session;
        session.options.PytajPo = 0;
        FakeUi ui(session);
        RunTransfersOn(ui, session, sim.PortPath());
        TFStrefy zones(session);
        TFTabela w(session);
        ShowAndActivate(zones);
        // A zone is selected in the other window so the test can check it survives the transfer
        // too.
        ClickCell(zones, CellOf(zones, 8, 1));
        ShowAndActivate(w, 760, 300);
        ClickTitle(w, 5); // by address number, so that the read moves no row
        // Row 195 is scrolled to the top so that rows 200 and 203 are on screen to click. place
        // then records how far the current row sits below the top row.
        w.Grid()->scrollTo(w.Model()->index(195, 0), QAbstractItemView::PositionAtTop);
        ClickCell(w, CellOf(w, 200, 6));
        ClickCell(w, CellOf(w, 203, 6), Qt::ControlModifier);
        const int place = w.Grid()->currentIndex().row() - GridOf(w)->TopRow();
        session.project.ProjectChanged = false;

        QTest::mouseClick(w.GetSelectedButton(), Qt::LeftButton);
        QCOMPARE(ui.questions, QList<int>{0}); // "PytajPo" off: no question
        QCOMPARE(ui.transfers, 1);
        QCOMPARE(ui.modeSeen, int(TransferModes::GetSelectedAddresses));
        QVERIFY(ui.errors.isEmpty());
        // Sorted by address number, key 200 sits at grid position 201 and key 203 at 204
        // (one-based).
        QCOMPARE(session.SelectionList[0], 201);
        QCOMPARE(session.SelectionList[1], 204);
        // Names come back from the panel padded to 12 characters.
        QCOMPARE(FieldOf(session.project.Tabela, 203, Tabela::nazwa_adr),
                 QByteArray("Z CENTRALI  "));
        QCOMPARE(FieldOf(session.project.Tabela, 300, Tabela::nazwa_adr),
                 QByteArray("ADRES NR 300")); // not selected, not read
        // Read rows are propagated: address 203 is in zone 9 now.
        QCOMPARE(FieldOf(session.project.Tabela, 203, Tabela::nazwa_strefy),
                 QByteArray("STREFA NR 09"));
        // Propagation after the read also updates the zones window's cell for zone 9.
        QCOMPARE(CellOf(zones, 9, 3).data().toString(), QStringLiteral("TAK"));
        QVERIFY(session.project.ProjectChanged);
        // Selection, current row and its height in the grid come back; so do the zones'.
        QCOMPARE(SelectedKeysOf(w), (QList<int>{200, 203}));
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 203);
        QCOMPARE(w.Grid()->currentIndex().row() - GridOf(w)->TopRow(), place);
        QCOMPARE(SelectedKeysOf(zones), QList<int>{8});
    }

    void selectedWithNothingSelectedAsksNothing_data() {
        QTest::addColumn<bool>("get");
        QTest::newRow("get") << true;
        QTest::newRow("send") << false;
    }
    void selectedWithNothingSelectedAsksNothing() {
        QFETCH(bool, get);
        Session session;
        FakeUi ui(session);
        TFStrefy w(session);
        ShowAndActivate(w);
        w.Grid()->clearSelection();
        QString title;
        QString text;
        // The handler is armed before the click that opens the message box. It records the title
        // and text and then confirms the box.
        ModalTesting::WhenModal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            ModalTesting::Click(box->button(QMessageBox::Ok));
        });
        QTest::mouseClick(get ? w.GetSelectedButton() : w.SendSelectedButton(), Qt::LeftButton);
        ModalTesting::Finish();
        QCOMPARE(title, QStringLiteral("KVN80"));
        QCOMPARE(text, QStringLiteral("Nie zaznaczono wierszy."));
        QVERIFY(ui.questions.isEmpty());
        QCOMPARE(ui.transfers, 0);
    }

    // With the question declined, neither read starts. Each click still asks question 1, and
    // SelectionList, TransferMode and ProjectChanged are all left as they were.
    void declinedQuestionChangesNothing() {
        Session session;
        FakeUi ui(session);
        ui.answer = false;
        TFStrefy zones(session);
        TFTabela w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 4, 6));
        session.SelectionList.fill(-7);
        session.project.ProjectChanged = false;
        QTest::mouseClick(w.GetSelectedButton(), Qt::LeftButton);
        QTest::mouseClick(w.GetAllButton(), Qt::LeftButton);
        QCOMPARE(ui.questions, (QList<int>{1, 1}));
        QCOMPARE(ui.transfers, 0);
        QCOMPARE(session.SelectionList[0], -7);
        QCOMPARE(session.TransferMode, 0);
        QVERIFY(!session.project.ProjectChanged);
    }

    // Every button runs its mode, with the question of its direction; a read marks the
    // project changed only when it came through.
    void buttonModes_data() {
        // Each data row pairs a window and button with the mode the transfer must see and the
        // question it must ask. Failing runs appear only for reads, since a send never marks the
        // project changed either way.
        QTest::addColumn<bool>("zonesWindow");
        QTest::addColumn<int>("button"); // 1 send all, 2 send selected, 3 get all, 4 get sel.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("question");
        QTest::addColumn<bool>("done"); // the run ended with every job confirmed
        QTest::newRow("addresses send all") << false << 1 << 21 << 2 << true;
        QTest::newRow("addresses send selected") << false << 2 << 15 << 2 << true;
        QTest::newRow("addresses get all") << false << 3 << 20 << 1 << true;
        QTest::newRow("addresses get selected") << false << 4 << 14 << 1 << true;
        QTest::newRow("zones send all") << true << 1 << 23 << 2 << true;
        QTest::newRow("zones send selected") << true << 2 << 17 << 2 << true;
        QTest::newRow("zones get all") << true << 3 << 22 << 1 << true;
        QTest::newRow("zones get selected") << true << 4 << 16 << 1 << true;
        QTest::newRow("addresses get all fails") << false << 3 << 20 << 1 << false;
        QTest::newRow("addresses get selected fails") << false << 4 << 14 << 1 << false;
        QTest::newRow("zones get selected fails") << true << 4 << 16 << 1 << false;
    }
    void buttonModes() {
        QFETCH(bool, zonesWindow);
        QFETCH(int, button);
        QFETCH(int, mode);
        QFETCH(int, question);
        QFETCH(bool, done);
        Session session;
        FakeUi ui(session);
        TFStrefy zones(session);
        TFTabela addresses(session);
        // w is the window whose button is clicked, and other is the second window, whose selection
        // must also come through unchanged.
        TableWindow& w = zonesWindow ? static_cast<TableWindow&>(zones) : addresses;
        ShowAndActivate(w);
        ClickCell(w, w.Model()->index(1, 0));
        // The other window's selection is kept around the transfer too.
        TableWindow& other = zonesWindow ? static_cast<TableWindow&>(addresses) : zones;
        other.Grid()->selectRow(3);
        const int otherKey = other.Model()->KeyAt(3);
        int selectedSeen = -1;
        // The transfer is replaced by a stub that records how many rows are selected during the
        // run and sets TransferDone to the row's outcome.
        ui.runTransfer = [&] {
            selectedSeen = session.project.View(w.Table()).SelectedRowCount();
            session.TransferDone = done;
        };
        // The array order matches the numbering of the button data column, so button − 1 picks the
        // button.
        QToolButton* buttons[] = {w.SendAllButton(), w.SendSelectedButton(), w.GetAllButton(),
                                  w.GetSelectedButton()};
        QTest::mouseClick(buttons[button - 1], Qt::LeftButton);
        QCOMPARE(ui.transfers, 1);
        QCOMPARE(ui.modeSeen, mode);
        QCOMPARE(ui.questions, QList<int>{question});
        QCOMPARE(selectedSeen, 1);
        // Only a read (question 1) that completed marks the project changed.
        QCOMPARE(session.project.ProjectChanged, question == 1 && done);
        QCOMPARE(SelectedKeysOf(other), QList<int>{otherKey});
        QCOMPARE(SelectedKeysOf(w), QList<int>{w.Model()->KeyAt(1)});
    }
};

QTEST_MAIN(TestTableTransfers)
#include "test_tabletransfers.moc"
