#include "tfcp.h"

#include "gridcolumns.h"
#include "transferengine.h"

TFCP::TFCP(Session& session, QWidget* parent) : TableWindow(session, TableId::CP, parent) {
    setWindowTitle(QStringLiteral("Centrale podrzędne"));
    Design d;
    // Neither title has a hint; both columns keep the grid's default width.
    const auto& titles = GridColumnTitles(TableId::CP);
    for (const ColumnTitle& title : titles) {
        GridColumn column;
        column.field = title.field;
        column.title = title.title;
        column.kind = title.field == CP::w_systemie ? ColumnKind::CheckBox : ColumnKind::ReadOnly;
        d.columns.push_back(column);
    }
    d.filterCaptions = {QStringLiteral("Możliwe"), QStringLiteral("W systemie")};
    d.filterOffsets = {39, 104};
    d.filterMinimumWidth = 188;
    d.getAll = {TransferModes::GetAllSubPanels, QStringLiteral("Pobierz wszystkie CP")};
    d.sendAll = {TransferModes::SendAllSubPanels, QStringLiteral("Wyślij wszystkie CP")};
    d.getSelected = {TransferModes::GetSelectedSubPanels, QStringLiteral("Pobierz zaznaczone CP")};
    d.sendSelected = {TransferModes::SendSelectedSubPanels, QStringLiteral("Wyślij zaznaczone CP")};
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
