#include "tfstrefy.h"

#include "tabledescription.h"
#include "tfstrefyedit.h"

TFStrefy::TFStrefy(Session& session, QWidget* parent)
    : TableWindow(session, TableId::Strefy, parent) {
    setWindowTitle(Describe(TableId::Strefy).caption);
    Design d = DescribedDesign();
    // "Nr strefy", "Nazwa strefy", "Typ strefy", "Zdef str", "Blok str"; the last three
    // are left-aligned.
    const ColumnKind kinds[] = {ColumnKind::ReadOnly, ColumnKind::Text, ColumnKind::PickList,
                                ColumnKind::ReadOnly, ColumnKind::CheckBox};
    for (size_t c = 0; c < d.columns.size() && c < std::size(kinds); ++c) {
        d.columns[c].kind = kinds[c];
        if (c >= 2) {
            d.columns[c].alignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
    }
    d.filterOffsets = {39, 100, 186};
    d.filterMinimumWidth = 275;
    d.getAll.hint = QStringLiteral("Pobierz wszystkie strefy");
    d.sendAll.hint = QStringLiteral("Wyślij wszystkie strefy");
    d.getSelected.hint = QStringLiteral("Pobierz zaznaczone strefy");
    d.sendSelected.hint = QStringLiteral("Wyślij zaznaczone strefy");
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
