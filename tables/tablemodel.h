#pragma once

#include "tabledescription.h"
#include "tables.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class LivePlanCheck;
class TableStore;
struct CellMark;

struct GridColumn {
    int field = 0;
    QString title;
    QString hint;        // title hint; empty for none
    int designWidth = 0; // 0: the grid's default width
    ColumnKind kind = ColumnKind::ReadOnly;
    CellRule rule = nullptr;      // the cell's state by its row; none: always Normal
    Qt::Alignment alignment = {}; // empty: numbers right, text left
};

// The Qt model of a table window's grid: the rows of the table store's current view (its
// filter and order), one model row per view position, never a copy of the data. Values
// of the row being edited come from the store's edit buffer.
//
// The store announces every change with one Changed(); the model then compares the view's
// keys with the ones it showed. Values only: dataChanged for the cells whose shown value
// changed, one range per run of rows. Rows moved, hidden or shown: a layout change that
// carries every persistent index (the grid's selection, its current cell) to its row's
// new place by key, or drops it when the row left the view; it is marked as a vertical
// sort only when the same rows are shown in another order. So selection and current row
// survive posts, sorting, filtering, propagation and tables rebuilt by a transfer.
class TableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // The raw stored bytes of a cell (QByteArray), whatever the column's kind.
    static constexpr int StoredTextRole = Qt::UserRole + 1;
    // The cell's CellState (int), by its column's rule.
    static constexpr int CellStateRole = Qt::UserRole + 2;
    // The Severity (int) of the most severe finding of the plan's check about the cell;
    // none when no finding concerns it. Its sentences are the cell's hint (Qt::ToolTipRole
    // while hints are shown) and its accessible description.
    static constexpr int FindingRole = Qt::UserRole + 3;

    TableModel(TableStore& store, TableId table, std::vector<GridColumn> columns,
               QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edit role: an int stores a code or number (msecs for a time field), a QString text
    // (as Windows-1250), a QByteArray the bytes as given. Check state role: 1 or 0. The
    // row goes into the store's editing state; it is stored by submit().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Posts the row being edited (Enter in an editor, moving to another row); false when
    // the table refused the row.
    bool submit() override;
    // Cancels the edit of the row being edited (Escape).
    void revert() override;

    TableStore& Store() const { return store_; }
    TableId Table() const { return table_; }
    const GridColumn& Column(int column) const { return columns_[size_t(column)]; }
    int FieldOf(int column) const { return columns_[size_t(column)].field; }

    // Key number of the row at a view position, and the position of a key (-1: not shown).
    int KeyAt(int row) const;
    int RowOfKey(int key) const;

    // A field of a row as the grid shows it: the edit buffer for the row being edited.
    QByteArray StoredText(int row, int field) const;
    std::optional<qint32> IntegerValue(int row, int field) const; // empty: null or no number
    bool IsNull(int row, int field) const;
    CellState StateOf(int row, int column) const;
    // The mark of the plan's check on a cell; none without a finding about it.
    const CellMark* MarkAt(int row, int column) const;
    // The row whose edit is pending in the store, -1 for none.
    int EditedRow() const;

    void SetHintsShown(bool on);
    // The check whose findings mark the cells; the marks follow its updates.
    void SetPlanCheck(LivePlanCheck* check);
    // Runs the window's pending-edit post (false: refused); set by the window.
    void SetPostPendingEdit(std::function<bool()> post) { postPendingEdit_ = std::move(post); }

    // Brings the model in line with the store (also run on every Changed()).
    void Refresh();

  private:
    // What a cell shows, as last announced.
    struct Shown {
        QByteArray text;
        bool isNull = true;
        CellState state = CellState::Normal;
        int finding = -1; // the finding's Severity, -1 for none
        QString findingText;
        bool operator==(const Shown& other) const = default;
    };

    std::vector<int> ReadKeys() const;
    void IndexKeys();
    Shown ShownAt(int row, int column) const;
    void TakeSnapshot();
    // Compares the rows [first, last] with what was shown and announces the changed cells.
    void AnnounceChanges(int first, int last);

    TableStore& store_;
    TableId table_;
    std::vector<GridColumn> columns_;
    std::vector<int> keys_;     // key of each view position
    std::vector<int> rowOfKey_; // view position by key, -1 when hidden
    int keyField_;
    bool hintsShown_ = true;
    std::function<bool()> postPendingEdit_;
    LivePlanCheck* planCheck_ = nullptr;
    std::vector<Shown> shown_; // row by row, one entry per column
};
