#include "tfstrefy.h"

#include "gridcolumns.h"
#include "tfstrefyedit.h"
#include "transferengine.h"

namespace {

struct ColumnLook {
    const char* hint;
    int width;
    ColumnKind kind;
    bool leftAligned;
};

// Grid columns 0 to 4, in the order of GridColumnTitles.
constexpr ColumnLook kColumns[] = {
    {"numer strefy", 37, ColumnKind::ReadOnly, false},
    {"nazwa strefy", 81, ColumnKind::Text, false},
    {"typ strefy", 45, ColumnKind::PickList, true},
    {"strefa zdefiniowana", 33, ColumnKind::ReadOnly, true},
    {"blokada strefy", 33, ColumnKind::CheckBox, true},
};

} // namespace

TFStrefy::TFStrefy(Session& session, QWidget* parent)
    : TableWindow(session, TableId::Strefy, parent) {
    setWindowTitle(QStringLiteral("Strefy"));
    Design d;
    const auto& titles = GridColumnTitles(TableId::Strefy);
    for (size_t c = 0; c < titles.size(); ++c) {
        GridColumn column;
        column.field = titles[c].field;
        column.title = titles[c].title;
        column.hint = QString::fromUtf8(kColumns[c].hint);
        column.designWidth = kColumns[c].width;
        column.kind = kColumns[c].kind;
        if (kColumns[c].leftAligned) {
            column.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        d.columns.push_back(column);
    }
    d.filterCaptions = {QStringLiteral("Możliwe"), QStringLiteral("Zdefiniowane"),
                        QStringLiteral("Zablokowane")};
    d.filterOffsets = {39, 100, 186};
    d.filterMinimumWidth = 275;
    d.getAll = {TransferModes::GetAllZones, QStringLiteral("Pobierz wszystkie strefy")};
    d.sendAll = {TransferModes::SendAllZones, QStringLiteral("Wyślij wszystkie strefy")};
    d.getSelected = {TransferModes::GetSelectedZones, QStringLiteral("Pobierz zaznaczone strefy")};
    d.sendSelected = {TransferModes::SendSelectedZones, QStringLiteral("Wyślij zaznaczone strefy")};
    d.selectionsKept = {TableId::Tabela, TableId::Strefy};
    d.updateAfterPost = UpdateAfterPost::Always;
    d.gridHint = QStringLiteral("numer strefy");
    Build(std::move(d));
}

TableWindow::ValueColour TFStrefy::ValueRule(int column, int row) const {
    switch (column) {
    case 3:
        if (const auto v = Value(row, Strefy::zdef_str)) {
            return *v != 0 ? ValueColour::On : ValueColour::Off;
        }
        break;
    case 4:
        if (const auto v = Value(row, Strefy::blok_str); v && *v != 0) {
            return ValueColour::Off;
        }
        break;
    }
    return ValueColour::Keep;
}

void TFStrefy::OpenBulkEdit() {
    TFStrefyEdit dialog(*this);
    dialog.exec();
}
