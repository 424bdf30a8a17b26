#include "transfercommand.h"

#include "history.h"
#include "model.h"
#include "propagation.h"
#include "sendscope.h"
#include "session.h"
#include "transferengine.h"

bool RunTransferCommand(Session& session, int mode, SelectionKeeping keeping) {
    return RunTransferCommand(session, mode,
                              keeping == SelectionKeeping::AllFourWindows
                                  ? std::span<const TableId>(kAllTables)
                                  : std::span<const TableId>(),
                              {});
}

bool RunTransferCommand(Session& session, int mode, std::span<const TableId> keptSelections,
                        const std::function<void()>& beforeTransfer) {
    const bool read = IsReadMode(mode);
    if (read) {
        session.QuestionKind = session.options.PytajPo == 1 ? 1 : 0;
    } else {
        session.QuestionKind = session.options.PytajWy == 1 ? 2 : 0;
    }
    // The question itself answers yes without asking for kind 0.
    if (session.ui && !session.ui->ConfirmTransfer()) {
        return false;
    }
    if (AsksAboutFindings(mode) && !ConfirmSendWithFindings(session, SendScopeOf(mode), {mode})) {
        return false;
    }
    Project& project = session.project;
    // What a read brings is one step; a full read starts the history afresh (below).
    std::optional<UndoStep> step;
    if (read) {
        step.emplace(project, QStringLiteral("odczyt z centrali"));
    }
    for (TableId table : keptSelections) {
        project.View(table).SaveSelection();
    }
    if (beforeTransfer) {
        beforeTransfer();
    }
    session.TransferMode = mode;
    RefreshAfterTransfer(session);
    // A send that stopped short (a failure, or "Anuluj") can go on from the item it
    // stopped at, as often as the user asks: the same job list from there on.
    while (!session.TransferDone && CanSendRest(mode) && session.ui &&
           session.LastReach.confirmed > 0 &&
           session.LastReach.confirmed < session.LastReach.jobs &&
           session.ui->OfferSendRest(session.LastReach.confirmed + 1, session.LastReach.jobs,
                                     session.LastReach.stoppedAt)) {
        session.TransferFirstJob = session.LastReach.confirmed;
        RefreshAfterTransfer(session);
    }
    session.TransferFirstJob = 0;
    session.TransferMode = 0;
    PropagateZoneInfo(project);
    // Only data that came in changes the project: a failed or interrupted read leaves it
    // as it was, and saying "changed" then would ask to save, and copy, nothing new.
    if (read && mode != TransferModes::GetClock && session.TransferDone) {
        project.ProjectChanged = true;
    }
    for (TableId table : keptSelections) {
        project.View(table).RestoreSelection();
    }
    step.reset();
    // Only a full read that came through replaces the project; after a failed one the
    // user's steps still apply to what is there.
    if (mode == TransferModes::GetAll && session.TransferDone) {
        project.history.Clear();
    }
    return true;
}
