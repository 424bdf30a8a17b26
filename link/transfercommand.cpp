#include "transfercommand.h"

#include "model.h"
#include "propagation.h"
#include "session.h"
#include "transferengine.h"

namespace {

// Windows in the order their selections are saved and restored.
constexpr TableId kSelectionOrder[] = {TableId::Tabela, TableId::Strefy, TableId::MUW, TableId::CP};

} // namespace

bool RunTransferCommand(Session& session, int mode, SelectionKeeping keeping) {
    const bool read = IsReadMode(mode);
    if (read) {
        session.QuestionKind = session.options.PytajPo == 1 ? 1 : 0;
    } else {
        session.QuestionKind = session.options.PytajWy == 1 ? 2 : 0;
    }
    // Kind 0 answers yes without asking.
    if (session.QuestionKind != 0 && session.ui && !session.ui->ConfirmTransfer()) {
        return false;
    }
    Project& project = session.project;
    if (keeping == SelectionKeeping::AllFourWindows) {
        for (TableId table : kSelectionOrder) {
            project.View(table).SaveSelection();
        }
    }
    session.TransferMode = mode;
    RefreshAfterTransfer(session);
    session.TransferMode = 0;
    PropagateZoneInfo(project);
    if (read && mode != TransferModes::GetClock) {
        project.ProjectChanged = true;
    }
    if (keeping == SelectionKeeping::AllFourWindows) {
        for (TableId table : kSelectionOrder) {
            project.View(table).RestoreSelection();
        }
    }
    return true;
}
