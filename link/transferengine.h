#pragma once

#include "frame.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class PanelPort;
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

// One request of a run and the last reply received for it.
struct TransferJob {
    quint8 command = 0;
    QByteArray requestData;
    QString caption;
    quint8 replyCommand = 0;
    QByteArray replyData;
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
    bool Closed() const { return closed_; }
    bool TimerRunning() const { return timerRunning_; }

    // The window's members, readable for the window and for tests.
    int mode = 0;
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
    // The run has ended (done, failed, interrupted or port failure) and the port is closed.
    void Finished();

  private:
    void BuildJobList();
    void AddJob(quint8 command, const QByteArray& requestData, const QString& caption);
    void BuildAllItemsSend(TableId table);
    void BuildSelectedItems(TableId table, bool send);
    void SendCurrentJob();
    void StartTimer();
    void StopTimer();
    void ProcessFrame();
    void FrameTick();
    void FormClose();
    void ApplyReplies();
    int MaxAttempts() const;

    Session& session_;
    PanelPort& port_;
    TransferDisplay* display_;
    bool manualTicks_;
    QTimer timer_;
    bool timerRunning_ = false;
    bool frameTickPending_ = false;
    bool closing_ = false;
    bool closed_ = false;
    std::vector<TransferJob> jobs_;
};

// Runs the session's pending transfer to its end in a local event loop; for the
// command-line tool and tests, where no modal window does this.
void RunTransferToEnd(Session& session, PanelPort& port, TransferDisplay* display = nullptr);
