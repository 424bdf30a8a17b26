#pragma once

#include "tables.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class Project;
struct ViewState;

// Everything the project side knows about one of the four tables, in one record: what
// the store, the file, the transfers and the table windows read instead of asking
// "which table is this?" in switch statements of their own. The panel's side of a table
// (commands, encoder, decoder) is described by PanelTable in the link.

// How a grid column shows and edits its field.
enum class ColumnKind {
    ReadOnly,  // shown, never edited
    Text,      // typed text (names)
    PickList,  // one of the field's codes, chosen by its display text
    CheckBox,  // ticked stores 1, cleared stores 0
    Delay,     // a time field typed as minutes and seconds
    TypedList, // one of the field's many codes, chosen from a list or typed
};

// What a cell shows beyond its value: greyed (a copy or a fixed value), on or off (a flag
// that is set or not), or different from what it is compared with.
enum class CellState { Normal, Greyed, On, Off, Differs };

// The values of one row, as a cell rule reads them.
class RowValues {
  public:
    virtual ~RowValues() = default;
    // Empty for a null value.
    virtual std::optional<qint32> Integer(int field) const = 0;
};

// The state of a cell of a field, as a function of its row.
using CellRule = CellState (*)(const RowValues& row, int field);

// A column of the table window's grid.
struct ColumnDescription {
    int field;     // the field shown, a number of the table's Field enum
    QString title; // the column title
    QString hint;  // the title's hint; empty when it has none
    int width = 0; // design width in pixels; 0 leaves the grid's default
    ColumnKind kind = ColumnKind::ReadOnly;
    CellRule rule = nullptr;      // none: always Normal
    Qt::Alignment alignment = {}; // empty: numbers right, text left
};

// An option of the window's "Pokaż:" filter group.
struct FilterDescription {
    QString caption;       // the radio button's text
    QByteArray expression; // the table store's filter; empty for all rows
};

struct TableDescription {
    TableId id;
    QByteArray name; // the dataset's name: "Tabela", "Strefy", "MUW", "CP"
    QString caption; // the window's caption: "Adresy", ...
    const TableSchema* schema;
    int rows;                               // the table's fixed number of rows
    int firstKey;                           // the smallest key; the keys run without gaps
    QByteArray keyIndex;                    // the index that orders by the key: "i_nr_adr", ...
    int selectionStart;                     // the first SelectionList slot of the window's section
    std::vector<ColumnDescription> columns; // the grid's columns, left to right
    std::vector<FilterDescription> filters; // the filter options; the first shows all rows
    int filterWithoutChoice; // the option that applies when a project file selected none
    TableStore Project::*store;
    int ViewState::*filterChoice;
    int ViewState::*sortColumn;

    int KeyField() const { return schema->keyField; }
    // The index a sort column selects; an unknown column sorts as column 0.
    QByteArray SortIndex(int column) const;
    // The filter expression of an option (kNoFilterChoice: filterWithoutChoice); empty
    // for all rows and for an option the window does not have.
    QByteArray FilterExpression(int choice) const;
};

const TableDescription& Describe(TableId table);

// The state of a cell of a column in a row.
CellState CellStateOf(const ColumnDescription& column, const RowValues& row);
