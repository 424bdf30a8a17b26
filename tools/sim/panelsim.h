#pragma once

#include "session.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The panel's side of the protocol, without a line: it holds a configuration, answers
// request frames the way the panel does, and keeps a clock. The serial plumbing and the
// faults that a test wants to see live elsewhere.

struct PanelRequest {
    quint8 command = 0;
    QByteArray data; // 2 x RequestLength(command) upper-case hex digits
};

// A complete request frame from ":" to ";", checked as the panel checks it: header "05",
// a known command, exactly its request length, upper-case hex digits and the right
// checksum. Anything else is nothing: the panel stays silent.
std::optional<PanelRequest> ParseRequestFrame(QByteArrayView frame);

class PanelSimulator {
  public:
    // Milliseconds of a steady clock; the panel's time runs on by it.
    using SteadyClock = std::function<qint64()>;

    explicit PanelSimulator(SteadyClock steadyClock = {});

    // Starts from a project file; on failure the panel holds a new project and the
    // reason is returned.
    std::optional<QString> LoadProjectFile(const QString& path);

    // The reply frame to a request frame, or empty when the panel does not answer.
    QByteArray Answer(QByteArrayView requestFrame);

    // Whether a set command changed the stored configuration since the last call.
    bool TakeChanged();

    // The panel's clock: the computer's until a SetTime or SetDate, then running on from
    // what was set.
    QDateTime PanelDateTime() const;

    Project& project() { return session_.project; }
    const Project& project() const { return session_.project; }

  private:
    QByteArray Store(const PanelRequest& request);
    QByteArray Read(const PanelRequest& request);
    void SetPanelDateTime(const QDateTime& value);

    Session session_;
    SteadyClock steadyClock_;
    std::optional<QDateTime> clockBase_; // naive date and time, kept as UTC
    qint64 clockBaseSteady_ = 0;
    bool changed_ = false;
};

// How replies are spoiled on purpose, to test the program's retries and error messages.
enum class FaultKind { None, Silent, BadCrc, WrongEcho, Noise, HangUp };

std::optional<FaultKind> FaultKindFromName(QStringView name);

struct FaultAction {
    enum Kind { Send, Nothing, HangUp } kind = Send;
    QByteArray bytes; // what goes on the line, for Send
};

class FaultPolicy {
  public:
    // count 0 spoils every reply from the first spoiled one on; after: good replies
    // before the first spoiled one.
    explicit FaultPolicy(FaultKind kind = FaultKind::None, int count = 0, int after = 0);

    // What to do with the next reply the panel would give (a complete, right frame).
    FaultAction Apply(const QByteArray& goodReply);

  private:
    FaultKind kind_;
    int count_;
    int after_;
    int replies_ = 0;
};

// The bytes a spoiled reply puts on the line.
QByteArray WithBadChecksum(const QByteArray& reply);
QByteArray WithWrongEcho(const QByteArray& reply);
QByteArray WithNoise(const QByteArray& reply);

// Milliseconds that a request and its reply take on the line at 9600 baud 8N1.
int LineTimeMs(int requestBytes, int replyBytes);
