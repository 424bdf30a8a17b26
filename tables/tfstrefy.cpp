/*
 * Builds the zones window: it starts from the table's described design, then sets the filter
 * layout, the button hints, the kept selections and the refresh after posting, and builds it once.
 * The bulk edit opens the zones dialog modally.
 */
#include "tfstrefy.h"

#include "tabledescription.h"
#include "tfstrefyedit.h"

TFStrefy::TFStrefy(Session& session, QWidget* parent)
    : TableWindow(session, TableId::Strefy, parent) {
    setWindowTitle(Describe(TableId::Strefy).caption);
    Design d = DescribedDesign();
    d.filterOffsets = {39, 100, 186};
    d.filterMinimumWidth = 275;
    d.getAll.hint = QStringLiteral("Pobierz wszystkie strefy");
    d.sendAll.hint = QStringLiteral("Wyślij wszystkie strefy");
    d.getSelected.hint = QStringLiteral("Pobierz zaznaczone strefy");
    d.sendSelected.hint = QStringLiteral("Wyślij zaznaczone strefy");
    d.selectionsKept = {TableId::Tabela, TableId::Strefy};
    d.updateAfterPost = UpdateAfterPost::Always;
    d.gridHint = QStringLiteral("numer strefy");
    // The design is moved into Build, so every change to d must come before this line.
    Build(std::move(d));
}

void TFStrefy::OpenBulkEdit() {
    // exec() blocks until the user closes the dialog.
    TFStrefyEdit dialog(*this);
    dialog.exec();
}
