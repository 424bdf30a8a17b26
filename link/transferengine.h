#pragma once

#include "frame.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class PanelPort;
class QDebug;
class Session;
enum class TableId;

// Operation numbers of a transfer (the main window's TransferMode); 0 is none.
namespace TransferModes {
enum : int {
    GetAll = 1,
    SendAll = 2,
    GetClock = 3,
    SendClock = 4,
    GetLimits = 5,
    SendLimits = 6,
    GetStaffSettings = 7,
    SendStaffSettings = 8,
    GetAllDevices = 11,
    SendAllDevices = 12,
    SendPasswords = 13,
    GetSelectedAddresses = 14,
    SendSelectedAddresses = 15,
    GetSelectedZones = 16,
    SendSelectedZones = 17,
    GetSelectedDevices = 18,
    SendSelectedDevices = 19,
    GetAllAddresses = 20,
    SendAllAddresses = 21,
    GetAllZones = 22,
    SendAllZones = 23,
    GetAllSubPanels = 24,
    SendAllSubPanels = 25,
    GetSelectedSubPanels = 26,
    SendSelectedSubPanels = 27,
};
} // namespace TransferModes

// Whether a mode reads from the panel. The table a mode works on: PanelTableForMode.
bool IsReadMode(int mode);

// Whether a send of this mode that stopped short can go on from the job it stopped at:
// its job list is the same at every run (everything, or every item of a table).
bool CanSendRest(int mode);

// One request of a run and the last reply received for it.
struct TransferJob {
    quint8 command = 0;
    QByteArray requestData;
    QString caption;
    quint8 replyCommand = 0;
    QByteArray replyData;
    // The computer's time that reply came in: the panel's clock read is as of then.
    QDateTime receivedAt;
};

// What the transfer window shows while the engine runs; the engine works without one.
class TransferDisplay {
  public:
    virtual ~TransferDisplay();
    virtual void SetJobGaugeMaximum(int jobs) {}
    virtual void ShowJobGauge(int jobsDone) {} // jobs done
    virtual void ShowWaitGauge(int ticks) {}   // ticks of the current attempt, 0 to 300
    virtual void ShowCaption(const QString& caption) {}
};

// How a transfer ended.
enum class TransferOutcome {
    Done,        // every job confirmed; what was read is in the project
    PortFailure, // the port could not be opened; nothing was sent
    NoAnswer,    // a job got no acceptable reply; the last reply (if any) matched its job
    WrongAnswer, // a job got no acceptable reply; the last reply did not match its job
    Interrupted, // "Anuluj" was confirmed
};

// The error dialog's message kind of an outcome (ErrorKind: 0, 1 serial port, 2 no
// answer, 3 wrong answer). The one place where it is derived.
int ErrorKindOf(TransferOutcome outcome);

// Where the engine stands in its run.
enum class TransferPhase {
    Building,    // making the job list
    Opening,     // opening the port
    PortFailure, // the port did not open; the first tick closes
    Waiting,     // a request went out; waiting for its reply or the time-out
    Replied,     // a reply was processed; the decision comes three ticks later
    Deciding,    // after a time-out or the settle ticks: repeat, next job, fail or done
    Asking,      // "Anuluj" pressed: the interrupt question is open, the timer stopped
    Failed,      // all attempts of a job used up; the error dialog is shown
    Done,        // the last job confirmed
    Closing,     // closing the port, applying the replies after Done
    Closed,      // the run is over; Finished was emitted
};

// The request/reply state machine of one transfer: builds its job list from the project
// when it is made, sends the jobs one at a time, waits up to 301 ticks of 10 ms for each
// reply, repeats a request up to IloscProb times, and applies what it read to the project
// only when every job was confirmed. Everything runs on the thread that owns it.
class TransferEngine : public QObject {
    Q_OBJECT

  public:
    static constexpr int kTickMs = 10;
    static constexpr int kTimeoutTicks = 301; // a request waits this many ticks
    static constexpr int kSettleTick = 298;   // a processed reply decides three ticks later

    // Builds the job list for the session's TransferMode. With manualTicks the engine
    // starts no timer of its own and Timer1Timer() is called by the owner (tests).
    TransferEngine(Session& session, PanelPort& port, TransferDisplay* display = nullptr,
                   bool manualTicks = false);
    ~TransferEngine() override;

    // Opens the port and sends the first job.
    void FormCreate();
    // The tick of the state machine.
    void Timer1Timer();
    // Reads arrived bytes one at a time while no complete frame is waiting.
    void ZCommDataAvailable();
    // "Anuluj": asks (per PytajPrze) and interrupts the run on yes.
    void SpeedButton1Click();

    static int JobCount(const Session& session, int mode);
    const std::vector<TransferJob>& Jobs() const { return jobs_; }
    TransferPhase Phase() const { return phase_; }
    bool Closed() const { return phase_ == TransferPhase::Closed; }
    // How the run ended; meaningful once Closed().
    TransferOutcome Outcome() const { return outcome_; }
    bool TimerRunning() const { return timerRunning_; }

    // The window's members, readable for the window and for tests.
    int mode = 0;
    int firstJob = 0; // the job the run begins at (Session::TransferFirstJob)
    int jobIndex = 0;
    int attempt = 1;
    int tickCount = 0;
    QByteArray rxBuffer;
    bool frameComplete = false;
    bool unconfirmed = false;
    bool lastReplyMismatch = false;
    bool crcOk = false;
    bool cancelled = false;
    int selectedCount = 0;
    int rowsDone = 0;

  signals:
    // The run has ended and the port is closed; after Done the replies are applied. The
    // engine does not linger: a window that wants the full gauge to show waits itself.
    void Finished(TransferOutcome outcome);

  private:
    void BuildJobList();
    void AddJob(quint8 command, const QByteArray& requestData, const QString& caption);
    void BuildAllItemsSend(TableId table);
    void BuildSelectedItems(TableId table, bool send);
    QDebug Trace() const;
    void SendCurrentJob();
    void StartAttempt();
    void Fail(TransferOutcome outcome);
    // What became of the data when the run ends before its last job: for a send, how
    // many jobs the panel confirmed; for a read, that the project is as it was.
    QString DataFate() const;
    void StartTimer();
    void StopTimer();
    void ProcessFrame();
    void FrameTick();
    void FormClose(TransferOutcome outcome);
    void ApplyReplies();
    int MaxAttempts() const;

    Session& session_;
    PanelPort& port_;
    TransferDisplay* display_;
    bool manualTicks_;
    QTimer timer_;
    bool timerRunning_ = false;
    bool frameTickPending_ = false;
    bool repliedThisAttempt_ = false;
    QElapsedTimer runClock_; // the trace's time stamps
    TransferPhase phase_ = TransferPhase::Building;
    TransferOutcome outcome_ = TransferOutcome::Done;
    std::vector<TransferJob> jobs_;
};

// Runs the session's pending transfer to its end in a local event loop; for the
// command-line tool and tests, where no modal window does this.
TransferOutcome RunTransferToEnd(Session& session, PanelPort& port,
                                 TransferDisplay* display = nullptr);
