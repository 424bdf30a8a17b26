/*
 * Builds the MUW window from the described design with its own button hints and filter offsets,
 * leaving the popup menu and typed-character filtering as described, and supplies TFMUWEdit as its
 * bulk edit.
 */
#include "tfmuw.h"

#include "tabledescription.h"
#include "tfmuwedit.h"

TFMUW::TFMUW(Session& session, QWidget* parent) : TableWindow(session, TableId::MUW, parent) {
    setWindowTitle(Describe(TableId::MUW).caption);
    Design d = DescribedDesign();
    d.filterOffsets = {39, 104};
    d.filterMinimumWidth = 188;
    d.getAll.hint = QStringLiteral("Pobierz wszystkie MUW");
    d.sendAll.hint = QStringLiteral("Wyślij wszystkie MUW");
    d.getSelected.hint = QStringLiteral("Pobierz zaznaczone MUW");
    d.sendSelected.hint = QStringLiteral("Wyślij zaznaczone MUW");
    d.selectionsKept = {TableId::MUW};
    d.updateAfterPost = UpdateAfterPost::WhenPosted;
    Build(std::move(d));
}

// exec blocks until the dialog closes, so the bulk edit ends before this returns.
void TFMUW::OpenBulkEdit() {
    TFMUWEdit dialog(*this);
    dialog.exec();
}
