/*
 * Keeps one table in memory with a browse cursor and an edit buffer. rows_ holds the rows by row
 * id, their place of insertion, and order_ lists every row id sorted by the chosen index through
 * LessRow. While a filter is on and set, view_ holds the ids from order_ that pass it, and the
 * cursor is a position in View(). While an edit or insert is pending, reads at the cursor see
 * buffer_; the Set* calls need Edit or Insert first, and Post merges the buffer back, moving the
 * row within order_ and view_ rather than sorting again.
 */
#include "tablestore.h"

#include "timetext.h"

#include <algorithm>

// Linear search by exact name; -1 when no field has it.
int TableSchema::FieldIndex(QByteArrayView fieldName) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fieldName == QByteArrayView(fields[i].name)) {
            return int(i);
        }
    }
    return -1;
}

// The position in indexes, found by exact name; -1 when no index has it.
int TableSchema::IndexNumber(QByteArrayView indexName) const {
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (indexName == QByteArrayView(indexes[i].name)) {
            return int(i);
        }
    }
    return -1;
}

namespace {

// Decimal integer with an optional sign; nothing else (no blanks, no hex).
std::optional<qint32> ParseDecimal(QByteArrayView text) {
    // Empty text is refused, and so, just below, is a lone "-" or "+".
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Checking the magnitude at every digit keeps a long run of digits from overflowing
        // qint64; 2147483648 itself is let through because "-2147483648" is the lowest qint32.
        if (value > qint64(2147483648LL)) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    // A positive 2147483648 is refused here, while its negation passed.
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return qint32(value);
}

} // namespace

// One read-only flag per field, all cleared at first.
TableStore::TableStore(const TableSchema& schema, QObject* parent)
    : QObject(parent), schema_(schema), readOnly_(schema.fields.size(), false) {}

// ---- field access -------------------------------------------------------------------

std::optional<qint32> TableStore::CellInteger(const Cell& cell, FieldType type) {
    // A null cell has no integer, whatever its type.
    if (cell.isNull) {
        return std::nullopt;
    }
    switch (type) {
    case FieldType::Integer:
        return cell.number;
    case FieldType::Text:
        // A text cell counts as an integer only when its whole text is decimal: "12" gives 12,
        // while "12a" and " 12" give none.
        return ParseDecimal(cell.text);
    case FieldType::Time:
        return std::nullopt;
    }
    return std::nullopt;
}

QByteArray TableStore::CellText(const Cell& cell, FieldType type) const {
    if (cell.isNull) {
        return {};
    }
    switch (type) {
    case FieldType::Integer:
        return QByteArray::number(cell.number);
    case FieldType::Text:
        return cell.text;
    case FieldType::Time:
        // A time is kept as milliseconds in number and shown through TimeText::Format.
        return TimeText::Format(cell.number);
    }
    return {};
}

const Row& TableStore::CurrentRow() const {
    // While an edit or insert is pending, reads go to buffer_, so they see values not yet posted.
    if (state_ != State::Browse) {
        return buffer_;
    }
    static const Row empty;
    const auto& view = View();
    if (cursor_ < 0 || cursor_ >= int(view.size())) {
        // Without a current row a shared empty row is returned; the readers below check for it and
        // answer null or empty.
        return empty;
    }
    return rows_[size_t(view[size_t(cursor_)])];
}

bool TableStore::IsNull(int field) const {
    const Row& row = CurrentRow();
    return row.empty() || row[size_t(field)].isNull;
}

std::optional<qint32> TableStore::AsInteger(int field) const {
    const Row& row = CurrentRow();
    if (row.empty()) {
        return std::nullopt;
    }
    return CellInteger(row[size_t(field)], schema_.fields[size_t(field)].type);
}

QByteArray TableStore::AsText(int field) const {
    const Row& row = CurrentRow();
    if (row.empty()) {
        return {};
    }
    return CellText(row[size_t(field)], schema_.fields[size_t(field)].type);
}

std::optional<int> TableStore::AsTime(int field) const {
    const Row& row = CurrentRow();
    if (row.empty() || schema_.fields[size_t(field)].type != FieldType::Time ||
        row[size_t(field)].isNull) {
        return std::nullopt;
    }
    return row[size_t(field)].number;
}

bool TableStore::SetInteger(int field, qint32 value) {
    // Setters work only on the pending buffer: in Browse, or on a field marked read-only, they
    // refuse and change nothing.
    if (state_ == State::Browse || readOnly_[size_t(field)]) {
        return false;
    }
    const FieldDef& def = schema_.fields[size_t(field)];
    Cell& cell = buffer_[size_t(field)];
    switch (def.type) {
    case FieldType::Integer:
        cell.number = value;
        cell.text.clear();
        break;
    case FieldType::Text:
        // A number put into a text field is cut to the field's length: with length 3, 12345
        // becomes "123".
        cell.text = QByteArray::number(value).left(def.maxLength);
        break;
    case FieldType::Time:
        return false;
    }
    cell.isNull = false;
    return true;
}

bool TableStore::SetText(int field, QByteArrayView text) {
    if (state_ == State::Browse || readOnly_[size_t(field)]) {
        return false;
    }
    const FieldDef& def = schema_.fields[size_t(field)];
    Cell& cell = buffer_[size_t(field)];
    switch (def.type) {
    case FieldType::Integer: {
        const auto value = ParseDecimal(text);
        // Text that is not a decimal integer leaves the cell as it was and returns false.
        if (!value) {
            return false;
        }
        cell.number = *value;
        break;
    }
    case FieldType::Text:
        // Longer text is cut to maxLength bytes; Tabela's nazwa_strefy, for one, keeps 12.
        cell.text = text.first(std::min<qsizetype>(text.size(), def.maxLength)).toByteArray();
        break;
    case FieldType::Time: {
        const auto msecs = TimeText::Parse(text);
        if (!msecs) {
            return false;
        }
        cell.number = *msecs;
        break;
    }
    }
    cell.isNull = false;
    return true;
}

bool TableStore::SetTime(int field, int msecs) {
    // Only a Time field takes a time, and only from 0 up to just under TimeText::kDayMsecs.
    if (state_ == State::Browse || readOnly_[size_t(field)] ||
        schema_.fields[size_t(field)].type != FieldType::Time || msecs < 0 ||
        msecs >= TimeText::kDayMsecs) {
        return false;
    }
    Cell& cell = buffer_[size_t(field)];
    cell.number = msecs;
    cell.isNull = false;
    return true;
}

void TableStore::SetReadOnly(int field, bool readOnly) {
    // The flag stops only the Set* calls; WriteRow replaces whole rows without looking at it.
    readOnly_[size_t(field)] = readOnly;
}

bool TableStore::IsReadOnly(int field) const {
    return readOnly_[size_t(field)];
}

// These readers take a position in View() and read the stored row there, never the edit buffer;
// out of range they give empty or none, and IsNullAt gives true.
QByteArray TableStore::TextAt(int position, int field) const {
    const auto& view = View();
    if (position < 0 || position >= int(view.size())) {
        return {};
    }
    return CellText(rows_[size_t(view[size_t(position)])][size_t(field)],
                    schema_.fields[size_t(field)].type);
}

std::optional<qint32> TableStore::IntegerAt(int position, int field) const {
    const auto& view = View();
    if (position < 0 || position >= int(view.size())) {
        return std::nullopt;
    }
    return CellInteger(rows_[size_t(view[size_t(position)])][size_t(field)],
                       schema_.fields[size_t(field)].type);
}

std::optional<int> TableStore::TimeAt(int position, int field) const {
    const auto& view = View();
    if (position < 0 || position >= int(view.size()) ||
        schema_.fields[size_t(field)].type != FieldType::Time) {
        return std::nullopt;
    }
    const Cell& cell = rows_[size_t(view[size_t(position)])][size_t(field)];
    if (cell.isNull) {
        return std::nullopt;
    }
    return cell.number;
}

bool TableStore::IsNullAt(int position, int field) const {
    const auto& view = View();
    if (position < 0 || position >= int(view.size())) {
        return true;
    }
    return rows_[size_t(view[size_t(position)])][size_t(field)].isNull;
}

// ---- order and filter ---------------------------------------------------------------

bool TableStore::LessRow(const Row& a, int aId, const Row& b, int bId) const {
    // Index fields are compared in index order, and the first difference decides. The tie-break on
    // row id makes the order total, so no two rows compare equal, which PositionOf needs in order
    // to land on one row.
    if (index_ >= 0) {
        for (int f : schema_.indexes[size_t(index_)].fields) {
            const Cell& x = a[size_t(f)];
            const Cell& y = b[size_t(f)];
            // A missing value sorts before any value.
            if (x.isNull != y.isNull) {
                return x.isNull;
            }
            if (x.isNull) {
                continue;
            }
            if (schema_.fields[size_t(f)].type == FieldType::Text) {
                // Character by character on the byte values, so "1000" < "200".
                const int c = QByteArrayView(x.text).compare(y.text, Qt::CaseSensitive);
                if (c != 0) {
                    return c < 0;
                }
            } else if (x.number != y.number) {
                return x.number < y.number;
            }
        }
    }
    // Without an index, or between rows equal on it, insertion order decides.
    return aId < bId;
}

bool TableStore::Less(int a, int b) const {
    return LessRow(rows_[size_t(a)], a, rows_[size_t(b)], b);
}

bool TableStore::Passes(const Row& row) const {
    // With no filter, or with filtering off, every row passes.
    if (!filterOn_ || !filter_) {
        return true;
    }
    const Cell& cell = row[size_t(filter_->field)];
    const auto value = CellInteger(cell, schema_.fields[size_t(filter_->field)].type);
    // A cell with no integer fails every operator, even "<>": a null, or text such as "abc" under
    // "typ_str <> 5".
    if (!value) {
        return false;
    }
    switch (filter_->op) {
    case Filter::Eq:
        return *value == filter_->value;
    case Filter::Ne:
        return *value != filter_->value;
    case Filter::Lt:
        return *value < filter_->value;
    case Filter::Gt:
        return *value > filter_->value;
    case Filter::Le:
        return *value <= filter_->value;
    case Filter::Ge:
        return *value >= filter_->value;
    }
    return false;
}

// Position of a row in a list ordered by LessRow, found with the row's values as given
// (which may be the values it was ordered by before an edit); -1 when absent.
int TableStore::PositionOf(const std::vector<int>& list, const Row& row, int rowId) const {
    // lower_bound compares each listed row, by its stored values, with the given row and id; the
    // comparator's second argument is unused because both are captured. Thanks to the id
    // tie-break, the first entry not below them is the row itself when the list holds it under
    // those values, which is why callers pass the old values before overwriting a row.
    auto it = std::lower_bound(list.begin(), list.end(), rowId, [&](int id, int) {
        return LessRow(rows_[size_t(id)], id, row, rowId);
    });
    if (it != list.end() && *it == rowId) {
        return int(it - list.begin());
    }
    return -1;
}

void TableStore::RebuildOrder() {
    // Row ids start as 0..n-1, and a full sort puts them in index order before the view is rebuilt
    // from it.
    order_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        order_[i] = int(i);
    }
    std::sort(order_.begin(), order_.end(), [this](int a, int b) { return Less(a, b); });
    RebuildView();
}

void TableStore::RebuildView() {
    // view_ is filled only while a filter is on and set, keeping the order of order_.
    view_.clear();
    if (filterOn_ && filter_) {
        for (int id : order_) {
            if (Passes(rows_[size_t(id)])) {
                view_.push_back(id);
            }
        }
    }
}

bool TableStore::SetIndex(QByteArrayView indexName) {
    const int number = schema_.IndexNumber(indexName);
    // An unknown name returns false and changes nothing.
    if (number < 0) {
        return false;
    }
    // Choosing the index already in use succeeds without rebuilding anything.
    if (number != index_) {
        // The current row is remembered by id, so the cursor stays on it after the re-sort; with
        // no current row it goes to position 0.
        const int current =
            cursor_ >= 0 && cursor_ < int(View().size()) ? View()[size_t(cursor_)] : -1;
        index_ = number;
        RebuildOrder();
        PlaceCursorOn(current, 0);
        Touch();
    }
    return true;
}

QByteArray TableStore::IndexName() const {
    return index_ >= 0 ? schema_.indexes[size_t(index_)].name : QByteArray();
}

void TableStore::Close() {
    // Closing discards a pending edit.
    if (state_ != State::Browse) {
        Cancel();
    }
    open_ = false;
}

void TableStore::Open() {
    open_ = true;
    // A new generation makes every earlier bookmark fail in GotoBookmark.
    ++generation_;
    First();
    Touch();
}

bool TableStore::SetFilterExpression(QByteArrayView expression) {
    const QByteArray text = expression.trimmed().toByteArray();
    std::optional<Filter> parsed;
    // An empty expression clears the filter and still succeeds, while a refused one leaves filter
    // and text as they were.
    if (!text.isEmpty()) {
        // The form is "<field> <operator> <integer>" with blanks between. simplified() collapses
        // runs of blanks, so "nr_str   >=  5" gives three parts, while "nr_str>=5" is one part and
        // is refused.
        const QList<QByteArray> parts = text.simplified().split(' ');
        if (parts.size() != 3) {
            return false;
        }
        Filter f;
        f.field = schema_.FieldIndex(parts[0]);
        // Time fields cannot be filtered, since their cells never read as integers.
        if (f.field < 0 || schema_.fields[size_t(f.field)].type == FieldType::Time) {
            return false;
        }
        const QByteArray& op = parts[1];
        if (op == "=") {
            f.op = Filter::Eq;
        } else if (op == "<>") {
            f.op = Filter::Ne;
        } else if (op == "<") {
            f.op = Filter::Lt;
        } else if (op == ">") {
            f.op = Filter::Gt;
        } else if (op == "<=") {
            f.op = Filter::Le;
        } else if (op == ">=") {
            f.op = Filter::Ge;
        } else {
            return false;
        }
        const auto value = ParseDecimal(parts[2]);
        if (!value) {
            return false;
        }
        f.value = *value;
        parsed = f;
    }
    filter_ = parsed;
    filterText_ = text;
    // With filtering off, the expression is only stored and takes effect at SetFiltered(true).
    if (filterOn_) {
        RebuildView();
        First();
        Touch();
    }
    return true;
}

void TableStore::SetFiltered(bool on) {
    if (on == filterOn_) {
        return;
    }
    filterOn_ = on;
    // Switching either way rebuilds the view and moves the cursor to the first row.
    RebuildView();
    First();
    Touch();
}

// ---- cursor -------------------------------------------------------------------------

void TableStore::First() {
    // First and Next always discard a pending edit; GoToRecord, Locate and GotoBookmark do so only
    // once their target is found.
    if (state_ != State::Browse) {
        Cancel();
    }
    cursor_ = View().empty() ? -1 : 0;
    eof_ = View().empty();
}

bool TableStore::Next() {
    if (state_ != State::Browse) {
        Cancel();
    }
    if (cursor_ + 1 < int(View().size())) {
        ++cursor_;
        eof_ = false;
        return true;
    }
    // At the last row the cursor stays where it is and only eof is set.
    eof_ = true;
    return false;
}

int TableStore::RowCount() const {
    return int(View().size());
}

int TableStore::RecordNumber() const {
    // Record numbers count from 1; 0 means no current row.
    return cursor_ >= 0 ? cursor_ + 1 : 0;
}

bool TableStore::GoToRecord(int recordNumber) {
    if (recordNumber < 1 || recordNumber > int(View().size())) {
        return false;
    }
    if (state_ != State::Browse) {
        Cancel();
    }
    cursor_ = recordNumber - 1;
    eof_ = false;
    return true;
}

bool TableStore::Locate(qint32 key) {
    const auto& view = View();
    const int keyField = schema_.keyField;
    const FieldType type = schema_.fields[size_t(keyField)].type;
    // The search runs in view order, so a row filtered out is not found, and keys compare through
    // CellInteger, so a text key "7" matches 7. When nothing matches, the cursor and a pending
    // edit stay as they were.
    for (size_t i = 0; i < view.size(); ++i) {
        const auto value = CellInteger(rows_[size_t(view[i])][size_t(keyField)], type);
        if (value && *value == key) {
            if (state_ != State::Browse) {
                Cancel();
            }
            cursor_ = int(i);
            eof_ = false;
            return true;
        }
    }
    return false;
}

TableStore::Bookmark TableStore::GetBookmark() const {
    const auto& view = View();
    if (cursor_ < 0 || cursor_ >= int(view.size())) {
        // Without a current row a default Bookmark is returned.
        return {};
    }
    return {generation_, view[size_t(cursor_)]};
}

bool TableStore::GotoBookmark(const Bookmark& bookmark) {
    if (bookmark.generation != generation_ || bookmark.rowId < 0 ||
        bookmark.rowId >= int(rows_.size())) {
        return false;
    }
    // The view stays sorted by the rows' stored values, so the row's own values find it; a row now
    // filtered out fails.
    const int position = PositionOf(View(), rows_[size_t(bookmark.rowId)], bookmark.rowId);
    if (position < 0) {
        return false;
    }
    if (state_ != State::Browse) {
        Cancel();
    }
    cursor_ = position;
    eof_ = false;
    return true;
}

std::vector<TableStore::Bookmark> TableStore::ViewBookmarks() const {
    std::vector<Bookmark> result;
    result.reserve(View().size());
    for (int id : View()) {
        result.push_back({generation_, id});
    }
    return result;
}

void TableStore::PlaceCursorOn(int rowId, int fallbackPosition) {
    const auto& view = View();
    int position = -1;
    if (rowId >= 0) {
        position = PositionOf(view, rows_[size_t(rowId)], rowId);
    }
    // When the row is not in the view, the fallback position is used, cut to the last row:
    // fallback 7 with 3 rows gives 2. A negative fallback becomes 0, and an empty view leaves no
    // current row.
    if (position < 0) {
        position = std::min(fallbackPosition, int(view.size()) - 1);
    }
    cursor_ = view.empty() ? -1 : std::max(position, 0);
    eof_ = view.empty();
}

int TableStore::RowIdWithKey(qint32 key) const {
    const int keyField = schema_.keyField;
    const FieldType type = schema_.fields[size_t(keyField)].type;
    // The tables are built in key order from their first key: the row is usually found at
    // once where that order puts it.
    if (!rows_.empty()) {
        // With the first row's key as base, key minus base is tried as the row id: in Strefy,
        // whose first key is 1, key 5 is tried at rows_[4].
        if (const auto first = CellInteger(rows_[0][size_t(keyField)], type)) {
            const qint64 guess = qint64(key) - *first;
            if (guess >= 0 && guess < qint64(rows_.size())) {
                const auto value = CellInteger(rows_[size_t(guess)][size_t(keyField)], type);
                if (value && *value == key) {
                    return int(guess);
                }
            }
        }
    }
    // Otherwise every row is scanned; index and filter play no part, since rows_ is searched
    // directly.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto value = CellInteger(rows_[i][size_t(keyField)], type);
        if (value && *value == key) {
            return int(i);
        }
    }
    return -1;
}

const Row* TableStore::RowWithKey(qint32 key) const {
    const int rowId = RowIdWithKey(key);
    // The pointer refers into rows_, so it may be invalidated when Post appends a row or Empty
    // clears them.
    return rowId >= 0 ? &rows_[size_t(rowId)] : nullptr;
}

bool TableStore::WriteRow(qint32 key, const Row& values) {
    const int rowId = RowIdWithKey(key);
    // An unknown key or a row of the wrong size returns false and changes nothing.
    if (rowId < 0 || values.size() != schema_.fields.size()) {
        return false;
    }
    if (state_ != State::Browse) {
        Cancel();
    }
    const auto& view = View();
    const int current = cursor_ >= 0 && cursor_ < int(view.size()) ? view[size_t(cursor_)] : -1;
    const int oldPosition = std::max(cursor_, 0);
    const bool filtering = filterOn_ && filter_.has_value();
    Row& stored = rows_[size_t(rowId)];
    // The row leaves order_, and also view_ when it passed the filter, under its old values and
    // before they are overwritten; afterwards PositionOf could not find it.
    order_.erase(order_.begin() + PositionOf(order_, stored, rowId));
    if (filtering && Passes(stored)) {
        view_.erase(view_.begin() + PositionOf(view_, stored, rowId));
    }
    stored = values;
    // With the id tie-break, upper_bound puts the row exactly where its new values belong.
    auto insertSorted = [&](std::vector<int>& list) {
        auto it = std::upper_bound(list.begin(), list.end(), rowId,
                                   [&](int id, int other) { return Less(id, other); });
        list.insert(it, rowId);
    };
    insertSorted(order_);
    if (filtering && Passes(stored)) {
        insertSorted(view_);
    }
    // The cursor stays on the row it was on, or keeps its old position when that row left the
    // view.
    PlaceCursorOn(current, oldPosition);
    Touch();
    return true;
}

// ---- editing ------------------------------------------------------------------------

bool TableStore::Edit() {
    if (state_ != State::Browse) {
        // A pending edit or insert is kept as it is, and its buffer is not reloaded.
        return true;
    }
    const auto& view = View();
    if (cursor_ < 0 || cursor_ >= int(view.size())) {
        return false;
    }
    buffer_ = rows_[size_t(view[size_t(cursor_)])];
    state_ = State::Edit;
    return true;
}

void TableStore::Insert() {
    if (state_ != State::Browse) {
        Cancel();
    }
    // A new row starts as all null cells and exists only in the buffer until Post.
    buffer_.assign(schema_.fields.size(), Cell{});
    state_ = State::Insert;
}

void TableStore::Cancel() {
    state_ = State::Browse;
    buffer_.clear();
}

bool TableStore::Post() {
    if (state_ == State::Browse) {
        return false;
    }
    // The hook runs while the buffer is still pending, so it can still change values through the
    // Set* calls.
    if (beforePost_) {
        beforePost_();
    }
    const bool filtering = filterOn_ && filter_.has_value();
    int rowId;
    if (state_ == State::Edit) {
        // The edited row is the one at the cursor, which cannot have moved since Edit because
        // every cursor move cancels the edit.
        rowId = View()[size_t(cursor_)];
        const int oldPosition = cursor_;
        Row& stored = rows_[size_t(rowId)];
        bool moves = false;
        // The row changes place in order_ only when a field of the current index changed;
        // otherwise its entry stays valid where it is.
        if (index_ >= 0) {
            for (int f : schema_.indexes[size_t(index_)].fields) {
                if (!(stored[size_t(f)] == buffer_[size_t(f)])) {
                    moves = true;
                    break;
                }
            }
        }
        const bool passedBefore = Passes(stored);
        const bool passesNow = Passes(buffer_);
        // Take the row out of the ordered lists under its old values...
        if (moves) {
            order_.erase(order_.begin() + PositionOf(order_, stored, rowId));
        }
        // With filter "typ_str = 2" and index i_nazwa_strefy, changing only typ_str from 2 to 3
        // leaves order_ alone and removes the row from view_ without putting it back. The cursor
        // then falls to whichever row now holds its old position.
        if (filtering && passedBefore && (moves || !passesNow)) {
            view_.erase(view_.begin() + PositionOf(view_, stored, rowId));
        }
        stored = std::move(buffer_);
        // ...and put it back under the new ones.
        auto insertSorted = [&](std::vector<int>& list) {
            auto it = std::upper_bound(list.begin(), list.end(), rowId,
                                       [&](int id, int other) { return Less(id, other); });
            list.insert(it, rowId);
        };
        if (moves) {
            insertSorted(order_);
        }
        if (filtering && passesNow && (moves || !passedBefore)) {
            insertSorted(view_);
        }
        state_ = State::Browse;
        buffer_.clear();
        PlaceCursorOn(passesNow ? rowId : -1, oldPosition);
    } else {
        // A new row's id is the next free place in rows_. It always goes into order_, but into
        // view_ only when it passes the filter.
        rowId = int(rows_.size());
        rows_.push_back(std::move(buffer_));
        auto insertSorted = [&](std::vector<int>& list) {
            auto it = std::upper_bound(list.begin(), list.end(), rowId,
                                       [&](int id, int other) { return Less(id, other); });
            list.insert(it, rowId);
        };
        insertSorted(order_);
        const bool passes = Passes(rows_.back());
        if (filtering && passes) {
            insertSorted(view_);
        }
        state_ = State::Browse;
        buffer_.clear();
        // The cursor moves to the new row when it is visible, and otherwise keeps its position.
        PlaceCursorOn(passes ? rowId : -1, std::max(cursor_, 0));
    }
    Touch();
    if (afterPost_) {
        // afterPost_ runs after Changed has been sent or deferred.
        afterPost_();
    }
    return true;
}

void TableStore::Empty() {
    // All rows and every bookmark are dropped, while index, filter and read-only flags stay.
    Cancel();
    rows_.clear();
    order_.clear();
    view_.clear();
    cursor_ = -1;
    eof_ = true;
    ++generation_;
    Touch();
}

// ---- grid attachment ----------------------------------------------------------------

void TableStore::Touch() {
    // While controls are disabled, a change is only noted.
    if (disabled_ > 0) {
        dirtyWhileDisabled_ = true;
    } else {
        emit Changed();
    }
}

void TableStore::DisableControls() {
    // Disabling nests, so each call needs its own EnableControls.
    ++disabled_;
}

void TableStore::EnableControls() {
    // Extra calls once the count is back at zero are ignored.
    if (disabled_ == 0) {
        return;
    }
    // A single Changed stands for every change made while disabled, and it is sent when the last
    // level ends.
    if (--disabled_ == 0 && dirtyWhileDisabled_) {
        dirtyWhileDisabled_ = false;
        emit Changed();
    }
}
