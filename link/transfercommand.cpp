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
    session.TransferMode = 0;
    PropagateZoneInfo(project);
    if (read && mode != TransferModes::GetClock) {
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
