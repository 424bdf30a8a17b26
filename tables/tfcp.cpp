#include "tfcp.h"

#include "tabledescription.h"

TFCP::TFCP(Session& session, QWidget* parent) : TableWindow(session, TableId::CP, parent) {
    setWindowTitle(Describe(TableId::CP).caption);
    // Neither title has a hint; both columns keep the grid's default width.
    Design d = DescribedDesign();
    for (GridColumn& column : d.columns) {
        column.kind = column.field == CP::w_systemie ? ColumnKind::CheckBox : ColumnKind::ReadOnly;
    }
    d.filterOffsets = {39, 104};
    d.filterMinimumWidth = 188;
    d.getAll.hint = QStringLiteral("Pobierz wszystkie CP");
    d.sendAll.hint = QStringLiteral("Wyślij wszystkie CP");
    d.getSelected.hint = QStringLiteral("Pobierz zaznaczone CP");
    d.sendSelected.hint = QStringLiteral("Wyślij zaznaczone CP");
    d.selectionsKept = {TableId::CP};
    d.filterTypedCharacters = false;
    d.popupMenu = false;
    d.minimumHeight = 0;
    d.updateAfterPost = UpdateAfterPost::WhenPosted;
    Build(std::move(d));
}

TableWindow::ValueColour TFCP::ValueRule(int column, int row) const {
    if (column == 1) {
        if (const auto v = Value(row, CP::w_systemie)) {
            return *v != 0 ? ValueColour::On : ValueColour::Off;
        }
    }
    return ValueColour::Keep;
}
