#pragma once

#include "liveplancheck.h"
#include "model.h"
#include "options.h"

#include <QString>

#include <array>
#include <vector>

// The program-wide state around the one project: what the main window owns besides the
// project and what the transfers and the error dialog read and set.

// Messages of the error dialog, by ErrorKind (1 to 4); empty for any other kind.
QString ErrorMessage(int errorKind);

// What the core needs of the windows around it: the modal dialogs and the transfer window.
class SessionUi {
  public:
    virtual ~SessionUi();
    // Shows the error dialog for the session's ErrorKind and returns when it was closed.
    virtual void ShowErrorDialog() = 0;
    // Asks the question of the session's QuestionKind; kind 0 answers yes without asking.
    virtual bool ConfirmTransfer() = 0;
    // Runs the transfer of the session's TransferMode to its end (the modal transfer window).
    virtual void RunTransfer() = 0;
    // Before a send, after the question above: the findings of the plan's check that
    // concern what the send carries (none empty), and the transfer modes it will run.
    // True: the send goes on. Without a window of its own it goes on.
    virtual bool ConfirmSendWithFindings(const PlanCheck& findings, const std::vector<int>& modes);
    // After a send that stopped at item `from` (1-based) of `items`, the job being
    // `caption`: whether to send the rest, from that item on ("Wyślij pozostałe").
    // Nothing is offered where no one can answer.
    virtual bool OfferSendRest(int from, int items, const QString& caption);
};

// How far the last transfer run got.
struct TransferReach {
    // Jobs confirmed from the start of the job list (for a run that began at a later
    // job, those before it count as confirmed by the run before), and the list's length.
    int confirmed = 0;
    int jobs = 0;
    QString stoppedAt; // the caption of the job the run stopped at; empty after a full run
};

// A slot for every row of the four tables; each table window's section starts at its
// table's selectionStart (Describe).
constexpr int kSelectionListSize = Tabela::kRows + Strefy::kRows + MUW::kRows + CP::kRows;

class Session {
  public:
    Project project;
    // The project's check as it stands, recomputed when asked for after a change.
    LivePlanCheck planCheck{project};
    int TransferMode = 0;
    int ErrorKind = 0;
    // What the error dialog shows below its message: the file or port, the system's
    // reason, what became of the data. Set with ErrorKind by ReportError.
    QString ErrorDetail;
    int QuestionKind = 0;
    // The last transfer run ended with every job confirmed (an interrupted or failed run,
    // or none at all, leaves it false).
    bool TransferDone = false;
    // The job a send begins at (0: the first), set with TransferMode by a command that
    // sends the rest of a run that stopped short, and reset to 0 with it.
    int TransferFirstJob = 0;
    TransferReach LastReach;
    std::array<qint32, kSelectionListSize> SelectionList{};
    Options options;
    // The screen shows more than 8 bits per pixel; the table windows pick their palette by it.
    bool ColourDisplay = true;
    SessionUi* ui = nullptr;

    // Sets ErrorKind and ErrorDetail and shows the error dialog, if there is a user
    // interface. ErrorDetail is cleared again once the dialog has closed.
    void ReportError(int errorKind, const QString& detail = {});
};
