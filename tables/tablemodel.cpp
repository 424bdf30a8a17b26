/*
 * Adapts the table store's current view to a Qt table model. The constructor reads the key of each
 * view position, builds a key-to-row array and takes a snapshot of what every cell shows. On each
 * store Changed() or plan-check update, Refresh() rereads the keys. When the keys are the same, it
 * compares every cell with the snapshot and emits dataChanged ranges. When they differ, it emits a
 * layout change that moves persistent indexes by key. Reads of the row under edit go to the
 * store's edit buffer, and setData() opens that edit, posting any edit pending on another row
 * first.
 */
#include "tablemodel.h"

#include "codes.h"
#include "cp1250.h"
#include "liveplancheck.h"
#include "tablestore.h"

#include <algorithm>

TableModel::TableModel(TableStore& store, TableId table, std::vector<GridColumn> columns,
                       QObject* parent)
    : QAbstractTableModel(parent), store_(store), table_(table), columns_(std::move(columns)),
      keyField_(store.Schema().keyField) {
    // The order matters: IndexKeys and TakeSnapshot both read keys_, and the snapshot must exist
    // before any Refresh compares against it.
    keys_ = ReadKeys();
    IndexKeys();
    TakeSnapshot();
    // Connected only after the snapshot is complete, so a Changed() can never meet an empty
    // shown_.
    connect(&store_, &TableStore::Changed, this, &TableModel::Refresh);
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(keys_.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

std::vector<int> TableModel::ReadKeys() const {
    std::vector<int> keys(size_t(store_.RowCount()));
    for (size_t i = 0; i < keys.size(); ++i) {
        // A row whose key field is null or holds no number gets -1; IndexKeys skips such rows, so
        // RowOfKey never finds them.
        keys[i] = store_.IntegerAt(int(i), keyField_).value_or(-1);
    }
    return keys;
}

// Keys are small numbers (0-499 at most), so a plain array finds a row by key.
void TableModel::IndexKeys() {
    int highest = -1;
    for (int key : keys_) {
        highest = std::max(highest, key);
    }
    // The array is sized to the highest key plus one; with no rows, or only -1 keys, it is empty.
    // Example: keys {3, 0, 7} give eight slots with [3]=0, [0]=1, [7]=2 and the rest -1. When a
    // key repeats, the later row wins.
    rowOfKey_.assign(size_t(highest + 1), -1);
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] >= 0) {
            rowOfKey_[size_t(keys_[i])] = int(i);
        }
    }
}

int TableModel::KeyAt(int row) const {
    // Any position outside the view gives -1, the same value as a row without a key.
    return row >= 0 && row < int(keys_.size()) ? keys_[size_t(row)] : -1;
}

int TableModel::RowOfKey(int key) const {
    // Negative keys and keys above the highest one shown both give -1.
    return key >= 0 && key < int(rowOfKey_.size()) ? rowOfKey_[size_t(key)] : -1;
}

namespace {

// A row of the model as the cell rules read it.
class ModelRow : public RowValues {
  public:
    // Holds a reference to the model and a position, so it is only valid during the rule call that
    // StateOf makes.
    ModelRow(const TableModel& model, int row) : model_(model), row_(row) {}
    std::optional<qint32> Integer(int field) const override {
        // Goes through IntegerValue, so a rule sees the edit buffer's values for the row under
        // edit.
        return model_.IntegerValue(row_, field);
    }

  private:
    const TableModel& model_;
    int row_;
};

} // namespace

CellState TableModel::StateOf(int row, int column) const {
    const GridColumn& c = columns_[size_t(column)];
    return c.rule ? c.rule(ModelRow(*this, row), c.field) : CellState::Normal;
}

const CellMark* TableModel::MarkAt(int row, int column) const {
    // The mark is looked up by table, key and field rather than by position, so it follows the row
    // when the order changes.
    return planCheck_ ? planCheck_->Current().MarkOf(table_, KeyAt(row), FieldOf(column)) : nullptr;
}

TableModel::Shown TableModel::ShownAt(int row, int column) const {
    const int field = columns_[size_t(column)].field;
    // Every field of Shown takes part in the comparison in AnnounceChanges, so a change in text,
    // nullness, rule state or finding each repaints the cell.
    Shown shown;
    shown.text = StoredText(row, field);
    shown.isNull = IsNull(row, field);
    shown.state = StateOf(row, column);
    if (const CellMark* mark = MarkAt(row, column)) {
        shown.finding = int(mark->severity);
        shown.findingText = mark->text;
    }
    return shown;
}

void TableModel::TakeSnapshot() {
    const size_t columns = columns_.size();
    // Laid out row by row: the cell (r, c) is entry r * columns + c.
    shown_.resize(keys_.size() * columns);
    for (size_t r = 0; r < keys_.size(); ++r) {
        for (size_t c = 0; c < columns; ++c) {
            shown_[r * columns + c] = ShownAt(int(r), int(c));
        }
    }
}

// Example with 4 columns: row 2 changes in column 1, row 3 in column 3, row 4 not at all. The run
// starts at row 2 and widens to columns 1..3; row 4 flushes it as one dataChanged from (2,1) to
// (3,3).
void TableModel::AnnounceChanges(int first, int last) {
    const int columns = int(columns_.size());
    // Consecutive changed rows go out as one range over the columns changed in any of them.
    int runStart = -1, runLeft = columns, runRight = -1;
    auto flush = [&](int runEnd) {
        if (runStart >= 0) {
            emit dataChanged(index(runStart, runLeft), index(runEnd, runRight));
        }
        runStart = -1;
        runLeft = columns;
        runRight = -1;
    };
    for (int r = first; r <= last; ++r) {
        int left = columns, right = -1;
        for (int c = 0; c < columns; ++c) {
            Shown now = ShownAt(r, c);
            Shown& was = shown_[size_t(r) * size_t(columns) + size_t(c)];
            if (!(now == was)) {
                // The snapshot is updated while comparing, so each change is announced only once.
                was = std::move(now);
                left = std::min(left, c);
                right = c;
            }
        }
        if (right < 0) {
            // An unchanged row closes the run at the row before it; the flush after the loop
            // closes a run that reaches the last row.
            flush(r - 1);
            continue;
        }
        if (runStart < 0) {
            runStart = r;
        }
        runLeft = std::min(runLeft, left);
        runRight = std::max(runRight, right);
    }
    flush(last);
}

void TableModel::Refresh() {
    std::vector<int> keys = ReadKeys();
    if (keys == keys_) {
        // The same keys in the same order mean only values can differ. With zero rows the loop
        // does not run and nothing is emitted.
        AnnounceChanges(0, rowCount() - 1);
        return;
    }
    // The same rows in another order is a sort; rows hidden or shown (a filter) are not.
    std::vector<int> sortedOld = keys_, sortedNew = keys;
    std::sort(sortedOld.begin(), sortedOld.end());
    std::sort(sortedNew.begin(), sortedNew.end());
    // Example: old keys {1,2,3} and new keys {3,1,2} sort equal, which gives the sort hint; new
    // keys {1,3} do not, which gives no hint.
    const auto hint = sortedOld == sortedNew ? QAbstractItemModel::VerticalSortHint
                                             : QAbstractItemModel::NoLayoutChangeHint;
    emit layoutAboutToBeChanged({}, hint);
    // Persistent indexes are taken after layoutAboutToBeChanged and before keys_ is replaced,
    // because their rows are still old positions.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldKeys = std::move(keys_);
    keys_ = std::move(keys);
    IndexKeys();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        // Each old position maps to its key through the old keys, then to its new position through
        // the rebuilt rowOfKey_. A key that left the view gives -1 and so an invalid index, which
        // drops that index.
        const int key = old.row() < int(oldKeys.size()) ? oldKeys[size_t(old.row())] : -1;
        const int row = RowOfKey(key);
        after.append(row >= 0 ? createIndex(row, old.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    // The snapshot is rebuilt in full because positions moved; no dataChanged follows, since
    // layoutChanged has views read the cells again.
    TakeSnapshot();
    emit layoutChanged({}, hint);
}

int TableModel::EditedRow() const {
    // Only the Edit state counts, so during Insert no row reads from the edit buffer.
    if (store_.CurrentState() != TableStore::State::Edit) {
        return -1;
    }
    // RecordNumber is 1-based; setData moves to it with row + 1 for the same reason.
    return store_.RecordNumber() - 1;
}

QByteArray TableModel::StoredText(int row, int field) const {
    return row == EditedRow() ? store_.AsText(field) : store_.TextAt(row, field);
}

std::optional<qint32> TableModel::IntegerValue(int row, int field) const {
    return row == EditedRow() ? store_.AsInteger(field) : store_.IntegerAt(row, field);
}

bool TableModel::IsNull(int row, int field) const {
    return row == EditedRow() ? store_.IsNull(field) : store_.IsNullAt(row, field);
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const GridColumn& column = columns_[size_t(index.column())];
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        if (column.kind == ColumnKind::CheckBox) {
            // A check-box column shows no text; its value goes out through CheckStateRole.
            return {};
        }
        return DisplayText(table_, column.field, StoredText(row, column.field));
    case Qt::EditRole:
        switch (column.kind) {
        case ColumnKind::PickList:
        case ColumnKind::CheckBox:
            // Pick lists and check boxes edit the integer code; a null or non-numeric value gives
            // an empty variant.
            if (const auto value = IntegerValue(row, column.field)) {
                return *value;
            }
            return {};
        default:
            return Cp1250::Decode(StoredText(row, column.field));
        }
    case StoredTextRole:
        return StoredText(row, column.field);
    case CellStateRole:
        return int(StateOf(row, index.column()));
    case FindingRole:
        if (const CellMark* mark = MarkAt(row, index.column())) {
            return int(mark->severity);
        }
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (const CellMark* mark = MarkAt(row, index.column());
            mark && (hintsShown_ || role == Qt::AccessibleDescriptionRole)) {
            return mark->text;
        }
        return {};
    case Qt::CheckStateRole:
        if (column.kind == ColumnKind::CheckBox) {
            // A null value counts as unchecked.
            return IntegerValue(row, column.field).value_or(0) != 0 ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole: {
        if (column.alignment) {
            return int(column.alignment);
        }
        // Without an explicit alignment the field type decides: integers go right, everything else
        // left, and both are centred vertically.
        const bool number = store_.Schema().fields[size_t(column.field)].type == FieldType::Integer;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        // Vertical headers and out-of-range sections fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const GridColumn& column = columns_[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.title;
    case Qt::ToolTipRole:
        return hintsShown_ && !column.hint.isEmpty() ? QVariant(column.hint) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Every valid cell is enabled and selectable; the column kind decides whether it is also
    // checkable or editable.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (columns_[size_t(index.column())].kind) {
    case ColumnKind::ReadOnly:
        break;
    case ColumnKind::CheckBox:
        f |= Qt::ItemIsUserCheckable;
        break;
    case ColumnKind::Text:
    case ColumnKind::PickList:
    case ColumnKind::Delay:
    case ColumnKind::TypedList:
        f |= Qt::ItemIsEditable;
        break;
    }
    return f;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount()) {
        return false;
    }
    const GridColumn& column = columns_[size_t(index.column())];
    // This rejects read-only columns, a check-state write to a non-check-box column, an edit-role
    // write to a check-box column, and every other role.
    if (column.kind == ColumnKind::ReadOnly ||
        (role == Qt::CheckStateRole) != (column.kind == ColumnKind::CheckBox) ||
        (role != Qt::EditRole && role != Qt::CheckStateRole)) {
        return false;
    }
    if (store_.CurrentState() == TableStore::State::Insert) {
        return false; // the program's own rebuild is under way
    }
    int row = index.row();
    // An edit left pending on another row is stored first; that may move this row.
    if (store_.CurrentState() == TableStore::State::Edit && EditedRow() != row) {
        // The key is taken before posting, because the post can reorder the view through Refresh;
        // the row is then found again by that key.
        const int key = KeyAt(row);
        if (postPendingEdit_) {
            postPendingEdit_();
        }
        if (store_.CurrentState() != TableStore::State::Browse) {
            // If the post was refused or there was no callback, the other row's edit is cancelled
            // so this row can start its own.
            store_.Cancel();
        }
        row = RowOfKey(key);
        // The row left the view during the post, for example under a filter, so there is nothing
        // to write.
        if (row < 0) {
            return false;
        }
    }
    bool started = false;
    if (store_.CurrentState() == TableStore::State::Browse) {
        if (!store_.GoToRecord(row + 1) || !store_.Edit()) {
            return false;
        }
        // started records that this call opened the edit, so a failed write cancels only an edit
        // it began itself.
        started = true;
    }
    const FieldType type = store_.Schema().fields[size_t(column.field)].type;
    bool ok = false;
    if (role == Qt::CheckStateRole) {
        // Accepts Qt::Checked or 1 as ticked; any other value stores 0.
        const bool ticked = value.toInt() == int(Qt::Checked) || value.toInt() == 1;
        ok = store_.SetInteger(column.field, ticked ? 1 : 0);
    } else if (type == FieldType::Time) {
        bool isNumber = false;
        const int msecs = value.toInt(&isNumber);
        ok = isNumber && store_.SetTime(column.field, msecs);
    } else if (value.typeId() == QMetaType::QByteArray) {
        ok = store_.SetText(column.field, value.toByteArray());
    } else if (value.typeId() == QMetaType::QString) {
        QByteArray bytes;
        // When encoding fails, nothing is written and the edit this call started is cancelled.
        ok = Cp1250::Encode(value.toString(), &bytes) && store_.SetText(column.field, bytes);
    } else {
        bool isNumber = false;
        const int number = value.toInt(&isNumber);
        ok = isNumber && store_.SetInteger(column.field, number);
    }
    if (!ok) {
        if (started) {
            store_.Cancel();
        }
        return false;
    }
    // Only this row is compared with the snapshot, so the new value repaints before it is posted.
    AnnounceChanges(row, row);
    return true;
}

bool TableModel::submit() {
    if (postPendingEdit_) {
        // When the window's callback is set, its post also finishes the grid's editor and keeps
        // the grid position.
        return postPendingEdit_();
    }
    if (store_.CurrentState() == TableStore::State::Edit) {
        return store_.Post();
    }
    // With nothing pending, the submit counts as successful.
    return true;
}

void TableModel::revert() {
    const int row = EditedRow();
    if (row < 0) {
        return;
    }
    store_.Cancel();
    // The guard skips the announcement when the edited position is no longer inside the model's
    // rows.
    if (row < rowCount()) {
        AnnounceChanges(row, row);
    }
}

void TableModel::SetPlanCheck(LivePlanCheck* check) {
    if (planCheck_) {
        // Drops the old check's connections to this model, so its updates stop refreshing this
        // model.
        disconnect(planCheck_, nullptr, this, nullptr);
    }
    planCheck_ = check;
    if (planCheck_) {
        connect(planCheck_, &LivePlanCheck::Updated, this, &TableModel::Refresh);
    }
    // Refreshes straight away so the new check's marks appear, and the old check's marks vanish.
    Refresh();
}

void TableModel::SetHintsShown(bool on) {
    if (hintsShown_ != on) {
        hintsShown_ = on;
        // Title tooltips depend on hintsShown_, so the headers are told to read them again; cell
        // tooltips are read when the pointer rests on a cell.
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}
