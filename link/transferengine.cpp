/*
 * Runs one transfer with the panel as a tick-driven request/reply loop. The constructor builds the
 * job list from the session's mode, first job and project. FormCreate opens the port and sends the
 * first job. After that, each Timer1Timer tick either counts the wait, retries, moves to the next
 * job or ends the run. Bytes from the port are gathered in rxBuffer by ZCommDataAvailable until a
 * frame is complete, and ProcessFrame judges that frame on a tick. FormClose is the single end
 * point: it records how far the run got, closes the port and, only after Done, writes every stored
 * reply into the project.
 */
#include "transferengine.h"

#include "codec.h"
#include "linktrace.h"
#include "model.h"
#include "panelport.h"
#include "paneltable.h"
#include "seriallink.h"
#include "session.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <utility>

TransferDisplay::~TransferDisplay() = default;

// Done and Interrupted both fall out of the switch to kind 0, so neither of them selects an error
// message.
int ErrorKindOf(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::PortFailure:
        return 1;
    case TransferOutcome::NoAnswer:
        return 2;
    case TransferOutcome::WrongAnswer:
        return 3;
    case TransferOutcome::Done:
    case TransferOutcome::Interrupted:
        break;
    }
    return 0;
}

namespace {

using namespace TransferModes;
namespace Cmd = PanelCommand;

// Tables read item by item in the order of the full runs.
constexpr TableId kReadOrder[] = {TableId::Tabela, TableId::Strefy, TableId::CP, TableId::MUW};

// Used only for the trace; the "?" after the switch covers a value outside the enum.
const char* OutcomeName(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::Done:
        return "done";
    case TransferOutcome::PortFailure:
        return "port failure";
    case TransferOutcome::NoAnswer:
        return "no answer";
    case TransferOutcome::WrongAnswer:
        return "wrong answer";
    case TransferOutcome::Interrupted:
        return "interrupted";
    }
    return "?";
}

} // namespace

// Only the listed Get modes read. Every send mode, 0 and any unknown number count as sends, and
// DataFate then reports them as such.
bool IsReadMode(int mode) {
    switch (mode) {
    case GetAll:
    case GetClock:
    case GetLimits:
    case GetStaffSettings:
    case GetAllDevices:
    case GetSelectedAddresses:
    case GetSelectedZones:
    case GetSelectedDevices:
    case GetAllAddresses:
    case GetAllZones:
    case GetAllSubPanels:
    case GetSelectedSubPanels:
        return true;
    }
    return false;
}

// Selected-items sends, the clock, limits, staff and passwords are left out, so none of them is
// offered a rest run.
bool CanSendRest(int mode) {
    switch (mode) {
    case SendAll:
    case SendAllAddresses:
    case SendAllZones:
    case SendAllDevices:
    case SendAllSubPanels:
        return true;
    }
    return false;
}

// The job list is built here, so the session's TransferMode, TransferFirstJob and selection list
// must be set before the engine is made. With manualTicks the timer is still connected, but
// StartTimer never starts it.
TransferEngine::TransferEngine(Session& session, PanelPort& port, TransferDisplay* display,
                               bool manualTicks)
    : session_(session), port_(port), display_(display), manualTicks_(manualTicks) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &TransferEngine::Timer1Timer);
    connect(&port_, &PanelPort::DataAvailable, this, &TransferEngine::ZCommDataAvailable);
    BuildJobList();
}

// A run that reached FormClose has already closed the port itself; this covers an engine destroyed
// before its run ended.
TransferEngine::~TransferEngine() {
    if (!Closed() && port_.Connected()) {
        port_.CloseConnection();
    }
}

// A selected mode counts the view's selected rows, and an all-items mode counts the table's
// declared rows. Any mode not listed and naming no table, including 0, gives 0.
int TransferEngine::JobCount(const Session& session, int mode) {
    switch (mode) {
    case GetAll:
    case SendAll: {
        // The seven fixed jobs are two for the clock, four limits and one staff job, which is the
        // order that BuildJobList adds them in.
        int jobs = 7; // time, date, four limits, staff
        for (TableId table : kAllTables) {
            jobs += Describe(table).rows;
        }
        return jobs;
    }
    case GetClock:
    case SendClock:
        return 2;
    case GetLimits:
    case SendLimits:
        return 4;
    case GetStaffSettings:
    case SendStaffSettings:
        return 1;
    case SendPasswords:
        return 3;
    }
    bool selected = false;
    if (const PanelTable* table = PanelTableForMode(mode, &selected)) {
        return selected ? session.project.View(table->id()).SelectedRowCount() : table->table->rows;
    }
    return 0;
}

// ---- job list -----------------------------------------------------------------------

void TransferEngine::AddJob(quint8 command, const QByteArray& requestData, const QString& caption) {
    // replyCommand starts equal to the request's command and replyData starts empty. ProcessFrame
    // overwrites both when a reply is judged.
    TransferJob job;
    job.command = command;
    job.requestData = requestData;
    job.caption = caption;
    job.replyCommand = command;
    jobs_.push_back(std::move(job));
}

void TransferEngine::BuildAllItemsSend(TableId table) {
    // Every row in number order, whatever the window shows; the window's sort and filter
    // are applied again after the run.
    const PanelTable& panel = PanelTableOf(table);
    // Controls are disabled during the walk so the window does not follow the cursor. With the
    // filter off and the key index set, the walk sees every row in number order.
    TableStore& store = session_.project.Table(table);
    store.DisableControls();
    store.SetFiltered(false);
    store.SetIndex(panel.table->keyIndex);
    store.First();
    // The count is taken once, before the walk. A row with no key gets number 0 in its caption.
    const int count = store.RowCount();
    for (int i = 0; i < count; ++i) {
        const int number = store.AsInteger(panel.table->KeyField()).value_or(0);
        AddJob(panel.setCommand, panel.encode(store), panel.caption(true, number));
        store.Next();
    }
    store.First();
    store.EnableControls();
}

// Positions are 1-based. For example, with selected positions 2 and 5 in the two slots from
// firstSlot: position 1 matches nothing, 2 matches (made 1), 3 and 4 do not, and 5 matches (made
// 2), which ends the loop. The walk only moves forward, so a listed position lower than the one
// before it is never reached.
void TransferEngine::BuildSelectedItems(TableId table, bool send) {
    // The selection holds ascending positions in the view the window shows; walk that
    // view once and take the rows at those positions.
    const PanelTable& panel = PanelTableOf(table);
    TableStore& store = session_.project.Table(table);
    // selectedCount is kept as a member so the window and tests can read how many items this run
    // took.
    selectedCount = session_.project.View(table).SelectedRowCount();
    const int firstSlot = panel.table->selectionStart;
    // A window's section of the list has a slot for each row of its table.
    selectedCount = std::clamp(selectedCount, 0, panel.table->rows);
    store.DisableControls();
    store.First();
    int made = 0;
    // The walk ends with the view: a position beyond its last row names no row.
    for (int position = 1; made < selectedCount && position <= store.RowCount(); ++position) {
        if (session_.SelectionList[size_t(firstSlot + made)] == position) {
            const int number = store.AsInteger(panel.table->KeyField()).value_or(0);
            AddJob(send ? panel.setCommand : panel.getCommand,
                   send ? panel.encode(store) : panel.request(number), panel.caption(send, number));
            ++made;
        }
        store.Next();
    }
    store.First();
    store.EnableControls();
}

void TransferEngine::BuildJobList() {
    mode = session_.TransferMode;
    // A negative first job is treated as 0. The rest of the run state is reset here, so a list is
    // built for one run only.
    firstJob = std::max(0, session_.TransferFirstJob);
    rowsDone = 0;
    rxBuffer.clear();
    frameComplete = unconfirmed = lastReplyMismatch = crcOk = cancelled = false;
    Project& p = session_.project;

    // Time is always added before date, both for a send and for a read.
    auto clock = [&](bool send) {
        if (send) {
            AddJob(Cmd::SetTime, EncodeTime(p), QStringLiteral("Ustawianie czasu centrali"));
            AddJob(Cmd::SetDate, EncodeDate(p), QStringLiteral("Ustawianie daty centrali"));
        } else {
            AddJob(Cmd::GetTime, {}, QStringLiteral("Pobieranie czasu centrali"));
            AddJob(Cmd::GetDate, {}, QStringLiteral("Pobieranie daty centrali"));
        }
    };
    // The limits go in index order 0 to 3, and each caption takes its name from kLimitNames at the
    // same index.
    auto limits = [&](bool send) {
        for (int which = 0; which < 4; ++which) {
            if (send) {
                AddJob(Cmd::SetLimit, EncodeLimit(p, which),
                       QStringLiteral("Ustawianie czasu konfiguracyjnego ") +
                           QLatin1String(kLimitNames[which]));
            } else {
                AddJob(Cmd::GetLimit, GetLimitRequest(which),
                       QStringLiteral("Pobieranie czasu konfiguracyjnego ") +
                           QLatin1String(kLimitNames[which]));
            }
        }
    };
    auto staff = [&](bool send) {
        if (send) {
            AddJob(Cmd::SetStaff, EncodeStaff(p),
                   QStringLiteral("Ustawianie konfiguracji personelu"));
        } else {
            AddJob(Cmd::GetStaff, {}, QStringLiteral("Pobieranie czasu konfiguracji presonelu"));
        }
    };
    // A read asks for every number from firstKey on. For example, with firstKey 1 and 3 rows it
    // asks for 1, 2 and 3, even where the project has no such row. A send walks the rows the store
    // holds.
    auto allItems = [&](TableId table, bool send) {
        if (send) {
            BuildAllItemsSend(table);
            return;
        }
        const PanelTable& panel = PanelTableOf(table);
        const int first = panel.table->firstKey;
        for (int number = first; number < first + panel.table->rows; ++number) {
            AddJob(panel.getCommand, panel.request(number), panel.caption(false, number));
        }
    };

    bool send = false;
    // For SendAll and GetAll the list is clock, limits, staff and then the tables in kReadOrder.
    // Passwords are never part of it.
    switch (mode) {
    case GetAll:
    case SendAll:
        send = mode == SendAll;
        clock(send);
        limits(send);
        staff(send);
        for (TableId t : kReadOrder) {
            allItems(t, send);
        }
        break;
    case GetClock:
    case SendClock:
        clock(mode == SendClock);
        break;
    case GetLimits:
    case SendLimits:
        limits(mode == SendLimits);
        break;
    case GetStaffSettings:
    case SendStaffSettings:
        staff(mode == SendStaffSettings);
        break;
    case SendPasswords:
        // Levels 2, 3 and 4 give the three jobs that JobCount gives for SendPasswords.
        for (int level = 2; level <= 4; ++level) {
            AddJob(Cmd::SetPassword, EncodePassword(p, level),
                   QStringLiteral("Ustawianie hasła poziomu %1").arg(level));
        }
        break;
    // A mode naming no table leaves the list empty. FormCreate then finds jobIndex equal to the
    // list size and ends the run as Done without sending anything.
    default:
        bool selected = false;
        if (const PanelTable* table = PanelTableForMode(mode, &selected)) {
            if (selected) {
                BuildSelectedItems(table->id(), !IsReadMode(mode));
            } else {
                allItems(table->id(), !IsReadMode(mode));
            }
        }
        break;
    }
    if (display_) {
        display_->SetJobGaugeMaximum(int(jobs_.size()));
    }
}

// ---- the run ------------------------------------------------------------------------

int TransferEngine::MaxAttempts() const {
    // An IloscProb of 0 or below still gives each job one attempt.
    return std::max(1, session_.options.IloscProb);
}

// timerRunning_ is the flag that Timer1Timer checks. With manual ticks, the owner's calls do
// something only between StartTimer and StopTimer.
void TransferEngine::StartTimer() {
    timerRunning_ = true;
    if (!manualTicks_) {
        timer_.start();
    }
}

void TransferEngine::StopTimer() {
    timerRunning_ = false;
    timer_.stop();
}

// Each trace line starts with the milliseconds since FormCreate, padded to 7 places, or 0 before
// the run clock starts.
QDebug TransferEngine::Trace() const {
    return QMessageLogger().info(lcLink()).noquote()
           << QStringLiteral("%1 ms").arg(runClock_.isValid() ? runClock_.elapsed() : 0, 7);
}

// Password jobs pass true to TraceFrame, so the frame is traced with that flag.
void TransferEngine::SendCurrentJob() {
    const TransferJob& job = jobs_[size_t(jobIndex)];
    const QByteArray frame = BuildRequestFrame(job.command, job.requestData);
    if (lcLink().isInfoEnabled()) {
        Trace() << QStringLiteral("job %1/%2 attempt %3 out")
                       .arg(jobIndex + 1)
                       .arg(jobs_.size())
                       .arg(attempt)
                << TraceFrame(frame, job.command == PanelCommand::SetPassword);
    }
    port_.WriteComm(frame);
}

// Sends the current job for the current attempt and starts waiting for its reply.
void TransferEngine::StartAttempt() {
    TransferJob& job = jobs_[size_t(jobIndex)];
    // The panel's clock is set to the time of the send, also when the request goes out
    // again after a wait, not to the time the list was made.
    if (job.command == PanelCommand::SetTime) {
        job.requestData = EncodeTime(session_.project);
    } else if (job.command == PanelCommand::SetDate) {
        job.requestData = EncodeDate(session_.project);
    }
    SendCurrentJob();
    if (display_) {
        // From the second attempt on the caption carries the attempt number, for example "...
        // [2]".
        display_->ShowCaption(attempt == 1 ? job.caption
                                           : job.caption + QStringLiteral(" [%1]").arg(attempt));
    }
    // unconfirmed stays true until an accepted reply clears it. repliedThisAttempt_ lets the
    // time-out trace tell "no reply" apart from "reply rejected".
    tickCount = 0;
    unconfirmed = true;
    repliedThisAttempt_ = false;
    phase_ = TransferPhase::Waiting;
    StartTimer();
}

// On a port failure the error is reported here, but FormClose is left to the first tick. Finished
// is therefore emitted from the event loop, not from inside this call.
void TransferEngine::FormCreate() {
    phase_ = TransferPhase::Opening;
    runClock_.start();
    if (lcLink().isInfoEnabled()) {
        Trace() << QStringLiteral("run of mode %1: %2 jobs%3, port \"%4\", %5 attempts a job")
                       .arg(mode)
                       .arg(jobs_.size())
                       .arg(firstJob > 0 ? QStringLiteral(" from job %1").arg(firstJob + 1)
                                         : QString())
                       .arg(session_.options.Port)
                       .arg(MaxAttempts());
    }
    port_.OpenConnection(session_.options.Port);
    if (!port_.Connected()) {
        if (lcLink().isInfoEnabled()) {
            Trace() << "the port did not open:" << port_.ErrorText();
        }
        outcome_ = TransferOutcome::PortFailure;
        phase_ = TransferPhase::PortFailure;
        QStringList detail;
        if (const QString port = port_.FailureDetail(); !port.isEmpty()) {
            detail << port;
        }
        detail << DataFate();
        session_.ReportError(ErrorKindOf(outcome_), detail.join(QLatin1Char('\n')));
        StartTimer(); // the first tick closes the window
        return;
    }
    // A run that goes on where an earlier one stopped: the jobs before are done.
    jobIndex = std::min(firstJob, int(jobs_.size()));
    if (jobIndex == int(jobs_.size())) {
        FormClose(TransferOutcome::Done);
        return;
    }
    // The gauge starts at the jobs an earlier run already completed.
    if (display_ && jobIndex > 0) {
        display_->ShowJobGauge(jobIndex);
    }
    attempt = 1;
    StartAttempt();
}

// The deciding step runs before a waiting frame is processed. A frame that completed since the
// last tick is judged after the decision, and its settle count starts from this tick.
void TransferEngine::Timer1Timer() {
    if (!timerRunning_ || Closed()) {
        return;
    }
    if (phase_ == TransferPhase::PortFailure) {
        FormClose(TransferOutcome::PortFailure);
        return;
    }
    if (tickCount >= kTimeoutTicks - 1) {
        // The 301st tick since the request went out (or the third since a reply).
        StopTimer();
        phase_ = TransferPhase::Deciding;
        if (unconfirmed && lcLink().isInfoEnabled()) {
            Trace() << QStringLiteral("job %1 attempt %2: %3")
                           .arg(jobIndex + 1)
                           .arg(attempt)
                           .arg(repliedThisAttempt_ ? QStringLiteral("reply rejected")
                                                    : QStringLiteral("no reply in time"));
        }
        // For example, with IloscProb 3 a job gets attempts 1, 2 and 3, and the third unconfirmed
        // time-out fails the run.
        if (unconfirmed && attempt < MaxAttempts()) {
            ++attempt;
            StartAttempt();
        } else if (unconfirmed) {
            // lastReplyMismatch holds the verdict on the most recent reply processed in this run,
            // from whichever attempt. A checksum error on a reply that echoed the request leaves
            // it false, which gives NoAnswer.
            Fail(lastReplyMismatch ? TransferOutcome::WrongAnswer : TransferOutcome::NoAnswer);
            return;
        } else {
            // Confirmed: the gauge shows the number of jobs done so far, which is the index of the
            // next job.
            ++jobIndex;
            if (display_) {
                display_->ShowJobGauge(jobIndex);
            }
            if (jobIndex < int(jobs_.size())) {
                attempt = 1;
                StartAttempt();
            } else {
                phase_ = TransferPhase::Done;
                FormClose(TransferOutcome::Done);
                return;
            }
        }
    } else {
        if (display_) {
            display_->ShowWaitGauge(tickCount);
        }
        ++tickCount;
    }
    if (frameComplete) {
        ProcessFrame();
    }
}

// The message is reported before FormClose, so DataFate still sees the Failed phase and the index
// of the job that failed.
void TransferEngine::Fail(TransferOutcome outcome) {
    phase_ = TransferPhase::Failed;
    QStringList detail;
    // The port was open when the run began: closed now, its device went away. Said
    // apart from the missing replies, which the message blames on the cables.
    if (!port_.Connected()) {
        detail << QStringLiteral("Połączenie z portem %1 zostało przerwane w trakcie transmisji "
                                 "(odłączony przewód lub przejściówka USB?)")
                      .arg(QDir::toNativeSeparators(PortDeviceName(session_.options.Port)));
        if (const QString more = port_.LossDetail(); !more.isEmpty()) {
            detail << more;
        }
    }
    // Reads add that the project is unchanged. Sends add how many jobs the panel confirmed.
    detail << DataFate();
    session_.ReportError(ErrorKindOf(outcome), detail.join(QLatin1Char('\n')));
    FormClose(outcome);
}

// For example, a rest run from firstJob 10 of 40 that fails at jobIndex 15 reads "Wysłano 5 z
// pozostałych 30 pozycji (od pozycji 11 z 40)", followed by the partly-new note. A port failure
// always counts 0 sent.
QString TransferEngine::DataFate() const {
    if (IsReadMode(mode)) {
        return QStringLiteral("Projekt pozostał bez zmian.");
    }
    // The jobs before the current one were confirmed by the panel; the current one may
    // or may not have reached it, so it is not counted.
    const int total = int(jobs_.size());
    if (firstJob > 0) {
        // The rest of an earlier run: what this run sent, from which item.
        const int sent = phase_ == TransferPhase::PortFailure ? 0 : jobIndex - firstJob;
        return QStringLiteral("Wysłano %1 z pozostałych %2 pozycji (od pozycji %3 z %4)%5")
            .arg(sent)
            .arg(total - firstJob)
            .arg(firstJob + 1)
            .arg(total)
            .arg(sent > 0 ? QStringLiteral("; centrala ma teraz częściowo nową konfigurację")
                          : QString());
    }
    const int confirmed = phase_ == TransferPhase::PortFailure ? 0 : jobIndex;
    if (phase_ == TransferPhase::PortFailure) {
        return QStringLiteral("Wysłano 0 z %1 pozycji; konfiguracja centrali nie została "
                              "zmieniona")
            .arg(total);
    }
    if (confirmed == 0) {
        return QStringLiteral("Wysłano 0 z %1 pozycji; centrala nie potwierdziła żadnej "
                              "zmiany")
            .arg(total);
    }
    return QStringLiteral("Wysłano %1 z %2 pozycji; centrala ma teraz częściowo nową "
                          "konfigurację")
        .arg(confirmed)
        .arg(total);
}

// The job keeps the last reply processed for it, rejected or not. A job moves on only when that
// reply was accepted, so after Done every stored reply is an accepted one.
void TransferEngine::ProcessFrame() {
    TransferJob& job = jobs_[size_t(jobIndex)];
    // Start the next frame afresh: stray bytes ending in ";" must not complete this one
    // again and confirm the next job with this job's reply.
    const QByteArray frame = std::exchange(rxBuffer, QByteArray());
    const ParsedReply reply = ParseReplyFrame(frame);
    job.replyCommand = reply.replyCommand;
    job.replyData = reply.replyData;
    job.receivedAt = SystemNow();
    crcOk = reply.crcOk;
    const bool echoes =
        ReplyMatches(job.command, job.requestData, reply.replyCommand, reply.replyData);
    // A read reply carrying a value the project cannot hold is a wrong answer.
    const bool storable = !echoes || !crcOk || IsSetCommand(job.command) ||
                          ReplyValueValid(reply.replyCommand, reply.replyData);
    lastReplyMismatch = !(echoes && storable);
    // A bad checksum leaves the job unconfirmed even when the reply matches.
    unconfirmed = lastReplyMismatch || !crcOk;
    repliedThisAttempt_ = true;
    if (lcLink().isInfoEnabled()) {
        const bool secret = job.command == PanelCommand::SetPassword ||
                            reply.replyCommand == PanelCommand::SetPassword;
        Trace() << QStringLiteral("job %1/%2 attempt %3 in ")
                       .arg(jobIndex + 1)
                       .arg(jobs_.size())
                       .arg(attempt)
                << TraceFrame(frame, secret)
                << (!crcOk      ? "checksum wrong"
                    : !echoes   ? "does not match the request"
                    : !storable ? "holds a value the project cannot hold"
                                : "accepted");
    }
    frameComplete = false;
    // The decision comes three ticks later. A further frame in those ticks is also processed and
    // starts the count again, so the verdict is that of the last reply.
    tickCount = kSettleTick;
    phase_ = TransferPhase::Replied;
    // The port announces arriving bytes once: read what waited behind this frame now.
    ZCommDataAvailable();
}

// Bytes arriving after the run has closed are left unread. Reading one byte at a time stops
// exactly at a frame's end and leaves later bytes in the port for ProcessFrame to read.
void TransferEngine::ZCommDataAvailable() {
    if (Closed()) {
        return;
    }
    char byte;
    while (!frameComplete && port_.ReadComm(&byte, 1) == 1) {
        frameComplete = AssembleReplyByte(rxBuffer, byte);
    }
    if (frameComplete && timerRunning_ && !manualTicks_ && !frameTickPending_) {
        // A complete frame is processed at a tick; let that tick come now rather than up
        // to 10 ms later, and count the three settle ticks from it.
        frameTickPending_ = true;
        timer_.start();
        QMetaObject::invokeMethod(this, &TransferEngine::FrameTick, Qt::QueuedConnection);
    }
}

// Timer1Timer checks timerRunning_, so a queued tick that arrives after the timer stopped does
// nothing. A regular tick may already have handled the frame, in which case frameComplete is
// false.
void TransferEngine::FrameTick() {
    frameTickPending_ = false;
    if (frameComplete) {
        Timer1Timer();
    }
}

// The button acts only while a job waits for or settles on a reply. The Asking phase blocks a
// second press while the question is open.
void TransferEngine::SpeedButton1Click() {
    if (phase_ != TransferPhase::Waiting && phase_ != TransferPhase::Replied) {
        return;
    }
    const TransferPhase waitingIn = phase_;
    const bool wasRunning = timerRunning_;
    StopTimer();
    phase_ = TransferPhase::Asking;
    // A PytajPrze other than 1 gives QuestionKind 0, and the run is interrupted without asking. A
    // session with no ui also interrupts without asking.
    session_.QuestionKind = session_.options.PytajPrze == 1 ? 3 : 0;
    const bool yes = session_.QuestionKind == 0 || !session_.ui || session_.ui->ConfirmTransfer();
    if (yes) {
        cancelled = true;
        // A send cut short leaves the panel partly changed: the user is told how far it
        // got. A read cut short changes nothing, which the user asked for.
        if (!IsReadMode(mode)) {
            session_.ReportError(0, DataFate());
        }
        FormClose(TransferOutcome::Interrupted);
        return;
    }
    // tickCount is left as it was, so the wait continues from its count. The restarted timer
    // begins a full interval.
    phase_ = waitingIn;
    if (wasRunning) {
        StartTimer(); // the wait of the current attempt goes on where it was
    }
}

// The guard makes every later call a no-op, for example a Fail that follows a FormClose already
// under way.
void TransferEngine::FormClose(TransferOutcome outcome) {
    if (phase_ == TransferPhase::Closing || Closed()) {
        return;
    }
    phase_ = TransferPhase::Closing;
    outcome_ = outcome;
    session_.TransferDone = outcome == TransferOutcome::Done;
    // Nothing of this run reached the panel when its port did not open.
    const int reached = outcome == TransferOutcome::PortFailure
                            ? std::min(firstJob, int(jobs_.size()))
                        : outcome == TransferOutcome::Done ? int(jobs_.size())
                                                           : jobIndex;
    // For example, a failure at jobIndex 5 of 40 records 5 and the caption of job 6. Done records
    // 40 with no caption. A port failure on a rest run from firstJob 10 records 10.
    session_.LastReach = {reached, int(jobs_.size()),
                          reached < int(jobs_.size()) ? jobs_[size_t(reached)].caption : QString()};
    StopTimer();
    if (port_.Connected()) {
        port_.CloseConnection();
    }
    if (lcLink().isInfoEnabled()) {
        Trace() << "outcome:" << OutcomeName(outcome)
                << QStringLiteral("(%1 of %2 jobs confirmed)").arg(jobIndex).arg(jobs_.size());
    }
    // Only a run in which every job was confirmed changes the project.
    if (outcome == TransferOutcome::Done) {
        ApplyReplies();
    }
    phase_ = TransferPhase::Closed;
    // Finished is emitted last, after the port is closed and the replies are applied, so its
    // handlers already see Closed().
    emit Finished(outcome);
}

// Every job's reply goes to DecodeReply in list order, sends included. A selected-items mode looks
// rows up in the view; other modes look them up in the whole table.
void TransferEngine::ApplyReplies() {
    Project& p = session_.project;
    bool selected = false;
    const RowSearch search =
        PanelTableForMode(mode, &selected) && selected ? RowSearch::View : RowSearch::WholeTable;
    for (TableId table : kAllTables) {
        p.Table(table).DisableControls();
    }
    for (const TransferJob& job : jobs_) {
        DecodeReply(p, job.command, job.replyData, search, job.receivedAt);
        // rowsDone counts only the replies to a table's get command.
        if (const PanelTable* table = PanelTableForCommand(job.command);
            table && job.command == table->getCommand) {
            ++rowsDone;
        }
    }
    for (TableId table : kAllTables) {
        p.Table(table).EnableControls();
    }
}

// The engine uses its own real timer here, not manual ticks.
TransferOutcome RunTransferToEnd(Session& session, PanelPort& port, TransferDisplay* display) {
    TransferEngine engine(session, port, display);
    QEventLoop loop;
    QObject::connect(&engine, &TransferEngine::Finished, &loop, &QEventLoop::quit);
    engine.FormCreate();
    // A run that ended inside FormCreate has already emitted Finished before exec, so that quit
    // would be lost and the loop would never end.
    if (!engine.Closed()) {
        loop.exec();
    }
    return engine.Outcome();
}
