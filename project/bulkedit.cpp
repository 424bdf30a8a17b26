/*
 * Turns a table window's selection into edits found again by key. SelectedPositions takes view
 * positions from the table's section of the session's selection list, KeysAtViewPositions maps
 * them to keys by walking the view, and ApplyBulkEdit checks every value with IsBulkValue before
 * posting each row under one undo step. Addresses and zones are posted quietly and get one zone
 * propagation afterwards; the other tables rely on the hook each post runs.
 */
#include "bulkedit.h"

#include "codes.h"
#include "history.h"
#include "model.h"
#include "propagation.h"
#include "session.h"
#include "tabledescription.h"

#include <algorithm>

std::vector<qint32> KeysAtViewPositions(const TableStore& store,
                                        const std::vector<qint32>& positions) {
    std::vector<qint32> keys;
    const int keyField = store.Schema().keyField;
    const int rows = store.RowCount();
    size_t next = 0;
    // Walks the view once, row by row, advancing through the positions only when the current row
    // matches the next one; positions {2, 5} over a 4-row view yield the key of row 2, and the
    // walk then ends at the last row.
    for (int position = 1; position <= rows && next < positions.size(); ++position) {
        // A row that is not selected is passed over without consuming a position.
        if (positions[next] != position) {
            continue;
        }
        // A row whose key cannot be read still consumes its position but adds no key.
        if (const auto key = store.IntegerAt(position - 1, keyField)) {
            keys.push_back(*key);
        }
        ++next;
    }
    return keys;
}

std::vector<qint32> SelectedPositions(const Session& session, TableId table, int count) {
    const TableDescription& d = Describe(table);
    // Keeps the copy inside SelectionList: count is limited to the table's rows and to what is
    // left of the list after the section start; a negative count becomes 0 and gives an empty
    // vector.
    count = std::clamp(count, 0, std::min(d.rows, kSelectionListSize - d.selectionStart));
    const int start = d.selectionStart;
    return std::vector<qint32>(session.SelectionList.begin() + start,
                               session.SelectionList.begin() + start + count);
}

bool IsBulkValue(TableId table, const BulkValue& value) {
    // Derived zone data is recomputed by the propagation, never set by the user.
    const bool derived = (table == TableId::Tabela && value.field >= Tabela::nazwa_strefy &&
                          value.field <= Tabela::blok_str) ||
                         (table == TableId::Strefy && value.field == Strefy::zdef_str);
    // CodeText having a value is what makes the code one of the field's codes; a field without
    // codes never qualifies.
    return !derived && CodeText(table, value.field, value.code).has_value();
}

namespace {

// Finds each row again by its key, gives it the values and posts it.
void PostRows(TableStore& store, const std::vector<qint32>& keys,
              const std::vector<BulkValue>& values) {
    for (qint32 key : keys) {
        // A key that is no longer found, or a row that will not enter edit, is skipped; the
        // remaining rows are still posted.
        if (!store.Locate(key) || !store.Edit()) {
            continue;
        }
        for (const BulkValue& value : values) {
            store.SetInteger(value.field, value.code);
        }
        store.Post();
    }
}

} // namespace

bool ApplyBulkEdit(Session& session, TableId table, int count,
                   const std::vector<BulkValue>& values) {
    // Every value is checked before the undo step or any post, so a false return leaves the
    // project untouched.
    for (const BulkValue& value : values) {
        if (!IsBulkValue(table, value)) {
            return false;
        }
    }
    Project& project = session.project;
    // Indexed by the table's enum value to name the undo step.
    static const char* const kRows[] = {"adresów", "stref", "UW", "CP"};
    UndoStep step(project,
                  QStringLiteral("zmiana grupowa %1").arg(QString::fromUtf8(kRows[size_t(table)])));
    TableStore& store = project.Table(table);
    // A cell edit still open would be cancelled by the first move of the cursor.
    if (store.Editing()) {
        store.Post();
    }
    // Read after the pending post, and before any cursor move.
    const std::vector<qint32> positions = SelectedPositions(session, table, count);

    if (table == TableId::Tabela || table == TableId::Strefy) {
        TableView& addresses = project.View(TableId::Tabela);
        TableView& zones = project.View(TableId::Strefy);
        // Both windows' selections are saved because the zone propagation below can change both
        // tables.
        addresses.SaveSelection();
        zones.SaveSelection();
        {
            // Quiet posts: one propagation afterwards covers every changed row.
            EditHooksGuard quiet(project, EditHooksGuard::AtEnd::On);
            store.DisableControls();
            PostRows(store, KeysAtViewPositions(store, positions), values);
            // The cursor is put on the first row while controls are still off.
            store.First();
            store.EnableControls();
        }
        PropagateZoneInfo(project);
        // Marked changed here because the quiet posts did not run the hooks that would do it.
        project.SetProjectChanged(true);
        addresses.RestoreSelection();
        zones.RestoreSelection();
        return true;
    }

    TableView& view = project.View(table);
    view.SaveSelection();
    // The grid position is saved as well, since PostRows moves the cursor and First leaves it on
    // the first row.
    const TableView::GridPosition place = view.SaveGridPosition();
    store.DisableControls();
    PostRows(store, KeysAtViewPositions(store, positions), values);
    store.First();
    store.EnableControls();
    view.RestoreGridPosition(place);
    view.RestoreSelection();
    // True even when some rows were skipped as not found or not editable.
    return true;
}
