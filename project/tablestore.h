#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

// In-memory table engine behind the four project tables: typed fields, a cursor,
// edit/insert/post with an after-post hook, named indexes and simple filter expressions.
//
// Rows keep their identity (a row id) from insertion until the table is emptied. The
// order of all rows under the active index and the filtered view are kept up to date
// incrementally, so a post costs a few comparisons and no work that grows with the table.

enum class FieldType { Integer, Text, Time };

struct FieldDef {
    const char* name;
    FieldType type;
    int maxLength; // characters, text fields only
};

struct IndexDef {
    QByteArray name;
    std::vector<int> fields; // field numbers, most significant first
};

struct TableSchema {
    const char* name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    int keyField;

    int FieldIndex(QByteArrayView fieldName) const;
    int IndexNumber(QByteArrayView indexName) const;
};

// One stored value. Integer fields and time fields (milliseconds since midnight) use
// `number`, text fields use `text`.
struct Cell {
    bool isNull = true;
    qint32 number = 0;
    QByteArray text;

    bool operator==(const Cell& other) const = default;
};

using Row = std::vector<Cell>;

class TableStore : public QObject {
    Q_OBJECT

  public:
    enum class State { Browse, Edit, Insert };

    struct Bookmark {
        quint64 generation = 0;
        int rowId = -1;
    };

    explicit TableStore(const TableSchema& schema, QObject* parent = nullptr);

    const TableSchema& Schema() const { return schema_; }
    int FieldCount() const { return int(schema_.fields.size()); }
    int FieldIndex(QByteArrayView name) const { return schema_.FieldIndex(name); }

    // Fields of the current row (the edit buffer while editing or inserting).
    bool IsNull(int field) const;
    std::optional<qint32> AsInteger(int field) const;
    QByteArray AsText(int field) const;
    std::optional<int> AsTime(int field) const; // milliseconds since midnight
    // Writes; only while editing or inserting, and not to a read-only field.
    bool SetInteger(int field, qint32 value);
    bool SetText(int field, QByteArrayView text);
    bool SetTime(int field, int msecs);
    void SetReadOnly(int field, bool readOnly);
    bool IsReadOnly(int field) const;

    // The same reads for any row of the current view, by position from 0, without
    // moving the cursor (what a grid needs to draw).
    QByteArray TextAt(int position, int field) const;
    std::optional<qint32> IntegerAt(int position, int field) const;
    std::optional<int> TimeAt(int position, int field) const;
    bool IsNullAt(int position, int field) const;

    // The text of a field of a row handed out by ForEachRowInOrder, as AsText gives it.
    QByteArray FieldText(const Row& row, int field) const {
        return CellText(row[size_t(field)], schema_.fields[size_t(field)].type);
    }

    // Cursor over the rows that pass the filter, in the order of the active index.
    void First();
    bool Next(); // false (and Eof) when already on the last row
    bool Eof() const { return eof_; }
    int RowCount() const;
    int RecordNumber() const; // 1-based; 0 when the view is empty
    bool GoToRecord(int recordNumber);
    bool Locate(qint32 key); // by the table's key field, within the view
    Bookmark GetBookmark() const;
    bool GotoBookmark(const Bookmark& bookmark);
    // Row ids of the current view in order: a stable list to walk while posting.
    std::vector<Bookmark> ViewBookmarks() const;

    // The stored row with the given key, whatever the view shows; nullptr when none.
    const Row* RowWithKey(qint32 key) const;
    // Replaces the stored row with the given key as a whole, outside any edit and without
    // the post hooks (what undo and redo write back); an open edit is cancelled. The order
    // and the view follow, and the cursor stays on the row it was on.
    bool WriteRow(qint32 key, const Row& values);

    // Editing.
    bool Edit();
    void Insert();
    bool Post();
    void Cancel();
    State CurrentState() const { return state_; }
    bool Editing() const { return state_ != State::Browse; }
    void Empty();

    // Order.
    bool SetIndex(QByteArrayView indexName);
    QByteArray IndexName() const;
    void Close();
    void Open();
    bool IsOpen() const { return open_; }

    // Filter: "<field> <op> <integer>" with op one of = <> < > <= >=, or empty for none.
    bool SetFilterExpression(QByteArrayView expression);
    QByteArray FilterExpression() const { return filterText_; }
    void SetFiltered(bool on);
    bool Filtered() const { return filterOn_; }

    void SetAfterPost(std::function<void()> hook) { afterPost_ = std::move(hook); }
    // Runs at the start of every post, while the row can still be written, so that a
    // table can force values on the row being stored.
    void SetBeforePost(std::function<void()> hook) { beforePost_ = std::move(hook); }

    // Detaching a table from its grid: while disabled, no Changed() is emitted; enabling
    // again emits one Changed() if anything happened meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }

    // Every row in the order of the active index, ignoring the filter.
    template <typename F> void ForEachRowInOrder(F visit) const {
        for (int id : order_) {
            visit(rows_[size_t(id)]);
        }
    }

  signals:
    void Changed();

  private:
    struct Filter {
        int field = -1;
        enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
        qint32 value = 0;
    };

    const Row& CurrentRow() const;
    bool Less(int a, int b) const;
    bool LessRow(const Row& a, int aId, const Row& b, int bId) const;
    bool Passes(const Row& row) const;
    int PositionOf(const std::vector<int>& list, const Row& row, int rowId) const;
    void RebuildOrder();
    void RebuildView();
    const std::vector<int>& View() const { return filterOn_ && filter_ ? view_ : order_; }
    void PlaceCursorOn(int rowId, int fallbackPosition);
    int RowIdWithKey(qint32 key) const;
    void Touch();
    static std::optional<qint32> CellInteger(const Cell& cell, FieldType type);
    QByteArray CellText(const Cell& cell, FieldType type) const;

    const TableSchema& schema_;
    std::vector<Row> rows_;
    std::vector<int> order_; // all row ids, in index order
    std::vector<int> view_;  // row ids passing the filter, in index order
    std::vector<bool> readOnly_;
    int index_ = -1;
    std::optional<Filter> filter_;
    QByteArray filterText_;
    bool filterOn_ = false;
    bool open_ = true;

    int cursor_ = -1; // position in View()
    bool eof_ = false;
    State state_ = State::Browse;
    Row buffer_;
    quint64 generation_ = 1;

    int disabled_ = 0;
    bool dirtyWhileDisabled_ = false;
    std::function<void()> afterPost_;
    std::function<void()> beforePost_;
};
