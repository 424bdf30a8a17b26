/*
 * Builds the CP window from the core's description of its table, adding button hints, filter radio
 * offsets and a narrower control bar, and turning off typed-character filtering, the popup menu
 * and the minimum height.
 */
#include "tfcp.h"

#include "tabledescription.h"

TFCP::TFCP(Session& session, QWidget* parent) : TableWindow(session, TableId::CP, parent) {
    setWindowTitle(Describe(TableId::CP).caption);
    // Neither title has a hint; both columns keep the grid's default width.
    Design d = DescribedDesign();
    d.filterOffsets = {39, 104};
    d.filterMinimumWidth = 188;
    d.getAll.hint = QStringLiteral("Pobierz wszystkie CP");
    d.sendAll.hint = QStringLiteral("Wyślij wszystkie CP");
    d.getSelected.hint = QStringLiteral("Pobierz zaznaczone CP");
    d.sendSelected.hint = QStringLiteral("Wyślij zaznaczone CP");
    // A transfer from this window keeps only CP's own selection.
    d.selectionsKept = {TableId::CP};
    d.filterTypedCharacters = false;
    d.popupMenu = false;
    d.minimumHeight = 0;
    d.updateAfterPost = UpdateAfterPost::WhenPosted;
    Build(std::move(d));
}
