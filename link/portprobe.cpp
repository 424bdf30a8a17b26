/*
 * Finds which serial ports a panel answers on, asking all free ports at once. PortProbe::Start
 * makes one Asking object per free port, and each one opens its link and asks for the time, then
 * the date. Each reply frame is checked for echo, checksum, matching command and valid value. Each
 * asker reports its ProbeResult through a queued call to Done, which stores it at the port's
 * index; a generation counter drops results from an earlier Start. ProbePorts runs a whole probe
 * synchronously in a local event loop.
 */
#include "portprobe.h"

#include "codec.h"
#include "frame.h"
#include "model.h"
#include "seriallink.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>

// One port being asked: the time, then the date, each answered within kWaitMs by a frame
// whose checksum is right and which answers that very command with values that exist.
class PortProbe::Asking : public QObject {
  public:
    Asking(const PortSystem& system, const QString& option, std::function<void(ProbeResult)> done)
        : link_(system), done_(std::move(done)) {
        result_.option = option;
        timer_.setSingleShot(true);
        timer_.setInterval(kWaitMs);
        connect(&timer_, &QTimer::timeout, this, &Asking::TimedOut);
        connect(&link_, &PanelPort::DataAvailable, this, &Asking::Read);
    }

    // When the open fails, Finish runs at once, before any question is sent.
    void Begin() {
        link_.OpenConnection(result_.option);
        if (!link_.Connected()) {
            Finish(QStringLiteral("nie otwiera się: ") + link_.FailureReason());
            return;
        }
        result_.asked = true;
        Ask(PanelCommand::GetTime);
    }

  private:
    // Each question clears the buffer and the last problem and restarts the timer, so the date
    // gets its own full wait.
    void Ask(quint8 command) {
        command_ = command;
        rxBuffer_.clear();
        problem_.clear();
        link_.WriteComm(BuildRequestFrame(command, {}));
        timer_.start();
    }

    void Read() {
        char byte = 0;
        // Bytes are fed one at a time; AssembleReplyByte returns true once a frame is complete.
        // The loop stops after Finish, because the link is closed by then.
        while (!finished_ && link_.ReadComm(&byte, 1) == 1) {
            if (!AssembleReplyByte(rxBuffer_, byte)) {
                continue;
            }
            const QByteArray frame = std::exchange(rxBuffer_, QByteArray());
            const ParsedReply reply = ParseReplyFrame(frame);
            // The echo check comes first, because the request's own frame coming back would
            // otherwise fail as a mismatch.
            if (frame == BuildRequestFrame(command_, {})) {
                problem_ =
                    QStringLiteral("wróciło echo pytania (zwarte linie nadawania i odbioru?)");
            } else if (!reply.crcOk) {
                problem_ = QStringLiteral("przyszła odpowiedź z błędną sumą kontrolną");
            } else if (!ReplyMatches(command_, {}, reply.replyCommand, reply.replyData) ||
                       !ReplyValueValid(command_, reply.replyData)) {
                problem_ = QStringLiteral("przyszła odpowiedź, która nie pasuje do pytania");
            } else {
                Answered(reply.replyData);
            }
        }
        // Leftover bytes that do not start a ':' frame suggest another device or another line
        // speed. This is recorded only when no other problem was seen.
        if (!finished_ && problem_.isEmpty() && !rxBuffer_.isEmpty() &&
            !rxBuffer_.startsWith(':')) {
            problem_ = QStringLiteral("przyszły bajty, które nie są ramką centrali (inne "
                                      "urządzenie albo inna prędkość łącza?)");
        }
    }

    void Answered(const QByteArray& data) {
        // The time decodes into scratch_ first, then the date; the panel clock is read only after
        // both are in.
        if (command_ == PanelCommand::GetTime) {
            DecodeTime(scratch_, data);
            Ask(PanelCommand::GetDate);
            return;
        }
        DecodeDate(scratch_, data);
        result_.answered = true;
        result_.panelClock = scratch_.globals.panelClock.Now();
        Finish({});
    }

    // The timeout reports the most specific cause first: the port vanished, then the last bad
    // frame, then plain silence.
    void TimedOut() {
        if (!link_.Connected()) {
            Finish(QStringLiteral("port zniknął w trakcie sprawdzania"));
        } else if (!problem_.isEmpty()) {
            Finish(problem_);
        } else {
            Finish(QStringLiteral("brak odpowiedzi w ciągu %1 s").arg(kWaitMs / 1000.0));
        }
    }

    void Finish(const QString& reason) {
        // finished_ is set first so that a Read still running stops handling bytes.
        finished_ = true;
        timer_.stop();
        link_.CloseConnection();
        result_.reason = reason;
        done_(result_);
    }

    SerialLink link_;
    std::function<void(ProbeResult)> done_;
    ProbeResult result_;
    QTimer timer_;
    Project scratch_; // what the replies decode into
    quint8 command_ = 0;
    QByteArray rxBuffer_;
    QString problem_; // the last frame that was no answer
    bool finished_ = false;
};

PortProbe::PortProbe(const PortSystem& system, QObject* parent)
    : QObject(parent), system_(system) {}

PortProbe::~PortProbe() = default;

void PortProbe::Start(const QList<PortEntry>& ports) {
    // The new generation makes queued Done calls from an earlier search be ignored. Clearing
    // asking_ destroys the earlier askers.
    ++generation_;
    asking_.clear();
    results_.clear();
    pending_ = 0;
    QList<int> toAsk;
    for (const PortEntry& port : ports) {
        // Missing listed ports are left out of the results; a missing port of kind Other stays,
        // because it was typed by hand. Ports that are not Free get a "not checked" reason, and
        // only Free ones are asked. Results keep the list order.
        if (port.state == PortState::Missing && port.kind != PortKind::Other) {
            continue;
        }
        ProbeResult result;
        result.option = port.option;
        if (port.state != PortState::Free) {
            result.reason = QStringLiteral("nie sprawdzono: ") + PortStateText(port);
        } else {
            toAsk << int(results_.size());
        }
        results_ << result;
    }
    pending_ = int(toAsk.size());
    // Nothing to ask means Finished is emitted synchronously, inside Start.
    if (pending_ == 0) {
        emit Finished();
        return;
    }
    const int generation = generation_;
    for (int index : toAsk) {
        asking_.push_back(std::make_unique<Asking>(
            system_, results_[index].option, [this, index, generation](ProbeResult result) {
                // Told after this call returns: the asking object is still on the stack.
                QMetaObject::invokeMethod(
                    this, [this, index, generation, result] { Done(generation, index, result); },
                    Qt::QueuedConnection);
            }));
    }
    // Opened only once all are made: a port that fails at once must not finish the search
    // before the others have started.
    for (const auto& asking : asking_) {
        asking->Begin();
    }
}

void PortProbe::Done(int generation, int index, const ProbeResult& result) {
    // Results from an older search, an index beyond the list, or a search already finished are
    // ignored.
    if (generation != generation_ || index >= results_.size() || pending_ == 0) {
        return;
    }
    results_[index] = result;
    if (--pending_ == 0) {
        // The askers are destroyed only here, in a queued call, after each one's Finish has
        // returned.
        asking_.clear();
        emit Finished();
    }
}

QList<ProbeResult> ProbePorts(const PortSystem& system, const QList<PortEntry>& ports) {
    PortProbe probe(system);
    QEventLoop loop;
    QObject::connect(&probe, &PortProbe::Finished, &loop, &QEventLoop::quit);
    probe.Start(ports);
    // When nothing needs asking, Start emits Finished before exec could run, and a quit called
    // then does not end a later exec. The loop is therefore entered only while Running() reports
    // the probe still going.
    if (probe.Running()) {
        loop.exec();
    }
    return probe.Results();
}

// Returns the index of the first answering port, or -1 when none answered.
qsizetype AnsweringPort(const QList<ProbeResult>& results) {
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (results[i].answered) {
            return i;
        }
    }
    return -1;
}

QString ProbeResultText(const ProbeResult& result) {
    if (result.answered) {
        // The panel's clock as decoded from its time and date replies.
        return QStringLiteral("odpowiada centrala (data i czas centrali %1)")
            .arg(result.panelClock.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    }
    return result.reason;
}
