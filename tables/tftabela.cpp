#include "tftabela.h"

#include "tabledescription.h"
#include "tfadresyedit.h"

TFTabela::TFTabela(Session& session, QWidget* parent)
    : TableWindow(session, TableId::Tabela, parent) {
    setWindowTitle(Describe(TableId::Tabela).caption);
    Design d = DescribedDesign();
    // "Nr strefy", the four copies of the zone's data, "Nr adresu", "Nazwa adresu",
    // "Typ adresu", "W systemie", "Blok adr".
    const ColumnKind kinds[] = {ColumnKind::PickList, ColumnKind::ReadOnly, ColumnKind::ReadOnly,
                                ColumnKind::ReadOnly, ColumnKind::ReadOnly, ColumnKind::ReadOnly,
                                ColumnKind::Text,     ColumnKind::PickList, ColumnKind::PickList,
                                ColumnKind::CheckBox};
    for (size_t c = 0; c < d.columns.size() && c < std::size(kinds); ++c) {
        d.columns[c].kind = kinds[c];
    }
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
    Build(std::move(d));
}

bool TFTabela::IsGreyed(int column, int) const {
    return column >= 1 && column <= 4; // the zone's data, copied by the propagation
}

TableWindow::ValueColour TFTabela::ValueRule(int column, int row) const {
    switch (column) {
    case 8:
        if (const auto v = Value(row, Tabela::w_systemie)) {
            return *v != 0 ? ValueColour::On : ValueColour::Off;
        }
        break;
    case 9:
        if (const auto v = Value(row, Tabela::blok_adr); v && *v != 0) {
            return ValueColour::Off;
        }
        break;
    }
    return ValueColour::Keep;
}

void TFTabela::OpenBulkEdit() {
    TFAdresyEdit dialog(*this);
    dialog.exec();
}
