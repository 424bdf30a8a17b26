#pragma once

#include "portlist.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class PortSystem;

// One port's part in a search for the panel.
struct ProbeResult {
    QString option;        // the port, as the "Port" option names it
    bool asked = false;    // it was opened and asked; else `reason` says why not
    bool answered = false; // the panel answered both questions
    QDateTime panelClock;  // answered: the panel's date and time
    QString reason;        // not answered: why, in Polish
};

// Finds the port the panel hangs on: asks each free port of a list for the panel's time,
// then its date (two read commands that change nothing), at the line's settings (9600
// baud, 8N1), waiting kWaitMs for each reply. All ports are asked at once, so the search
// takes one wait however many ports there are. A port that is busy or refused is not
// opened, and its result says why; a missing one is left out, unless it was given by hand.
class PortProbe : public QObject {
    Q_OBJECT

  public:
    static constexpr int kWaitMs = 1000;

    explicit PortProbe(const PortSystem& system, QObject* parent = nullptr);
    ~PortProbe() override;

    // Starts a search; Finished comes when every port has its result (at once when no
    // port is to be asked). A search still running is abandoned, its ports closed.
    void Start(const QList<PortEntry>& ports);
    bool Running() const { return pending_ > 0; }
    // In the order of the list; complete once Finished was emitted.
    const QList<ProbeResult>& Results() const { return results_; }

  signals:
    void Finished();

  private:
    class Asking;
    void Done(int generation, int index, const ProbeResult& result);

    const PortSystem& system_;
    QList<ProbeResult> results_;
    std::vector<std::unique_ptr<Asking>> asking_;
    int pending_ = 0;
    int generation_ = 0;
};

// Runs a search to its end in a local event loop (for the command-line tool).
QList<ProbeResult> ProbePorts(const PortSystem& system, const QList<PortEntry>& ports);

// The first port that answered, or -1.
qsizetype AnsweringPort(const QList<ProbeResult>& results);

// One result in Polish: "odpowiada centrala (data i czas centrali 13.12.2026 14:02:11)",
// "brak odpowiedzi w ciągu 1 s", "nie sprawdzono: zajęty: brltty (PID 812)".
QString ProbeResultText(const ProbeResult& result);
