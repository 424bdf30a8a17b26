/*
 * Tests that drive TransferEngine directly, without a real timer or serial port. A Rig ties
 * together a Session, a FakeUi that records the questions and errors, a FaultyPanel simulator
 * answering through a FakePort, and a display that records the gauge and captions. Each test sets
 * the mode, the faults and the options, then calls Start (construct, then FormCreate). It advances
 * time by calling Timer1Timer itself, so every wait is counted in ticks. Afterwards it checks the
 * frames the port took, the reported error kinds and details, and what the panel or the project
 * now holds. sendTheRest goes one level up, through RunTransferCommand, with FakeUi running each
 * engine.
 */
#include "codec.h"
#include "fakepanel.h"
#include "fakeui.h"
#include "frame.h"
#include "linktrace.h"
#include "model.h"
#include "projecttesting.h"
#include "seriallink.h"
#include "session.h"
#include "testfiles.h"
#include "transfercommand.h"
#include "transferengine.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>

// Registered so TransferOutcome can be a data column and be read back from QSignalSpy arguments.
Q_DECLARE_METATYPE(TransferOutcome)

namespace {

using namespace TransferModes;

// Keeps the last gauge maximum and position, and every caption in the order shown. maximum is -1
// until the engine sets it.
class RecordingDisplay : public TransferDisplay {
  public:
    void SetJobGaugeMaximum(int jobs) override { maximum = jobs; }
    void ShowJobGauge(int done) override { jobsDone = done; }
    void ShowCaption(const QString& caption) override { captions << caption; }
    int maximum = -1;
    int jobsDone = 0;
    QStringList captions;
};

// A session with the panel simulator behind a fake port and ticks driven by the test.
struct Rig {
    Session session;
    FakeUi ui{session};
    FaultyPanel panel;
    FakePort port;
    RecordingDisplay display;

    explicit Rig(int mode) {
        session.TransferMode = mode;
        port.AttachPanel(panel);
    }
    // FormCreate opens the port and sends the first request at once, so written[0] exists right
    // after Start, and a port that fails to open is reported before the first tick.
    std::unique_ptr<TransferEngine> Start() {
        auto engine = std::make_unique<TransferEngine>(session, port, &display, true);
        engine->FormCreate();
        return engine;
    }
};

// Ticks until the engine asks to close or the limit is reached; returns the ticks used.
int TickUntilDone(TransferEngine& engine, int limit = 1000000) {
    int ticks = 0;
    while (engine.TimerRunning() && !engine.Closed() && ticks < limit) {
        engine.Timer1Timer();
        ++ticks;
    }
    return ticks;
}

// Ticks exactly n times, whatever state the engine is in, so a test can stop in the middle of a
// wait.
void Ticks(TransferEngine& engine, int n) {
    for (int i = 0; i < n; ++i) {
        engine.Timer1Timer();
    }
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

  private slots:
    void jobCounts_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        // A full run is the sum of its parts: 2 clock + 4 limits + 1 staff + 500 addresses + 50
        // zones + 4 sub-panels + 20 devices = 581. Its jobs therefore start at indices 0, 2, 6, 7,
        // 507, 557 and 561. The passwords are not part of it. Modes 9, 10, 0 and 28 build no jobs.
        const QList<std::pair<int, int>> counts{{GetAll, 581},
                                                {SendAll, 581},
                                                {GetClock, 2},
                                                {SendClock, 2},
                                                {GetLimits, 4},
                                                {SendLimits, 4},
                                                {GetStaffSettings, 1},
                                                {SendStaffSettings, 1},
                                                {GetAllDevices, 20},
                                                {SendAllDevices, 20},
                                                {SendPasswords, 3},
                                                {GetAllAddresses, 500},
                                                {SendAllAddresses, 500},
                                                {GetAllZones, 50},
                                                {SendAllZones, 50},
                                                {GetAllSubPanels, 4},
                                                {SendAllSubPanels, 4},
                                                {9, 0},
                                                {10, 0},
                                                {0, 0},
                                                {28, 0}};
        for (auto [mode, count] : counts) {
            QTest::addRow("mode %d", mode) << mode << count;
        }
    }
    void jobCounts() {
        QFETCH(int, mode);
        QFETCH(int, count);
        Session s;
        s.TransferMode = mode;
        FakePort port;
        // The job list exists as soon as the engine is constructed; FormCreate is not called. The
        // static count must agree with it.
        TransferEngine engine(s, port, nullptr, true);
        QCOMPARE(TransferEngine::JobCount(s, mode), count);
        QCOMPARE(int(engine.Jobs().size()), count);
    }

    void sendAllOrderAndCaptions() {
        Rig rig(SendAll);
        // The devices window sorted by name must not change what is sent first.
        EditRow(rig.session.project.MUW, 1,
                [](TableStore& s) { s.SetText(MUW::nazwa_uw, "ZZZ 12 ZNAKI"); });
        rig.session.project.view.muwSortColumn = 1;
        rig.session.project.View(TableId::MUW).ApplySort();
        auto engine = rig.Start();
        const auto& jobs = engine->Jobs();
        QCOMPARE(jobs[0].caption, QStringLiteral("Ustawianie czasu centrali"));
        QCOMPARE(jobs[1].caption, QStringLiteral("Ustawianie daty centrali"));
        // Index 5 is the last of the four limits (2 to 5); index 6 is the staff setting.
        QCOMPARE(jobs[5].caption, QStringLiteral("Ustawianie czasu konfiguracyjnego TSA"));
        QCOMPARE(jobs[6].caption, QStringLiteral("Ustawianie konfiguracji personelu"));
        QCOMPARE(jobs[7 + 7].caption, QStringLiteral("Ustawianie konfiguracji adresu   7"));
        // Index 509 is the third zone job: the zones start at 7 + 500 = 507.
        QCOMPARE(jobs[7 + 500 + 2].caption, QStringLiteral("Ustawianie konfiguracji strefy  3"));
        QCOMPARE(jobs[557 + 1].caption,
                 QStringLiteral("Ustawianie konfiguracji centrali podrzędnej 2"));
        QCOMPARE(jobs[561].command, quint8(PanelCommand::SetDevice));
        QCOMPARE(jobs[561].requestData.left(2), QByteArray("00")); // device 1 first
        QCOMPARE(jobs[561 + 4].caption, QStringLiteral("Ustawianie konfiguracji UW 11"));
        QCOMPARE(jobs[7 + 7].requestData, QByteArray("0007003241445245532"
                                                     "04E52203030"
                                                     "37"));
        QCOMPARE(rig.display.maximum, 581);
        // Each job takes at least three ticks, since a reply is decided three ticks after it is
        // processed (see replyDecidesThreeTicksLater), so a clean run needs more than 1743.
        QCOMPARE(TickUntilDone(*engine) > 581 * 3, true);
        QTRY_VERIFY(engine->Closed());
        QCOMPARE(rig.session.ErrorKind, 0);
        QCOMPARE(rig.display.jobsDone, 581);
        // One frame per job: the clean run repeated nothing.
        QCOMPARE(rig.port.written.size(), 581);
        QVERIFY(!rig.port.Connected());
        // What the panel holds now is the project (the windows' view is not sent).
        CompareProjects(rig.panel.project(), rig.session.project, false);
    }

    void readCaptions() {
        Session s;
        s.TransferMode = GetAll;
        FakePort port;
        TransferEngine engine(s, port, nullptr, true);
        const auto& jobs = engine.Jobs();
        // The read captions are checked letter for letter as the program shows them.
        QCOMPARE(jobs[6].caption, QStringLiteral("Pobieranie czasu konfiguracji presonelu"));
        QCOMPARE(jobs[7 + 500 + 2].caption, QStringLiteral("Pobieranie konfiguracji strefy  3"));
        QCOMPARE(jobs[557 + 1].caption,
                 QStringLiteral("Pobieranie konfiguracji centrali podrzędnej 2"));
        QCOMPARE(jobs[561 + 4].caption, QStringLiteral("Pobieranie konfiguracji UW 11"));
        QCOMPARE(jobs[7 + 499].caption, QStringLiteral("Pobieranie konfiguracji adresu 499"));
        // A read request for an address carries only the number, far shorter than the send's data
        // for the same address above.
        QCOMPARE(jobs[7 + 7].requestData, QByteArray("0007"));
    }

    // A silent panel: the request goes out IloscProb times, 301 ticks apart, then kind 2.
    void silentPanel_data() {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("sent");
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("1") << 1 << 1;
        // IloscProb 0 still sends once.
        QTest::newRow("0 acts as 1") << 0 << 1;
    }
    void silentPanel() {
        QFETCH(int, attempts);
        QFETCH(int, sent);
        Rig rig(GetAll);
        rig.session.options.IloscProb = attempts;
        // With no responder the panel never answers.
        rig.port.responder = nullptr;
        const QTime before = rig.session.project.globals.TAR;
        auto engine = rig.Start();
        QList<int> sendTicks;
        int tick = 0;
        // The first frame goes out in FormCreate, so only the repeats are recorded here. With 3
        // attempts they land at ticks 301 and 602, and the run closes at 903, when the third wait
        // runs out.
        while (engine->TimerRunning() && !engine->Closed()) {
            const int before = int(rig.port.written.size());
            engine->Timer1Timer();
            ++tick;
            if (rig.port.written.size() > before) {
                sendTicks << tick;
            }
        }
        QCOMPARE(rig.port.written.size(), sent);
        for (int i = 0; i < sendTicks.size(); ++i) {
            QCOMPARE(sendTicks[i], 301 * (i + 1));
        }
        QCOMPARE(tick, 301 * sent);
        QVERIFY(engine->Closed());
        QCOMPARE(engine->Outcome(), TransferOutcome::NoAnswer);
        QCOMPARE(rig.ui.errors, QList<int>{2});
        // The first attempt's caption has no counter; repeats add [2], [3] and so on.
        QStringList expected{QStringLiteral("Pobieranie czasu centrali")};
        for (int i = 2; i <= sent; ++i) {
            expected << QStringLiteral("Pobieranie czasu centrali [%1]").arg(i);
        }
        QCOMPARE(rig.display.captions, expected);
        // Nothing was read, so TAR keeps its value.
        QCOMPARE(rig.session.project.globals.TAR, before);
        QVERIFY(!rig.port.Connected());
        // The port stayed open through the run: only what became of the data is added.
        QCOMPARE(rig.ui.errorDetails, QStringList{QStringLiteral("Projekt pozostał bez zmian.")});
    }

    // The panel's clock is set to the time of each send, which runs on from the moment the
    // time was set: not the time the project was opened, nor the time the list was made,
    // and a request sent again after a silent wait carries the later time. What a read
    // brings runs on from the moment its reply came in.
    void clockSentAsOfTheSend() {
        // TestClock fixes the wall clock and moves only when Advance is called. At FormCreate it
        // reads 23:59:30.4 + 20 s + 5 s = 23:59:55.4. The repeat at tick 301 follows another 3 s,
        // at 23:59:58.4. Two more seconds carry the date job past midnight.
        TestClock clock(QDateTime(QDate(2026, 5, 31), QTime(23, 59, 30, 400)));
        Rig rig(SendClock);
        NewProject(rig.session.project);           // "Nowy": the computer's time
        // Only the first request goes unanswered.
        rig.panel.SetFaults(FaultKind::Silent, 1); // the first request gets no answer
        clock.Advance(20000);                      // 20 s on the site before "wyślij"
        auto engine = std::make_unique<TransferEngine>(rig.session, rig.port, &rig.display, true);
        clock.Advance(5000); // the question and the port
        engine->FormCreate();
        Ticks(*engine, 150);
        clock.Advance(3000); // the wait for a reply that never comes
        Ticks(*engine, 151); // sent again
        clock.Advance(2000);
        TickUntilDone(*engine);
        QCOMPARE(engine->Outcome(), TransferOutcome::Done);
        QList<QByteArray> sent;
        for (const QByteArray& frame : rig.port.written) {
            const auto request = ParseRequestFrame(frame);
            QVERIFY(request);
            sent << QByteArray::number(request->command) + ":" + request->data;
        }
        // 23:59:55, again at 23:59:58; then the date of that moment, the next day.
        QCOMPARE(sent, (QList<QByteArray>{"13:173B37", "13:173B3A", "15:1A0601"}));

        Rig read(GetAll);
        read.panel.SetFaults(FaultKind::None);
        auto reading = read.Start();
        // The simulator's clock as the read begins, compared below with the clock the project
        // holds after it.
        const QDateTime panel = read.panel.simulator.PanelDateTime();
        Ticks(*reading, 10);  // the time and the date come in
        clock.Advance(40000); // the rest of the 581 jobs, before the replies are applied
        TickUntilDone(*reading);
        QCOMPARE(reading->Outcome(), TransferOutcome::Done);
        // Both are wall-clock readings held as UTC.
        const qint64 runs = panel.secsTo(read.session.project.globals.panelClock.Now());
        QVERIFY2(runs >= 39 && runs <= 41, qPrintable(QString::number(runs)));
    }

    void wrongAndDamagedAnswers_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<TransferOutcome>("outcome");
        QTest::addColumn<int>("errorKind");
        // Both faults spoil every reply. A wrong echo is a wrong answer (kind 3), while a damaged
        // checksum counts as no answer (kind 2), the same as silence.
        QTest::newRow("different data every time")
            << int(FaultKind::WrongEcho) << TransferOutcome::WrongAnswer << 3;
        QTest::newRow("right data, bad checksum")
            << int(FaultKind::BadCrc) << TransferOutcome::NoAnswer << 2;
    }
    void wrongAndDamagedAnswers() {
        QFETCH(int, fault);
        QFETCH(TransferOutcome, outcome);
        QFETCH(int, errorKind);
        Rig rig(SendAllZones);
        rig.panel.SetFaults(FaultKind(fault));
        auto engine = rig.Start();
        const int ticks = TickUntilDone(*engine);
        // One frame per attempt, and every attempt was rejected.
        QCOMPARE(rig.port.written.size(), 3);
        // A rejected reply repeats the request three ticks after it was processed, not
        // after the time-out; the first tick processes the first reply.
        QCOMPARE(ticks, 1 + 3 * 3);
        QCOMPARE(engine->Outcome(), outcome);
        QCOMPARE(rig.ui.errors, QList<int>{errorKind});
        // Set only when a reply arrived intact but did not match the request; a bad checksum does
        // not set it.
        QCOMPARE(engine->lastReplyMismatch, errorKind == 3);
    }

    void wrongThenRightReplyIsConfirmed() {
        Rig rig(SendLimits);
        rig.panel.SetFaults(FaultKind::WrongEcho, 1);
        auto engine = rig.Start();
        TickUntilDone(*engine);
        QTRY_VERIFY(engine->Closed());
        QCOMPARE(rig.session.ErrorKind, 0);
        // The four limits plus one repeat of the first, with identical bytes.
        QCOMPARE(rig.port.written.size(), 5); // the first limit twice
        QCOMPARE(rig.port.written[0], rig.port.written[1]);
        QCOMPARE(rig.display.captions[1],
                 QStringLiteral("Ustawianie czasu konfiguracyjnego TAR [2]"));
    }

    void replyDecidesThreeTicksLater() {
        Rig rig(GetClock);
        // With hold set the port keeps the panel's replies until Release, so the test chooses when
        // each one arrives.
        rig.port.hold = true;
        auto engine = rig.Start();
        Ticks(*engine, 50);
        rig.port.Release(); // the reply arrives between ticks
        // Delivery alone completes the frame; the engine stays in Waiting until a tick processes
        // it.
        QVERIFY(engine->frameComplete);
        QCOMPARE(engine->Phase(), TransferPhase::Waiting);
        engine->Timer1Timer(); // processed at the next tick
        // Processing sets tickCount to 298. The ordinary count then runs 299, 300, and on the
        // third tick reaches 301, the same limit a silent wait runs out at, and decides.
        QCOMPARE(engine->tickCount, 298);
        QCOMPARE(engine->Phase(), TransferPhase::Replied);
        QVERIFY(!engine->unconfirmed);
        Ticks(*engine, 2);
        QCOMPARE(rig.port.written.size(), 1);
        engine->Timer1Timer(); // the third tick decides: next job
        QCOMPARE(rig.port.written.size(), 2);
        // After a confirmed reply the next job starts with its count back at 0, and its request is
        // already out.
        QCOMPARE(engine->jobIndex, 1);
        QCOMPARE(engine->tickCount, 0);
        QCOMPARE(engine->Phase(), TransferPhase::Waiting);
    }

    void laterReplyReplacesTheStoredOne() {
        Rig rig(SendClock);
        rig.port.hold = true;
        auto engine = rig.Start();
        rig.port.Release();
        engine->Timer1Timer();
        QVERIFY(!engine->unconfirmed);
        // A damaged copy arrives in the settle: it replaces the reply and the job repeats.
        rig.port.Deliver(WithBadChecksum(rig.panel.GoodAnswer(rig.port.written[0])));
        engine->Timer1Timer();
        QVERIFY(engine->unconfirmed);
        // The damaged copy was processed at this tick, which restarted the three-tick wait from
        // 298.
        QCOMPARE(engine->tickCount, 298);
        Ticks(*engine, 3);
        QCOMPARE(rig.port.written.size(), 2);
        QCOMPARE(engine->jobIndex, 0);
        // The same job is asked again, as its second attempt.
        QCOMPARE(engine->attempt, 2);
    }

    void bytesBehindAFrameAreReadWhenItIsProcessed() {
        Rig rig(GetClock);
        rig.port.hold = true;
        auto engine = rig.Start();
        // Two replies in one burst: the second waits in the port until the first is done.
        const QByteArray reply = rig.panel.GoodAnswer(rig.port.written[0]);
        // The first frame completes as soon as it is delivered; the bytes after it stay in the
        // port's input.
        rig.port.Deliver(reply + WithNoise(reply));
        QVERIFY(engine->frameComplete);
        QVERIFY(!rig.port.input.empty());
        engine->Timer1Timer();
        // Processing the first frame reads the rest of the input, and the second frame completes
        // at that same tick.
        QVERIFY(rig.port.input.empty());
        QVERIFY(engine->frameComplete); // the second frame, read at that tick
    }

    void strayBytesDoNotCompleteTheLastFrameAgain() {
        Rig rig(GetAllAddresses);
        rig.port.hold = true;
        auto engine = rig.Start();
        rig.port.Release();
        engine->Timer1Timer();
        Ticks(*engine, 3); // address 0 confirmed, address 1 asked
        QCOMPARE(engine->jobIndex, 1);
        rig.port.held.clear();
        // The end mark could close a frame only together with leftovers of the reply already
        // processed; the engine must reject it as a mismatch instead of taking that reply again.
        rig.port.Deliver("xx;"); // line noise with an end mark, no start mark
        engine->Timer1Timer();
        QVERIFY(engine->unconfirmed);
        QVERIFY(engine->lastReplyMismatch);
        // Nothing is stored for address 1 from these bytes.
        QVERIFY(engine->Jobs()[1].replyData.isEmpty());
    }

    void noiseBeforeTheColonIsIgnored() {
        Rig rig(SendStaffSettings);
        rig.panel.SetFaults(FaultKind::Noise);
        auto engine = rig.Start();
        TickUntilDone(*engine);
        QTRY_VERIFY(engine->Closed());
        QCOMPARE(rig.session.ErrorKind, 0);
        // Noise before the frame's start mark costs no repeat: one frame went out, and the run
        // succeeded.
        QCOMPARE(rig.port.written.size(), 1);
    }

    void interrupt_data() {
        QTest::addColumn<int>("pytajPrze");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closes");
        // Without the question the button closes at once. With it, the UI's answer decides.
        QTest::newRow("no question") << 0 << false << true;
        QTest::newRow("asked, yes") << 1 << true << true;
        QTest::newRow("asked, no") << 1 << false << false;
    }
    void interrupt() {
        QFETCH(int, pytajPrze);
        QFETCH(bool, answer);
        QFETCH(bool, closes);
        Rig rig(GetLimits);
        rig.session.options.PytajPrze = pytajPrze;
        rig.ui.answer = answer;
        // The panel stays silent, so at tick 120 the engine is still waiting for the first limit.
        rig.port.responder = nullptr;
        const QTime tp = rig.session.project.globals.TP;
        auto engine = rig.Start();
        Ticks(*engine, 120);
        engine->SpeedButton1Click();
        // Question kind 3 is the interrupt question, asked only when PytajPrze is 1.
        QCOMPARE(rig.ui.questions, pytajPrze == 1 ? QList<int>{3} : QList<int>{});
        QCOMPARE(engine->Closed(), closes);
        if (closes) {
            QVERIFY(engine->cancelled);
            QCOMPARE(engine->Outcome(), TransferOutcome::Interrupted);
            QVERIFY(!rig.port.Connected());
            // An interrupted read applies nothing and reports nothing.
            QCOMPARE(rig.session.project.globals.TP, tp);
            QVERIFY(rig.ui.errors.isEmpty());
        } else {
            QVERIFY(engine->TimerRunning());
            QCOMPARE(engine->Phase(), TransferPhase::Waiting);
            // Answering "no" resumes the wait without restarting it or counting another attempt.
            QCOMPARE(engine->tickCount, 120); // the wait goes on where it was
            QCOMPARE(engine->attempt, 1);
            QCOMPARE(engine->jobIndex, 0);
        }
    }

    // A run that ends early says what became of the data: for a send, how many jobs the
    // panel confirmed; for a read, that the project is as it was.
    void dataFateOfAnUnfinishedRun_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("goodReplies"); // before the panel falls silent; -1: no port
        QTest::addColumn<bool>("interrupt");
        QTest::addColumn<int>("errorKind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("firstJob"); // the run goes on from there
        QTest::newRow("send all, silent after 61")
            << int(SendAll) << 61 << false << 2
            << "Wysłano 61 z 581 pozycji; centrala ma teraz częściowo nową konfigurację" << 0;
        QTest::newRow("send zones, silent at once")
            << int(SendAllZones) << 0 << false << 2
            << "Wysłano 0 z 50 pozycji; centrala nie potwierdziła żadnej zmiany" << 0;
        QTest::newRow("send limits, port does not open")
            << int(SendLimits) << -1 << false << 1
            << "Wysłano 0 z 4 pozycji; konfiguracja centrali nie została zmieniona" << 0;
        QTest::newRow("send zones, interrupted after 7")
            << int(SendAllZones) << 7 << true << 0
            << "Wysłano 7 z 50 pozycji; centrala ma teraz częściowo nową konfigurację" << 0;
        QTest::newRow("read all, silent after 100")
            << int(GetAll) << 100 << false << 2 << "Projekt pozostał bez zmian." << 0;
        QTest::newRow("read limits, port does not open")
            << int(GetLimits) << -1 << false << 1 << "Projekt pozostał bez zmian." << 0;
        // The rest of an earlier run, from item 301: what this run sent of it.
        QTest::newRow("send all from 301, silent after 50")
            << int(SendAll) << 50 << false << 2
            << "Wysłano 50 z pozostałych 281 pozycji (od pozycji 301 z 581); centrala ma teraz "
               "częściowo nową konfigurację"
            << 300;
        QTest::newRow("send all from 301, port does not open")
            << int(SendAll) << -1 << false << 1
            << "Wysłano 0 z pozostałych 281 pozycji (od pozycji 301 z 581)" << 300;
    }
    void dataFateOfAnUnfinishedRun() {
        QFETCH(int, mode);
        QFETCH(int, goodReplies);
        QFETCH(bool, interrupt);
        QFETCH(int, errorKind);
        QFETCH(QString, detail);
        QFETCH(int, firstJob);
        Rig rig(mode);
        // One attempt, and no question on interrupting, so each scenario ends on its first silent
        // request or on the button.
        rig.session.options.IloscProb = 1;
        rig.session.options.PytajPrze = 0;
        // Set before Start so the engine begins at that job.
        rig.session.TransferFirstJob = firstJob;
        if (goodReplies < 0) {
            rig.port.opens = false;
        } else {
            rig.panel.SetFaults(FaultKind::Silent, 0, goodReplies);
        }
        auto engine = rig.Start();
        if (interrupt) {
            // Runs until goodReplies jobs are confirmed, then presses the button while the next
            // one waits.
            while (engine->jobIndex < goodReplies && !engine->Closed()) {
                engine->Timer1Timer();
            }
            engine->SpeedButton1Click();
        }
        TickUntilDone(*engine);
        QVERIFY(engine->Closed());
        QCOMPARE(rig.ui.errors, QList<int>{errorKind});
        QCOMPARE(rig.ui.errorDetails.size(), 1);
        // The data's fate is the last line; a port failure names the port above it.
        QCOMPARE(rig.ui.errorDetails[0].section(QLatin1Char('\n'), -1), detail);
        QVERIFY2(rig.session.ErrorDetail.isEmpty(), "cleared once the dialog closed");
    }

    // A send that stopped short is offered to go on from the item it stopped at, and
    // "Wyślij pozostałe" runs the same job list from there: every item reaches the panel.
    // Nothing is offered where going on makes no sense.
    void sendTheRest_data() {
        QTest::addColumn<int>("mode");
        // goodReplies is followed by one wrong reply. With IloscProb 1 that stops a send at job
        // goodReplies.
        QTest::addColumn<int>("goodReplies"); // then one wrong reply; -1: none
        QTest::addColumn<int>("interruptAt"); // "Anuluj" at this job of the first run; -1 never
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("offers");
        QTest::addColumn<QList<int>>("firstJobs"); // the job each run began at
        // Job 300 is address 300 − 7 = 293, and the offer numbers it 301 of 581.
        const QString address293 = QStringLiteral("301/581 Ustawianie konfiguracji adresu 293");
        QTest::newRow("send all stops at 301, the rest sent")
            << int(SendAll) << 300 << -1 << QList<bool>{true} << QStringList{address293}
            << QList<int>{0, 300};
        QTest::newRow("send all stops at 301, not sent")
            << int(SendAll) << 300 << -1 << QList<bool>{false} << QStringList{address293}
            << QList<int>{0};
        // Zone jobs start at 0 in this mode, so the button at job 7 stops before zone 8, and the
        // second run begins at job 7.
        QTest::newRow("zones interrupted at 8, the rest sent")
            << int(SendAllZones) << -1 << 7 << QList<bool>{true}
            << QStringList{QStringLiteral("8/50 Ustawianie konfiguracji strefy  8")}
            << QList<int>{0, 7};
        QTest::newRow("stops at the first item: plain repeat, not offered")
            << int(SendAll) << 0 << -1 << QList<bool>{true} << QStringList{} << QList<int>{0};
        QTest::newRow("limits: too short to go on")
            << int(SendLimits) << 2 << -1 << QList<bool>{true} << QStringList{} << QList<int>{0};
        QTest::newRow("read all: nothing read is kept")
            << int(GetAll) << 300 << -1 << QList<bool>{true} << QStringList{} << QList<int>{0};
    }
    void sendTheRest() {
        QFETCH(int, mode);
        QFETCH(int, goodReplies);
        QFETCH(int, interruptAt);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, offers);
        QFETCH(QList<int>, firstJobs);
        // Mode 0 builds no jobs; RunTransferCommand sets the mode itself.
        Rig rig(0);
        rig.session.options.IloscProb = 1;
        rig.session.options.PytajPrze = 0;
        rig.session.options.PytajWy = 0;
        rig.session.options.PytajPo = 0;
        if (goodReplies >= 0) {
            // One wrong reply after goodReplies good ones, after which the panel answers properly,
            // so a run of the rest can succeed.
            rig.panel.SetFaults(FaultKind::WrongEcho, 1, goodReplies);
        }
        QList<int> began;
        std::vector<TransferJob> jobs; // the first run's list
        QList<QList<QByteArray>> sent; // the frames each run wrote
        // The answers the fake gives, in order, each time a send of the rest is offered.
        rig.ui.offerAnswers = answers;
        // Stands in for the transfer window: each run gets a fresh engine over the same port, and
        // the hook records where the run began and the frames it wrote.
        rig.ui.runTransfer = [&] {
            began << rig.session.TransferFirstJob;
            const qsizetype before = rig.port.written.size();
            TransferEngine engine(rig.session, rig.port, &rig.display, true);
            // Only the first run's list is kept; the later runs are checked against it.
            if (jobs.empty()) {
                jobs = engine.Jobs();
            }
            engine.FormCreate();
            QCOMPARE(rig.display.jobsDone, rig.session.TransferFirstJob); // the gauge starts there
            // The button is pressed only in the first run; a run of the rest goes to the end.
            if (interruptAt >= 0 && began.size() == 1) {
                while (engine.jobIndex < interruptAt && !engine.Closed()) {
                    engine.Timer1Timer();
                }
                engine.SpeedButton1Click();
            }
            TickUntilDone(engine);
            QVERIFY(engine.Closed());
            sent << rig.port.written.mid(before);
        };
        QVERIFY(RunTransferCommand(rig.session, mode, SelectionKeeping::None));
        QCOMPARE(rig.ui.offers, offers);
        QCOMPARE(began, firstJobs);
        // When the command returns, the mode and the first job are back at 0, so a later transfer
        // does not inherit them.
        QCOMPARE(rig.session.TransferMode, 0);
        QCOMPARE(rig.session.TransferFirstJob, 0);
        // A later run sends exactly the first run's jobs from where the one before stopped,
        // each once; after it the panel has confirmed every job.
        for (qsizetype run = 1; run < began.size(); ++run) {
            QList<QByteArray> rest;
            for (size_t j = size_t(began[run]); j < jobs.size(); ++j) {
                rest << BuildRequestFrame(jobs[j].command, jobs[j].requestData);
            }
            QCOMPARE(sent[run], rest);
        }
        if (began.size() > 1) {
            QVERIFY(rig.session.TransferDone);
            // Once the rest is sent, the confirmed count covers the whole list and no stopping
            // point is kept.
            QCOMPARE(rig.session.LastReach.confirmed, int(jobs.size()));
            QVERIFY(rig.session.LastReach.stoppedAt.isEmpty());
        }
    }

    // A read cut short by the user needs no word: nothing changed, as asked.
    void interruptedReadIsNotReported() {
        Rig rig(GetAllZones);
        rig.session.options.PytajPrze = 0;
        auto engine = rig.Start();
        Ticks(*engine, 40);
        engine->SpeedButton1Click();
        QVERIFY(engine->Closed());
        QVERIFY(rig.ui.errors.isEmpty());
    }

    // The open happens in FormCreate, so the error is reported during Start. The engine closes
    // only at the next tick, and not one byte is written.
    void portThatDoesNotOpen() {
        Rig rig(SendAll);
        rig.port.opens = false;
        auto engine = rig.Start();
        QCOMPARE(rig.ui.errors, QList<int>{1});
        QCOMPARE(engine->Phase(), TransferPhase::PortFailure);
        QVERIFY(!engine->Closed());
        engine->Timer1Timer();
        QVERIFY(engine->Closed());
        QCOMPARE(engine->Outcome(), TransferOutcome::PortFailure);
        QVERIFY(rig.port.written.isEmpty());
    }

    void portLostDuringTheRun() {
        Rig rig(GetAllZones);
        auto engine = rig.Start();
        Ticks(*engine, 4 * 10);
        // With the device gone, the run ends as a silent panel would, with kind 2, but the detail
        // names the lost port.
        rig.port.connected = false; // the adapter is gone: nothing goes out, nothing comes in
        const QByteArray before = FieldOf(rig.session.project.Strefy, 1, Strefy::nazwa_strefy);
        TickUntilDone(*engine);
        QVERIFY(engine->Closed());
        QCOMPARE(rig.ui.errors, QList<int>{2});
        // Told apart from a silent panel: the device went away.
        QVERIFY2(rig.ui.errorDetails.value(0).startsWith(
                     QStringLiteral("Połączenie z portem %1 zostało przerwane w trakcie transmisji")
                         .arg(PortDeviceName(rig.session.options.Port))),
                 qPrintable(rig.ui.errorDetails.value(0)));
        QVERIFY(
            rig.ui.errorDetails.value(0).endsWith(QStringLiteral("Projekt pozostał bez zmian.")));
        // Zones read before the loss are not applied.
        QCOMPARE(FieldOf(rig.session.project.Strefy, 1, Strefy::nazwa_strefy), before);
    }

    // The panel hangs up after two replies: the third zone never goes out again.
    void panelHangsUp() {
        Rig rig(SendAllZones);
        rig.panel.SetFaults(FaultKind::HangUp, 0, 2);
        auto engine = rig.Start();
        TickUntilDone(*engine);
        QVERIFY(engine->Closed());
        QCOMPARE(engine->Outcome(), TransferOutcome::NoAnswer);
        // Two zones were confirmed. The third request went out once and was never repeated after
        // the line dropped.
        QCOMPARE(engine->jobIndex, 2);
        QCOMPARE(rig.port.written.size(), 3);
        QCOMPARE(rig.ui.errors, QList<int>{2});
        // The line went away with the panel, and two zones had reached it.
        QVERIFY2(rig.ui.errorDetails.value(0).contains(QStringLiteral("zostało przerwane")),
                 qPrintable(rig.ui.errorDetails.value(0)));
        QVERIFY(rig.ui.errorDetails.value(0).endsWith(QStringLiteral(
            "\nWysłano 2 z 50 pozycji; centrala ma teraz częściowo nową konfigurację")));
    }

    void failedReadAppliesNothing() {
        Rig rig(GetAll);
        rig.panel.project().globals.TAR = QTime(0, 5, 0);
        EditRow(rig.panel.project().Tabela, 1,
                [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "PANEL"); });
        // The panel answers 400 jobs and then falls silent, so the run ends at job index 400.
        rig.panel.SetFaults(FaultKind::Silent, 0, 400);
        TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(12, 0, 0)));
        rig.session.project.globals.panelClock.SetDate(QDate(2001, 1, 1));
        auto engine = rig.Start();
        TickUntilDone(*engine);
        QVERIFY(engine->Closed());
        QCOMPARE(engine->jobIndex, 400);
        QCOMPARE(rig.ui.errors, QList<int>{2});
        // The clock, TAR and address 1 were all answered before the silence, yet none of them
        // reaches the project: a failed read applies nothing.
        QCOMPARE(rig.session.project.globals.panelClock.Date(), QDate(2001, 1, 1));
        // The project's own starting TAR, not the panel's 5 minutes.
        QCOMPARE(rig.session.project.globals.TAR, QTime(0, 0, 40));
        QCOMPARE(FieldOf(rig.session.project.Tabela, 1, Tabela::nazwa_adr),
                 QByteArray("ADRES NR 001"));
    }

    void readAllRebuildsFromThePanel() {
        Rig rig(GetAll);
        Project& panel = rig.panel.project();
        panel.globals.TAR = QTime(0, 5, 0);
        panel.globals.staffPresent = true;
        EditRow(panel.Tabela, 1, [](TableStore& s) {
            s.SetText(Tabela::nazwa_adr, "PANEL \x8c");
            s.SetInteger(Tabela::nr_str, 4);
        });
        EditRow(panel.MUW, 20, [](TableStore& s) { s.SetInteger(MUW::el_zal_3, 1234); });
        // A filtered address window must not limit which rows a full read fills.
        rig.session.project.view.addressFilter = 2; // the read ignores the window's filter
        rig.session.project.View(TableId::Tabela).FilterRadioClick();
        auto engine = rig.Start();
        TickUntilDone(*engine);
        QTRY_VERIFY(engine->Closed());
        QCOMPARE(rig.session.ErrorKind, 0);
        // One row per table job: 500 + 50 + 4 + 20 = 574. The 7 clock, limit and staff jobs are
        // not rows.
        QCOMPARE(engine->rowsDone, 574);
        const Project& p = rig.session.project;
        QCOMPARE(p.globals.TAR, QTime(0, 5, 0));
        QVERIFY(p.globals.staffPresent);
        // Seven bytes read back and padded with five spaces to 12.
        QCOMPARE(FieldOf(p.Tabela, 1, Tabela::nazwa_adr), QByteArray("PANEL \x8c     "));
        QCOMPARE(FieldOf(p.Tabela, 1, Tabela::nr_str), QByteArray("4"));
        QCOMPARE(FieldOf(p.MUW, 20, MUW::el_zal_3), QByteArray("1234"));
        for (TableId table : kAllTables) {
            // Every table ends up with its full row count.
            QCOMPARE(int(RowsByKey(p.Table(table)).size()), Describe(table).rows);
        }
    }

    void invalidReadReplyIsAWrongAnswer() {
        Rig rig(GetAllSubPanels);
        // The panel claims panel 1's w_systemie is 7: no code of that field.
        rig.port.responder = [](const QByteArray&) {
            // Every request gets the same well-formed frame, so the failure can only come from
            // checking its value.
            return BuildFrame(PanelCommand::GetSubPanel, "0007");
        };
        const QByteArray before = FieldOf(rig.session.project.CP, 1, CP::w_systemie);
        auto engine = rig.Start();
        TickUntilDone(*engine);
        QCOMPARE(rig.ui.errors, QList<int>{3});
        // All three attempts are rejected, and the field keeps its value.
        QCOMPARE(rig.port.written.size(), 3);
        QCOMPARE(FieldOf(rig.session.project.CP, 1, CP::w_systemie), before);
    }

    void selectedItems_data() {
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<QList<int>>("sent");
        // Sort column 5 gives the addresses in number order. Column 6 sorts by name, so A, B, C
        // puts address 300 first and 5 last. The jobs follow the window's order.
        QTest::newRow("by number") << 5 << QList<int>{5, 12, 300};
        QTest::newRow("by name") << 6 << QList<int>{300, 12, 5};
    }
    void selectedItems() {
        QFETCH(int, sortColumn);
        QFETCH(QList<int>, sent);
        Rig rig(SendSelectedAddresses);
        Project& p = rig.session.project;
        EditRow(p.Tabela, 300, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "A"); });
        EditRow(p.Tabela, 12, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "B"); });
        EditRow(p.Tabela, 5, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "C"); });
        p.view.addressSortColumn = sortColumn;
        p.View(TableId::Tabela).ApplySort();
        // The window writes the ascending view positions of its selected rows.
        struct Selection : TableView {
            using TableView::TableView;
            // The window reports three selected rows.
            int SelectedRowCount() const override { return 3; }
        } view(p, TableId::Tabela);
        QList<int> positions;
        // Walks the store in its sorted order and takes the 1-based position of each chosen
        // address, in ascending order.
        for (int i = 0; i < p.Tabela.RowCount(); ++i) {
            const int key = *p.Tabela.IntegerAt(i, Tabela::nr_adr);
            if (key == 5 || key == 12 || key == 300) {
                positions << i + 1;
            }
        }
        for (int i = 0; i < 3; ++i) {
            // The selected positions go into the addresses' part of SelectionList, starting at
            // that table's selectionStart.
            rig.session.SelectionList[size_t(Describe(TableId::Tabela).selectionStart + i)] =
                positions[i];
        }
        auto engine = rig.Start();
        QCOMPARE(engine->selectedCount, 3);
        QList<int> numbers;
        for (const TransferJob& job : engine->Jobs()) {
            // The first four characters of each request are read as a hexadecimal address number.
            numbers << job.requestData.left(4).toInt(nullptr, 16);
        }
        QCOMPARE(numbers, sent);
        TickUntilDone(*engine);
        QTRY_VERIFY(engine->Closed());
        QCOMPARE(FieldOf(rig.panel.project().Tabela, 300, Tabela::nazwa_adr),
                 QByteArray("A           "));
    }

    void readSelectedZonesChangesOnlyThose() {
        Rig rig(GetSelectedZones);
        Project& panel = rig.panel.project();
        for (int zone : {3, 5, 7}) {
            EditRow(panel.Strefy, zone,
                    [](TableStore& s) { s.SetText(Strefy::nazwa_strefy, "Z"); });
        }
        Project& p = rig.session.project;
        struct Selection : TableView {
            using TableView::TableView;
            int SelectedRowCount() const override { return 2; }
        } view(p, TableId::Strefy);
        const int zoneSlots = Describe(TableId::Strefy).selectionStart;
        // Zones 3 and 7 selected, by 1-based position; zone 5 is named on the panel but not
        // selected.
        rig.session.SelectionList[size_t(zoneSlots)] = 3;
        rig.session.SelectionList[size_t(zoneSlots + 1)] = 7;
        auto engine = rig.Start();
        TickUntilDone(*engine);
        QTRY_VERIFY(engine->Closed());
        QCOMPARE(FieldOf(p.Strefy, 3, Strefy::nazwa_strefy), QByteArray("Z           "));
        QCOMPARE(FieldOf(p.Strefy, 7, Strefy::nazwa_strefy), QByteArray("Z           "));
        // The unselected zone keeps the project's default name.
        QCOMPARE(FieldOf(p.Strefy, 5, Strefy::nazwa_strefy), QByteArray("STREFA NR 05"));
    }

    // The engine finishes at the tick that confirms the last job, with the gauge full and
    // the replies applied; a window that shows the full gauge for a moment waits itself.
    void lastJobFinishesAtOnce() {
        Rig rig(GetLimits);
        rig.panel.project().globals.TSA = QTime(0, 7, 30);
        auto engine = rig.Start();
        QSignalSpy finished(engine.get(), &TransferEngine::Finished);
        int gaugeWhenFinished = -1;
        connect(engine.get(), &TransferEngine::Finished, this,
                [&] { gaugeWhenFinished = rig.display.jobsDone; });
        TickUntilDone(*engine);
        QVERIFY(engine->Closed());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].value<TransferOutcome>(), TransferOutcome::Done);
        // The gauge already shows all four jobs done when the engine reports Finished.
        QCOMPARE(gaugeWhenFinished, 4);
        QCOMPARE(rig.session.project.globals.TSA, QTime(0, 7, 30));
        QCOMPARE(rig.session.ErrorKind, 0);
        QVERIFY(!rig.port.Connected());
        QCOMPARE(engine->Phase(), TransferPhase::Closed);
    }

    void errorKindsOfOutcomes_data() {
        QTest::addColumn<TransferOutcome>("outcome");
        QTest::addColumn<int>("errorKind");
        QTest::newRow("done") << TransferOutcome::Done << 0;
        QTest::newRow("port failure") << TransferOutcome::PortFailure << 1;
        QTest::newRow("no answer") << TransferOutcome::NoAnswer << 2;
        QTest::newRow("wrong answer") << TransferOutcome::WrongAnswer << 3;
        // An interruption, like success, counts as no error.
        QTest::newRow("interrupted") << TransferOutcome::Interrupted << 0;
    }
    void errorKindsOfOutcomes() {
        QFETCH(TransferOutcome, outcome);
        QFETCH(int, errorKind);
        QCOMPARE(ErrorKindOf(outcome), errorKind);
    }

    // The link's trace: frames with time stamps, retries and the outcome, and never the
    // level passwords, neither as digits nor inside a frame.
    void traceHidesThePasswords_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("clean run")
            << int(FaultKind::None)
            << QStringList{"run of mode 13: 3 jobs", "job 3/3 attempt 1 out :050B", "accepted",
                           "outcome: done (3 of 3 jobs confirmed)"};
        QTest::newRow("wrong echo first")
            << int(FaultKind::WrongEcho)
            << QStringList{"does not match the request", "job 1 attempt 1: reply rejected",
                           "job 1/3 attempt 2 out :050B", "outcome: done"};
    }
    void traceHidesThePasswords() {
        QFETCH(int, fault);
        QFETCH(QStringList, expected);
        Rig rig(SendPasswords);
        GlobalSettings& g = rig.session.project.globals;
        g.passwordLevel1 = "47";
        g.passwordLevel2 = "582";
        g.passwordLevel3 = "9163";
        // A wrong echo is given only once, so the first password is confirmed on its second
        // attempt.
        rig.panel.SetFaults(FaultKind(fault), 1);
        QBuffer trace;
        trace.open(QIODevice::WriteOnly);
        // Trace output goes to the buffer until it is switched off below.
        EnableLinkTrace(&trace);
        auto engine = rig.Start();
        TickUntilDone(*engine);
        EnableLinkTrace(nullptr);
        QCOMPARE(engine->Outcome(), TransferOutcome::Done);
        QCOMPARE(rig.panel.project().globals.passwordLevel3, QByteArray("9163"));

        const QString text = QString::fromUtf8(trace.data());
        for (const QString& line : expected) {
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" in:\n") + text));
        }
        // Each frame written shows once going out and once coming in, including the repeat after
        // the rejected reply.
        QCOMPARE(text.count(QStringLiteral(" out :050B")), int(rig.port.written.size()));
        QCOMPARE(text.count(QStringLiteral(" in  :050B")), int(rig.port.written.size()));
        // Every line starts with the milliseconds since the run started, never going back;
        // what follows holds no password, neither as digits nor inside a frame.
        qint64 last = -1;
        for (const QString& line : text.split(QChar('\n'), Qt::SkipEmptyParts)) {
            const QStringList words = line.simplified().split(QChar(' '));
            // A line reads "<milliseconds> ms <text>", so the words after the first two are what
            // must hide the passwords.
            QVERIFY2(words.size() > 2 && words[1] == QLatin1String("ms"), qPrintable(line));
            const qint64 ms = words[0].toLongLong();
            QVERIFY(ms >= last);
            last = ms;
            const QString body = words.mid(2).join(QChar(' '));
            // The passwords set above, as digits and in the form a frame carries them.
            for (const char* secret : {"47", "582", "9163", "3437", "353832", "39313633"}) {
                QVERIFY2(!body.contains(QLatin1String(secret)), qPrintable(line));
            }
        }
        for (const QByteArray& frame : rig.port.written) {
            // What follows the first five characters of each frame must never appear; the trace
            // shows asterisks there instead.
            QVERIFY(!text.contains(QString::fromLatin1(frame.mid(5))));
        }
    }

    void traceIsOffByDefault() {
        // The link category's info level is off until a trace target is set, and off again once it
        // is cleared.
        QVERIFY(!lcLink().isInfoEnabled());
        QBuffer trace;
        trace.open(QIODevice::WriteOnly);
        EnableLinkTrace(&trace);
        QVERIFY(lcLink().isInfoEnabled());
        EnableLinkTrace(nullptr);
        QVERIFY(!lcLink().isInfoEnabled());
        Rig rig(GetClock);
        auto engine = rig.Start();
        TickUntilDone(*engine);
        QVERIFY(engine->Closed());
        // After tracing is switched off, a whole run writes nothing to the buffer.
        QVERIFY(trace.data().isEmpty());
    }

    void traceToAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("link.log"));
        // No error returned means the file opened and tracing is on.
        QVERIFY(!EnableLinkTrace(path));
        Rig rig(GetStaffSettings);
        rig.port.responder = nullptr;
        // A silent panel with two attempts: the first times out, and the second is traced going
        // out.
        rig.session.options.IloscProb = 2;
        auto engine = rig.Start();
        TickUntilDone(*engine);
        EnableLinkTrace(nullptr);
        const QString text = QString::fromUtf8(ReadFile(path));
        QVERIFY2(text.contains(QStringLiteral("job 1 attempt 1: no reply in time")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("job 1/1 attempt 2 out :052148C3;")));
        QVERIFY(text.contains(QStringLiteral("outcome: no answer (0 of 1 jobs confirmed)")));
        // A file that cannot be opened is reported, and the trace stays off.
        const auto error = EnableLinkTrace(dir.filePath(QStringLiteral("no/such/dir/x.log")));
        // A path that cannot be opened returns an error text, and tracing is not switched on.
        QVERIFY(error && !error->isEmpty());
        QVERIFY(!lcLink().isInfoEnabled());
    }

    // While the interrupt question is open the engine is asking and its timer stands.
    void phaseWhileAsking() {
        Rig rig(SendStaffSettings);
        rig.session.options.PytajPrze = 1;
        rig.ui.answer = false;
        rig.port.responder = nullptr;
        auto engine = rig.Start();
        TransferPhase asked = TransferPhase::Building;
        bool timerDuringQuestion = true;
        // Called while the interrupt question is open, so it sees the engine's state at that
        // moment.
        rig.ui.onQuestion = [&] {
            asked = engine->Phase();
            timerDuringQuestion = engine->TimerRunning();
        };
        Ticks(*engine, 5);
        engine->SpeedButton1Click();
        QCOMPARE(asked, TransferPhase::Asking);
        QVERIFY(!timerDuringQuestion);
        // After "no" the engine is back waiting, with its timer running again.
        QCOMPARE(engine->Phase(), TransferPhase::Waiting);
        QVERIFY(engine->TimerRunning());
    }
};

// QTest's main with a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
