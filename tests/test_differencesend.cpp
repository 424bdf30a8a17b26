// The transfers of a send of chosen differences: which modes, in which order, and the
// jobs the engine makes of a selected-items step whatever the window's sort and filter.

#include "codec.h"
#include "differencesend.h"
#include "fakepanel.h"
#include "fakeui.h"
#include "model.h"
#include "paneltable.h"
#include "projecttesting.h"
#include "session.h"
#include "transferengine.h"

#include <QDateTime>
#include <QTest>

using namespace TransferModes;

namespace {

DiffItem Global(GlobalItem item) {
    return {std::nullopt, int(item)};
}

} // namespace

class TestDifferenceSend : public QObject {
    Q_OBJECT

  private slots:
    void stepsInTheOrderOfAFullSend() {
        // Items as a comparison may list them, some twice (one per differing field).
        const std::vector<DiffItem> items{{TableId::MUW, 20},
                                          {TableId::Tabela, 300},
                                          Global(GlobalItem::passwordLevel2),
                                          {TableId::CP, 1},
                                          {TableId::Tabela, 7},
                                          {TableId::Tabela, 300},
                                          Global(GlobalItem::autoChangeTime),
                                          {TableId::Strefy, 50},
                                          Global(GlobalItem::TSA)};
        const std::vector<SendStep> steps = SendStepsFor(items);
        const std::vector<int> modes{
            SendLimits,        SendStaffSettings,     SendPasswords,      SendSelectedAddresses,
            SendSelectedZones, SendSelectedSubPanels, SendSelectedDevices};
        QCOMPARE(steps.size(), modes.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            QCOMPARE(steps[i].mode, modes[i]);
        }
        QVERIFY(steps[3].keys == std::vector<int>({7, 300}));
        QVERIFY(steps[3].table == TableId::Tabela);
        QVERIFY(steps[6].keys == std::vector<int>({20}));
        // 4 limits, 1 staff frame, 3 passwords, 2 + 1 + 1 + 1 rows.
        QCOMPARE(RequestCount(steps), 13);
        QVERIFY(SendStepsFor({}).empty());
        QCOMPARE(SendStepsFor({Global(GlobalItem::staffPresent)}).size(), size_t(1));

        // Read back the same way, with the read modes; the level passwords cannot be read.
        const std::vector<SendStep> reads = ReadBackStepsFor(items);
        const std::vector<int> readModes{
            GetLimits,        GetStaffSettings,     GetSelectedAddresses,
            GetSelectedZones, GetSelectedSubPanels, GetSelectedDevices};
        QCOMPARE(reads.size(), readModes.size());
        for (size_t i = 0; i < reads.size(); ++i) {
            QCOMPARE(reads[i].mode, readModes[i]);
        }
        QVERIFY(reads[2].keys == std::vector<int>({7, 300}));
        Project p;
        const ReadBackCheck check = CheckReadBack(p, p, items);
        QVERIFY(check.unchecked == std::vector<DiffItem>{Global(GlobalItem::passwordLevel2)});
        QCOMPARE(check.checked.size(), size_t(7));
        QVERIFY(check.Equal());
    }

    // After the send the items sent are read back into a scratch copy through the
    // selected-items reads and compared with the project, which the read leaves alone; the
    // comparison's record then says what was sent and checked, and what did not come back
    // equal. A read that fails checks nothing.
    void sentItemsAreReadBackAndChecked_data() {
        QTest::addColumn<QString>("panelAfterSend"); // keeps its old name of address 12; fails
        QTest::addColumn<QList<int>>("reads");
        QTest::addColumn<QStringList>("unequal");
        QTest::addColumn<QString>("statement");
        const QList<int> all{GetLimits, GetSelectedAddresses, GetSelectedZones};
        QTest::newRow("all equal")
            << QString() << all << QStringList{}
            << "Konfiguracja zgodna z centralą: sprawdzono 13.12.2026 10:40, 581 pozycji, "
               "znaleziono 3 różnice; wysłano i sprawdzono 3 różnice 13.12.2026 10:50.";
        QTest::newRow("a name not kept")
            << "keeps" << all << QStringList{"Adresy|12|Nazwa adresu|HOL|ADRES NR 012"}
            << "Konfiguracja różni się od centrali: sprawdzono 13.12.2026 10:40, 581 pozycji, "
               "znaleziono 3 różnice; wysłano i sprawdzono 2 różnice 13.12.2026 10:50; nie "
               "wróciły równe: Adresy 12; pozostało 1 różnica.";
        QTest::newRow("read fails")
            << "fails" << QList<int>{GetLimits} << QStringList{}
            << "Konfiguracja różni się od centrali: sprawdzono 13.12.2026 10:40, 581 pozycji, "
               "3 różnice.";
    }
    void sentItemsAreReadBackAndChecked() {
        QFETCH(QString, panelAfterSend);
        QFETCH(QList<int>, reads);
        QFETCH(QStringList, unequal);
        QFETCH(QString, statement);
        Session session;
        session.options.IloscProb = 1;
        Project& p = session.project;
        p.globals.TAR = QTime(0, 3, 20);
        QVERIFY(EditRow(p.Tabela, 12, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "HOL"); }));
        QVERIFY(EditRow(p.Strefy, 3, [](TableStore& t) { t.SetInteger(Strefy::typ_str, 1); }));
        FaultyPanel panel;
        const ProjectComparison comparison = DiffProjects(p, panel.project(), CompareSource::Panel);
        QCOMPARE(comparison.differences.size(), size_t(3));
        p.lastComparison.Record(p, comparison, QDateTime(QDate(2026, 12, 13), QTime(10, 40)),
                                QStringLiteral("COM1"));

        FakePort port;
        port.AttachPanel(panel);
        FakeUi ui(session);
        ui.runTransfer = [&] { RunTransferToEnd(session, port); };
        Session scratch;
        scratch.options = session.options;
        FakeUi readUi(scratch);
        QList<int> modes;
        readUi.runTransfer = [&] {
            if (modes.isEmpty() && panelAfterSend == QLatin1String("keeps")) {
                EditRow(panel.project().Tabela, 12,
                        [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "ADRES NR 012"); });
            } else if (modes.isEmpty() && panelAfterSend == QLatin1String("fails")) {
                panel.SetFaults(FaultKind::WrongEcho);
            }
            modes << scratch.TransferMode;
            RunTransferToEnd(scratch, port);
        };
        const QByteArray before = ConfigurationSnapshot(p);
        const DifferencesSendResult result =
            SendDifferences(session, comparison.DifferingItems(), &scratch);
        QVERIFY(result.complete);
        QCOMPARE(result.requests, 6); // four limits, an address, a zone
        QCOMPARE(modes, reads);
        QCOMPARE(result.readBack, panelAfterSend != QLatin1String("fails"));
        QStringList got;
        for (const Difference& d : result.check.unequal) {
            got << QStringList{d.table, d.itemText, d.fieldText, d.first, d.second}.join('|');
        }
        QCOMPARE(got, unequal);
        QCOMPARE(ConfigurationSnapshot(p), before);

        if (result.readBack) {
            p.lastComparison.NoteReadBack(p, result.check,
                                          QDateTime(QDate(2026, 12, 13), QTime(10, 50)));
        }
        const auto kept = p.lastComparison.Current(p);
        QVERIFY(kept);
        QCOMPARE(kept->Statement(), statement + QChar(' ') + comparison.notCompared);
    }

    void selectedStepSendsTheKeysWhateverTheWindowShows() {
        Session session;
        Project& p = session.project;
        for (int a : {5, 12, 300, 7}) {
            QVERIFY(EditRow(p.Tabela, a, [a](TableStore& t) {
                t.SetText(Tabela::nazwa_adr, "N" + QByteArray::number(1000 - a));
                t.SetInteger(Tabela::w_systemie, a == 12 ? 0 : 1);
            }));
        }
        // The window sorted by name and showing only the addresses in the system, which
        // leaves address 12 out of its view.
        p.view.addressSortColumn = 6;
        p.view.addressFilter = 1;
        p.View(TableId::Tabela).ApplySort();
        p.View(TableId::Tabela).FilterRadioClick();

        FakePort port;
        {
            KeySelection selection(session, TableId::Tabela, {300, 5, 12});
            session.TransferMode = SendSelectedAddresses;
            TransferEngine engine(session, port, nullptr, true);
            const std::vector<TransferJob>& jobs = engine.Jobs();
            QCOMPARE(jobs.size(), size_t(3));
            const int expected[] = {5, 12, 300};
            for (size_t i = 0; i < jobs.size(); ++i) {
                QCOMPARE(jobs[i].command, quint8(PanelCommand::SetAddress));
                QCOMPARE(jobs[i].caption, PanelTableOf(TableId::Tabela).caption(true, expected[i]));
                QVERIFY(p.Tabela.Locate(expected[i]));
                QCOMPARE(jobs[i].requestData, EncodeAddress(p.Tabela));
            }
        }
        // Gone with the stand-in: the table's own view again.
        QCOMPARE(p.View(TableId::Tabela).SelectedRowCount(), 0);
    }

    // The chosen items go in their steps after one question; a run that fails stops the
    // send, and only the items of the runs before it count as sent. "NIE" sends nothing.
    void sendOfChosenItemsStopsAtTheFirstFailedRun_data() {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<int>("goodReplies"); // replies before the panel falls silent; -1 all
        QTest::addColumn<int>("transfers");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("complete");
        QTest::newRow("all confirmed")
            << true << -1 << 2 << QStringList{"-1:0", "-1:2", "0:12", "0:5"} << true;
        QTest::newRow("addresses fail") << true << 4 << 2 << QStringList{"-1:0", "-1:2"} << false;
        QTest::newRow("limits fail") << true << 2 << 1 << QStringList{} << false;
        QTest::newRow("declined") << false << -1 << 0 << QStringList{} << false;
    }
    void sendOfChosenItemsStopsAtTheFirstFailedRun() {
        QFETCH(bool, agree);
        QFETCH(int, goodReplies);
        QFETCH(int, transfers);
        QFETCH(QStringList, sent);
        QFETCH(bool, complete);
        Session session;
        session.options.IloscProb = 1;
        session.options.PytajWy = 1;
        FakeUi ui(session);
        ui.answer = agree;
        FaultyPanel panel;
        if (goodReplies >= 0) {
            panel.SetFaults(FaultKind::Silent, 0, goodReplies);
        }
        FakePort port;
        port.AttachPanel(panel);
        QList<int> modes;
        ui.runTransfer = [&] {
            modes << session.TransferMode;
            RunTransferToEnd(session, port);
        };
        const DifferencesSendResult result = SendDifferences(session, {{TableId::Tabela, 12},
                                                                       Global(GlobalItem::TAR),
                                                                       {TableId::Tabela, 5},
                                                                       Global(GlobalItem::TS)});
        QCOMPARE(ui.questions, QList<int>{2});
        QCOMPARE(result.declined, !agree);
        QCOMPARE(ui.transfers, transfers);
        QCOMPARE(modes.mid(0, 1), transfers > 0 ? QList<int>{SendLimits} : QList<int>{});
        QStringList got;
        for (const DiffItem& item : result.sent) {
            got << QStringLiteral("%1:%2").arg(item.table ? int(*item.table) : -1).arg(item.key);
        }
        got.sort();
        QCOMPARE(got, sent);
        QCOMPARE(result.complete, complete);
        QCOMPARE(session.TransferMode, 0);
    }

    // Differences that carry an item the check finds an error about are asked about, after
    // the question of the option; an answer not to send leaves the panel untouched.
    void sendOfItemsWithErrorsIsAskedAbout_data() {
        QTest::addColumn<bool>("sendAnyway");
        QTest::newRow("not sent") << false;
        QTest::newRow("sent anyway") << true;
    }
    void sendOfItemsWithErrorsIsAskedAbout() {
        QFETCH(bool, sendAnyway);
        Session session;
        session.options.PytajWy = 1;
        // Address 12 is watched (LA) but in no zone.
        QVERIFY(EditRow(session.project.Tabela, 12,
                        [](TableStore& t) { t.SetText(Tabela::w_systemie, "1"); }));
        FakeUi ui(session);
        ui.sendWithFindings = sendAnyway;
        ui.runTransfer = [&] { session.TransferDone = true; };
        const DifferencesSendResult unrelated =
            SendDifferences(session, {{TableId::Tabela, 5}, Global(GlobalItem::TAR)});
        QVERIFY(ui.findingsAsked.isEmpty());
        QCOMPARE(ui.transfers, 2);
        QVERIFY(!unrelated.declined);
        const DifferencesSendResult result =
            SendDifferences(session, {{TableId::Tabela, 12}, Global(GlobalItem::TAR)});
        QCOMPARE(ui.questions.size(), 2);
        // The address's name is the default one too: a note besides the error.
        QCOMPARE(ui.findingsAsked, QStringList{"1 błąd, 1 uwaga"});
        QCOMPARE(ui.findingModes, (std::vector<int>{SendLimits, SendSelectedAddresses}));
        QCOMPARE(result.declined, !sendAnyway);
        QCOMPARE(ui.transfers, sendAnyway ? 4 : 2);
    }
};

QTEST_GUILESS_MAIN(TestDifferenceSend)
#include "test_differencesend.moc"
