#include "tfcp.h"

#include "paneltable.h"
#include "tabledescription.h"

TFCP::TFCP(Session& session, QWidget* parent) : TableWindow(session, TableId::CP, parent) {
    const TableDescription& table = Describe(TableId::CP);
    const PanelTable& panel = PanelTableOf(TableId::CP);
    setWindowTitle(table.caption);
    Design d;
    // Neither title has a hint; both columns keep the grid's default width.
    for (const ColumnDescription& described : table.columns) {
        GridColumn column;
        column.field = described.field;
        column.title = described.title;
        column.hint = described.hint;
        column.designWidth = described.width;
        column.kind =
            described.field == CP::w_systemie ? ColumnKind::CheckBox : ColumnKind::ReadOnly;
        d.columns.push_back(column);
    }
    for (const FilterDescription& filter : table.filters) {
        d.filterCaptions << filter.caption;
    }
    d.filterOffsets = {39, 104};
    d.filterMinimumWidth = 188;
    d.getAll = {panel.getAllMode, QStringLiteral("Pobierz wszystkie CP")};
    d.sendAll = {panel.sendAllMode, QStringLiteral("Wyślij wszystkie CP")};
    d.getSelected = {panel.getSelectedMode, QStringLiteral("Pobierz zaznaczone CP")};
    d.sendSelected = {panel.sendSelectedMode, QStringLiteral("Wyślij zaznaczone CP")};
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
