#pragma once

#include "tables.h"

#include <QtGlobal>

#include <vector>

class Session;
class TableStore;

// The data side of the bulk edit dialogs: one value for one field in every selected row
// of a table window's view.

// A field and the code every selected row is given; a field left at "pomiń" has no entry.
struct BulkValue {
    int field;
    qint32 code;
};

// Keys of the rows at the given 1-based view positions, walking the table's current view
// from its first row as the selected-rows transfers do. The positions are taken in the
// order given and must ascend; a position beyond the view or out of order ends the walk.
std::vector<qint32> KeysAtViewPositions(const TableStore& store,
                                        const std::vector<qint32>& positions);

// The first `count` entries of the table's section of the session's selection list.
std::vector<qint32> SelectedPositions(const Session& session, TableId table, int count);

// Whether a bulk edit may set this field of this table to this code: a coded field the
// user may edit, and one of its codes.
bool IsBulkValue(TableId table, const BulkValue& value);

// "OK" of a bulk edit dialog. The rows are those whose view positions the table's section
// of the selection list holds (`count` entries, filled by the window). Each row is found
// again by its key, given every value and posted, in ascending view order.
//  - Addresses and zones: the selections of both windows are saved, the rows are posted
//    with the edit hooks off, the zone information is propagated once, the project is
//    marked changed and both selections are restored.
//  - Executive devices and subordinate panels: the window's selection and current record
//    are saved; every post runs the table's own hook (which marks the project changed and
//    keeps the fixed outputs); the current record and the selection are restored.
// The rows are posted even with no values ("pomiń" everywhere). Returns false and changes
// nothing when a value is not one IsBulkValue allows.
bool ApplyBulkEdit(Session& session, TableId table, int count,
                   const std::vector<BulkValue>& values);
