#include "tftabela.h"

#include "gridcolumns.h"
#include "tfadresyedit.h"
#include "transferengine.h"

namespace {

struct ColumnLook {
    const char* hint;
    int width;
    ColumnKind kind;
};

// Grid columns 0 to 9, in the order of GridColumnTitles.
constexpr ColumnLook kColumns[] = {
    {"numer strefy", 45, ColumnKind::PickList},   {"nazwa strefy", 90, ColumnKind::ReadOnly},
    {"typ strefy", 47, ColumnKind::ReadOnly},     {"strefa zdefiniowana", 40, ColumnKind::ReadOnly},
    {"blokada strefy", 39, ColumnKind::ReadOnly}, {"numer adresu", 43, ColumnKind::ReadOnly},
    {"nazwa adresu", 87, ColumnKind::Text},       {"typ adresu", 108, ColumnKind::PickList},
    {"w systemie", 43, ColumnKind::PickList},     {"blokada adresu", 43, ColumnKind::CheckBox},
};

} // namespace

TFTabela::TFTabela(Session& session, QWidget* parent)
    : TableWindow(session, TableId::Tabela, parent) {
    setWindowTitle(QStringLiteral("Adresy"));
    Design d;
    const auto& titles = GridColumnTitles(TableId::Tabela);
    for (size_t c = 0; c < titles.size(); ++c) {
        GridColumn column;
        column.field = titles[c].field;
        column.title = titles[c].title;
        column.hint = QString::fromUtf8(kColumns[c].hint);
        column.designWidth = kColumns[c].width;
        column.kind = kColumns[c].kind;
        d.columns.push_back(column);
    }
    d.filterCaptions = {QStringLiteral("Możliwe"), QStringLiteral("W systemie"),
                        QStringLiteral("Zablokowane")};
    d.filterOffsets = {39, 104, 186};
    d.filterMinimumWidth = 275;
    d.getAll = {TransferModes::GetAllAddresses, QStringLiteral("Pobierz wszystkie adresy")};
    d.sendAll = {TransferModes::SendAllAddresses, QStringLiteral("Wyślij wszystkie adresy")};
    d.getSelected = {TransferModes::GetSelectedAddresses,
                     QStringLiteral("Pobierz zaznaczone adresy")};
    d.sendSelected = {TransferModes::SendSelectedAddresses,
                      QStringLiteral("Wyślij zaznaczone adresy")};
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
