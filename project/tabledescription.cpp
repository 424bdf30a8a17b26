/*
 * Describes the four tables: each description, built once by Describe and indexed by TableId, ties
 * a schema and its rows to columns, filter choices, a slice of the session's selection list and
 * the Project and ViewState members it uses. Cell rules are plain functions that CellStateOf calls
 * with a row and the column's field, and SortIndex and FilterExpression turn a saved sort column
 * and filter choice into an index name and an expression.
 */
#include "tabledescription.h"

#include "model.h"

namespace {

// Index names are "i_" and the field's name: a key field named "nr_cp" would give "i_nr_cp".
// SortIndex builds the same form for any column.
QByteArray KeyIndexOf(const TableSchema& schema) {
    return "i_" + QByteArray(schema.fields[size_t(schema.keyField)].name);
}

// ---- cell rules

// A copy of another table's data.
CellState Greyed(const RowValues&, int) {
    return CellState::Greyed;
}

// A flag: on when set, off when cleared.
CellState OnOff(const RowValues& row, int field) {
    // A cell with no integer value gets no mark; any nonzero value counts as on, not only 1.
    if (const auto v = row.Integer(field)) {
        return *v != 0 ? CellState::On : CellState::Off;
    }
    return CellState::Normal;
}

// A blocking or stopping flag: marked only when set.
CellState OffWhenSet(const RowValues& row, int field) {
    const auto v = row.Integer(field);
    return v && *v != 0 ? CellState::Off : CellState::Normal;
}

// The switching fields of a device whose switching is fixed by its number.
CellState GreyedOnFixedOutputs(const RowValues& row, int) {
    // The field passed in is ignored: the row's device number decides, so all the switching
    // columns of a row grey out together, and a row without a number stays Normal.
    const auto number = row.Integer(MUW::nr_uw);
    return number && FixedSwitchOn(*number) ? CellState::Greyed : CellState::Normal;
}

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

const QString kAll = QStringLiteral("Możliwe");
const QString kInSystem = QStringLiteral("W systemie");
const QString kBlocked = QStringLiteral("Zablokowane");

TableDescription MakeTabela() {
    using namespace Tabela;
    // The 0 before the columns is where this table's slots begin in the selection list; the 0
    // after the filters is the choice taken when none was saved.
    return {TableId::Tabela,
            Schema().name,
            QStringLiteral("Adresy"),
            &Schema(),
            kRows,
            kFirstKey,
            KeyIndexOf(Schema()),
            0,
            // The four columns after the zone's number repeat the zone's data.
            {{nr_str, "Nr strefy", "numer strefy", 45, ColumnKind::PickList},
             {nazwa_strefy, "Nazwa strefy", "nazwa strefy", 90, ColumnKind::ReadOnly, Greyed},
             {typ_str, "Typ strefy", "typ strefy", 47, ColumnKind::ReadOnly, Greyed},
             {zdef_str, "Zdef str", "strefa zdefiniowana", 40, ColumnKind::ReadOnly, Greyed},
             {blok_str, "Blok str", "blokada strefy", 39, ColumnKind::ReadOnly, Greyed},
             {nr_adr, "Nr adresu", "numer adresu", 43},
             {nazwa_adr, "Nazwa adresu", "nazwa adresu", 87, ColumnKind::Text},
             {typ_adr, "Typ adresu", "typ adresu", 108, ColumnKind::PickList},
             {w_systemie, "W systemie", "w systemie", 43, ColumnKind::PickList, OnOff},
             {blok_adr, "Blok adr", "blokada adresu", 43, ColumnKind::CheckBox, OffWhenSet}},
            {{kAll, {}}, {kInSystem, "w_systemie <> 0"}, {kBlocked, "blok_adr = 1"}},
            0,
            &Project::Tabela,
            &ViewState::addressFilter,
            &ViewState::addressSortColumn};
}

TableDescription MakeStrefy() {
    using namespace Strefy;
    // Its slots in the selection list follow Tabela's kRows.
    return {
        TableId::Strefy,
        Schema().name,
        QStringLiteral("Strefy"),
        &Schema(),
        kRows,
        kFirstKey,
        KeyIndexOf(Schema()),
        Tabela::kRows,
        {{nr_str, "Nr strefy", "numer strefy", 37},
         {nazwa_strefy, "Nazwa strefy", "nazwa strefy", 81, ColumnKind::Text},
         {typ_str, "Typ strefy", "typ strefy", 45, ColumnKind::PickList, nullptr, kLeft},
         {zdef_str, "Zdef str", "strefa zdefiniowana", 33, ColumnKind::ReadOnly, OnOff, kLeft},
         {blok_str, "Blok str", "blokada strefy", 33, ColumnKind::CheckBox, OffWhenSet, kLeft}},
        {{kAll, {}}, {QStringLiteral("Zdefiniowane"), "zdef_str <> 0"}, {kBlocked, "blok_str = 1"}},
        // A project file that selected no option shows the blocked zones.
        2,
        &Project::Strefy,
        &ViewState::zoneFilter,
        &ViewState::zoneSortColumn};
}

// Slots start after those of Tabela and Strefy, so each table's section follows the one before
// without overlap.
TableDescription MakeMuw() {
    using namespace MUW;
    return {TableId::MUW,
            Schema().name,
            QStringLiteral("Urządzenia wykonawcze"),
            &Schema(),
            kRows,
            kFirstKey,
            KeyIndexOf(Schema()),
            Tabela::kRows + Strefy::kRows,
            {{nr_uw, "Nr UW", "numer UW", 37},
             {nazwa_uw, "Nazwa UW", "nazwa UW", 81, ColumnKind::Text},
             {w_systemie, "W systemie", "w systemie", 42, ColumnKind::CheckBox, OnOff},
             {styki, "Styki", "styki", 36, ColumnKind::TypedList, GreyedOnFixedOutputs},
             {zalaczanie, "Załączanie", "warunek załączenia", 65, ColumnKind::PickList,
              GreyedOnFixedOutputs},
             {wylaczanie, "Wyłączanie", "warunek wyłączenia", 63, ColumnKind::PickList,
              GreyedOnFixedOutputs},
             {czas_t_d, "T_D", {}, 53, ColumnKind::Delay},
             {wyl_stop, "Wył STOP 1 min", {}, 86, ColumnKind::CheckBox, OffWhenSet},
             {el_zal_1, "El z-w UW 1", {}, 69, ColumnKind::TypedList},
             {el_zal_2, "El z-w UW 2", {}, 71, ColumnKind::TypedList},
             {el_zal_3, "El z-w UW 3", {}, 71, ColumnKind::TypedList},
             {el_zal_4, "El z-w UW 4", {}, 69, ColumnKind::TypedList},
             {test_petli, "Test pętli", "test pętli", 56, ColumnKind::CheckBox, OffWhenSet}},
            {{kAll, {}}, {kInSystem, "w_systemie <> 0"}},
            0,
            &Project::MUW,
            &ViewState::muwFilter,
            &ViewState::muwSortColumn};
}

// CP's section is the last: its start plus CP::kRows equals kSelectionListSize.
TableDescription MakeCp() {
    using namespace CP;
    return {
        TableId::CP,
        Schema().name,
        QStringLiteral("Centrale podrzędne"),
        &Schema(),
        kRows,
        kFirstKey,
        KeyIndexOf(Schema()),
        Tabela::kRows + Strefy::kRows + MUW::kRows,
        {{nr_cp, "Nr CP", {}, 0}, {w_systemie, "W systemie", {}, 0, ColumnKind::CheckBox, OnOff}},
        {{kAll, {}}, {kInSystem, "w_systemie <> 0"}},
        0,
        &Project::CP,
        &ViewState::cpFilter,
        &ViewState::cpSortColumn};
}

} // namespace

// A column out of range falls back to column 0; the index is named by the column's field, not its
// place, so MUW's column 1 gives "i_" and the name of field nazwa_uw.
QByteArray TableDescription::SortIndex(int column) const {
    if (column < 0 || column >= int(columns.size())) {
        column = 0;
    }
    return "i_" + QByteArray(schema->fields[size_t(columns[size_t(column)].field)].name);
}

// With no saved choice the table's default is used; for Strefy that is 2, giving "blok_str = 1". A
// choice outside the list gives an empty expression, as does the first choice.
QByteArray TableDescription::FilterExpression(int choice) const {
    if (choice == kNoFilterChoice) {
        choice = filterWithoutChoice;
    }
    return choice >= 0 && choice < int(filters.size()) ? filters[size_t(choice)].expression
                                                       : QByteArray();
}

// The array is built on the first call only, so the returned references stay valid afterwards; the
// static_assert keeps its order matched to the TableId values that index it.
const TableDescription& Describe(TableId table) {
    static const TableDescription descriptions[] = {MakeTabela(), MakeStrefy(), MakeMuw(),
                                                    MakeCp()};
    static_assert(int(TableId::Tabela) == 0 && int(TableId::Strefy) == 1 &&
                  int(TableId::MUW) == 2 && int(TableId::CP) == 3);
    return descriptions[size_t(table)];
}

// A column with no rule is always Normal; otherwise its rule decides from the row and the column's
// own field.
CellState CellStateOf(const ColumnDescription& column, const RowValues& row) {
    return column.rule ? column.rule(row, column.field) : CellState::Normal;
}
