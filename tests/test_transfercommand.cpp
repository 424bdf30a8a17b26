/*
 * Drives RunTransferCommand against a fake UI and four recording table views, one per table, and
 * checks what it asks, what it logs and the session state it leaves behind. The fake UI's
 * runTransfer stands in for the engine: it logs the mode it sees and sets ErrorKind and
 * TransferDone from the row's outcome. The shared log captures the order of selection saves, the
 * transfer and restores, so a row passes only if the command keeps that order. Separate cases
 * check the findings question before whole sends, and that a send keeps an earlier change flag.
 */
#include "fakeui.h"
#include "model.h"
#include "session.h"
#include "tableview.h"
#include "transfercommand.h"
#include "transferengine.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A table window as far as the command sees it: it records when its selection is kept.
class RecordingView : public TableView {
  public:
    // The log is held by reference, so it must outlive the view; in sequence() it is declared
    // before the views and is therefore destroyed after them.
    RecordingView(Project& project, TableId table, QStringList& log)
        : TableView(project, table), log_(log) {}
    void SaveSelection() override { log_ << QStringLiteral("save %1").arg(int(Table())); }
    void RestoreSelection() override { log_ << QStringLiteral("restore %1").arg(int(Table())); }

  private:
    QStringList& log_;
};

} // namespace

class TestTransferCommand : public QObject {
    Q_OBJECT

  private slots:
    // Rows show that a send asks question kind 2 and a read kind 1, and that option 0 or 2 leaves
    // kind 0. A NIE answer stops the run. Only reads that end with TransferDone mark the project
    // changed, and never the clock read.
    void sequence_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("keepSelections");
        QTest::addColumn<int>("askOption"); // PytajPo for a read, PytajWy for a send
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("outcome"); // ErrorKind the run ends with; -1 interrupted
        QTest::addColumn<int>("question");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("changed");

        using namespace TransferModes;
        QTest::newRow("limits get, asked, NIE")
            << int(GetLimits) << false << 1 << false << 0 << 1 << false << false;
        QTest::newRow("limits get, option 2 asks nothing")
            << int(GetLimits) << false << 2 << false << 0 << 0 << true << true;
        QTest::newRow("limits get fails, nothing came in")
            << int(GetLimits) << false << 1 << true << 2 << 1 << true << false;
        QTest::newRow("clock get leaves unchanged")
            << int(GetClock) << false << 1 << true << 0 << 1 << true << false;
        QTest::newRow("staff get")
            << int(GetStaffSettings) << false << 0 << false << 0 << 0 << true << true;
        QTest::newRow("clock send")
            << int(SendClock) << false << 1 << true << 0 << 2 << true << false;
        QTest::newRow("limits send, NIE")
            << int(SendLimits) << false << 1 << false << 0 << 2 << false << false;
        QTest::newRow("passwords send unasked")
            << int(SendPasswords) << false << 0 << false << 0 << 0 << true << false;
        QTest::newRow("get all done, changed")
            << int(GetAll) << true << 1 << true << 0 << 1 << true << true;
        QTest::newRow("get all no answer, nothing came in")
            << int(GetAll) << true << 1 << true << 2 << 1 << true << false;
        QTest::newRow("get all interrupted, nothing came in")
            << int(GetAll) << true << 1 << true << -1 << 1 << true << false;
        QTest::newRow("address get fails on the port")
            << int(GetSelectedAddresses) << false << 0 << true << 1 << 0 << true << false;
        QTest::newRow("zones get all done")
            << int(GetAllZones) << false << 0 << true << 0 << 0 << true << true;
        QTest::newRow("send all") << int(SendAll) << true << 1 << true << 0 << 2 << true << false;
        QTest::newRow("send all, NIE")
            << int(SendAll) << true << 1 << false << 0 << 2 << false << false;
    }
    void sequence() {
        QFETCH(int, mode);
        QFETCH(bool, keepSelections);
        QFETCH(int, askOption);
        QFETCH(bool, answer);
        QFETCH(int, outcome);
        QFETCH(int, question);
        QFETCH(bool, runs);
        QFETCH(bool, changed);

        Session session;
        QStringList log;
        std::vector<std::unique_ptr<RecordingView>> views;
        // Views are built in the order of kAllTables, which fixes the table numbers the save and
        // restore entries are expected to carry.
        for (TableId table : kAllTables) {
            views.push_back(std::make_unique<RecordingView>(session.project, table, log));
        }
        FakeUi ui(session);
        ui.answer = answer;
        ui.runTransfer = [&] {
            log << QStringLiteral("transfer %1").arg(session.TransferMode);
            // Outcome -1 maps to ErrorKind 0 with TransferDone false. An interrupted run thus
            // reports no error yet still must not mark the project changed, as the "get all
            // interrupted" row expects.
            session.ErrorKind = std::max(outcome, 0);
            session.TransferDone = outcome == 0;
        };
        session.options.PytajPo = askOption;
        session.options.PytajWy = askOption;
        // A nonzero leftover lets the check of errorKindAtStart prove that the command clears
        // ErrorKind before the transfer starts.
        session.ErrorKind = 4; // left over from an earlier dialog

        const bool done = RunTransferCommand(session, mode,
                                             keepSelections ? SelectionKeeping::AllFourWindows
                                                            : SelectionKeeping::None);
        // Every row expects exactly one entry in ui.questions, whether or not the run goes ahead.
        QCOMPARE(done, runs);
        // Kind 0 is asked too: the question itself answers yes without showing anything.
        QCOMPARE(ui.questions, QList<int>{question});
        // The mode is reset to 0 after the run, whether the transfer ran, failed or was declined.
        QCOMPARE(session.TransferMode, 0);
        QCOMPARE(session.project.ProjectChanged, changed);
        QVERIFY(session.project.EditHooksEnabled);

        QStringList expected;
        // A declined run must log nothing at all, not even selection saves, so the saves happen
        // only after the question is answered yes.
        if (runs) {
            const QStringList order{"0", "1", "2", "3"}; // addresses, zones, devices, panels
            if (keepSelections) {
                for (const QString& t : order) {
                    expected << QStringLiteral("save ") + t;
                }
            }
            expected << QStringLiteral("transfer %1").arg(mode);
            if (keepSelections) {
                for (const QString& t : order) {
                    expected << QStringLiteral("restore ") + t;
                }
            }
            // Edit hooks must be off while the transfer runs and back on afterwards, as checked
            // above.
            QVERIFY(!ui.hooksDuringTransfer);
            QCOMPARE(ui.errorKindAtStart, 0);
            QCOMPARE(ui.modeSeen, mode);
        }
        QCOMPARE(log, expected);
    }

    // After the question of the option, a send of the whole plan or of a whole table is
    // held up by the findings of the check about what it carries; the others are not.
    void findingsAskedAboutBeforeWholeSends_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sendAnyway");
        QTest::addColumn<QString>("asked"); // the counts shown; empty: not asked
        QTest::addColumn<bool>("runs");
        using namespace TransferModes;
        QTest::newRow("send all, not sent")
            << int(SendAll) << false << "1 błąd, 1 ostrzeżenie" << false;
        QTest::newRow("send all, sent anyway")
            << int(SendAll) << true << "1 błąd, 1 ostrzeżenie" << true;
        QTest::newRow("addresses, where the error is")
            << int(SendAllAddresses) << false << "1 błąd" << false;
        QTest::newRow("devices, warnings only")
            << int(SendAllDevices) << true << "1 ostrzeżenie" << true;
        QTest::newRow("zones, nothing found") << int(SendAllZones) << false << "" << true;
        QTest::newRow("selected addresses are not asked about")
            << int(SendSelectedAddresses) << false << "" << true;
        QTest::newRow("passwords, a send of their own")
            << int(SendPasswords) << false << "" << true;
        QTest::newRow("a read") << int(GetAllAddresses) << false << "" << true;
    }
    // Expected results assume 1 error and 1 warning for the whole plan. The address table carries
    // the error and the device table the warning, and the password warnings do not reach "Wyślij
    // wszystko".
    void findingsAskedAboutBeforeWholeSends() {
        QFETCH(int, mode);
        QFETCH(bool, sendAnyway);
        QFETCH(QString, asked);
        QFETCH(bool, runs);
        Session session;
        Project& p = session.project;
        // An address watched in no zone (an error), a device in the system that never
        // switches on (a warning), and the default passwords (warnings "Wyślij wszystko"
        // does not carry).
        QVERIFY(p.Tabela.Locate(7) && p.Tabela.Edit());
        p.Tabela.SetText(Tabela::w_systemie, "1");
        p.Tabela.SetText(Tabela::nazwa_adr, "PIWNICA");
        QVERIFY(p.Tabela.Post());
        QVERIFY(p.MUW.Locate(3) && p.MUW.Edit());
        p.MUW.SetText(MUW::w_systemie, "1");
        p.MUW.SetText(MUW::nazwa_uw, "REZERWA");
        QVERIFY(p.MUW.Post());
        FakeUi ui(session);
        ui.sendWithFindings = sendAnyway;
        ui.runTransfer = [] {};
        session.options.PytajWy = 1;
        QCOMPARE(RunTransferCommand(session, mode, SelectionKeeping::None), runs);
        // findingsAsked holds the text of the counts shown, one entry per time the findings
        // question was asked.
        QCOMPARE(ui.findingsAsked, asked.isEmpty() ? QStringList() : QStringList{asked});
        // A declined findings question must stop the transfer itself, not only the report of it.
        QCOMPARE(ui.transfers, runs ? 1 : 0);
        if (!asked.isEmpty()) {
            QCOMPARE(ui.findingModes, std::vector<int>{mode});
        }
        // Asked only after the question of the option was answered yes.
        ui.answer = false;
        ui.findingsAsked.clear();
        RunTransferCommand(session, mode, SelectionKeeping::None);
        QVERIFY(ui.findingsAsked.isEmpty());
    }

    // A send does not clear ProjectChanged, even though it succeeds with selections kept in all
    // four windows.
    void sendLeavesEarlierChangeSet() {
        Session session;
        FakeUi ui(session);
        session.project.ProjectChanged = true;
        QVERIFY(
            RunTransferCommand(session, TransferModes::SendAll, SelectionKeeping::AllFourWindows));
        QVERIFY(session.project.ProjectChanged);
    }
};

// No QApplication is created, so the cases here depend only on FakeUi and the recording views, not
// on real widgets.
QTEST_APPLESS_MAIN(TestTransferCommand)
#include "test_transfercommand.moc"
