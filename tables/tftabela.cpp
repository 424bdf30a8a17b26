/*
 * Builds the addresses window the same way as the zones window, with its own filter offsets and
 * hints, a white grid and no refresh after posting. The bulk edit opens the addresses dialog
 * modally.
 */
#include "tftabela.h"

#include "tabledescription.h"
#include "tfadresyedit.h"

TFTabela::TFTabela(Session& session, QWidget* parent)
    : TableWindow(session, TableId::Tabela, parent) {
    setWindowTitle(Describe(TableId::Tabela).caption);
    Design d = DescribedDesign();
    d.filterOffsets = {39, 104, 186};
    d.filterMinimumWidth = 275;
    d.getAll.hint = QStringLiteral("Pobierz wszystkie adresy");
    d.sendAll.hint = QStringLiteral("Wyślij wszystkie adresy");
    d.getSelected.hint = QStringLiteral("Pobierz zaznaczone adresy");
    d.sendSelected.hint = QStringLiteral("Wyślij zaznaczone adresy");
    d.selectionsKept = {TableId::Tabela, TableId::Strefy};
    d.whiteGrid = true;
    // The after-post hook's propagation updates the grid's enabled state itself.
    d.updateAfterPost = UpdateAfterPost::Never;
    // The design is moved into Build, so no field of d may be set after this line.
    Build(std::move(d));
}

void TFTabela::OpenBulkEdit() {
    TFAdresyEdit dialog(*this);
    dialog.exec();
}
