#pragma once

#include "projectdiff.h"
#include "tablemodel.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

// What became of a difference since the comparison.
enum class DifferenceState {
    Pending,     // still differs
    Sent,        // the project's value went to the panel; not read back
    Checked,     // sent, and read back from the panel as the project holds it
    SentDiffers, // sent, but read back otherwise: still to do
    Taken,       // the other side's value came into the project
};

// The differences of one comparison, one a row: table, item, field, the project's value,
// the other side's value and what was done with it.
class DifferencesModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { TableColumn, ItemColumn, FieldColumn, FirstColumn, SecondColumn, StateColumn };
    static constexpr int kColumns = 6;
    // The cell's CellState, under the table windows' role: the two values of a pending
    // difference differ, every cell of a row done is greyed.
    static constexpr int CellStateRole = TableModel::CellStateRole;
    // What the list sorts by: send order for the table, the key for the item.
    static constexpr int SortRole = Qt::UserRole + 21;
    // The row's table (a TableId's number), or -1 for a global setting.
    static constexpr int TableRole = Qt::UserRole + 22;

    DifferencesModel(const ProjectComparison& comparison, const QString& secondTitle,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const Difference& At(int row) const { return comparison_.differences[size_t(row)]; }
    DifferenceState StateOf(int row) const { return states_[size_t(row)]; }
    const ProjectComparison& Comparison() const { return comparison_; }
    // Level passwords shown as asterisks.
    void SetMaskSecrets(bool on);

    // Still to do: pending, or sent and read back otherwise.
    bool IsOpen(int row) const;
    // The project's value of an open row was changed since the comparison: the row shows
    // the value now, which a send sends and a take leaves alone.
    bool ChangedSince(int row) const;
    // The project's value of each difference now (ValuesNow); rows done keep theirs.
    void SetValuesNow(const std::vector<QString>& values);
    // The project's value the row shows: the value now for an open row, the value sent or
    // replaced for a row done.
    QString ProjectValue(int row) const { return first_[size_t(row)]; }

    // Marks the open differences of the items sent: checked or not equal after the read
    // back `check` (its panel value then shown), or only sent without one.
    void MarkSent(const std::vector<DiffItem>& items, const ReadBackCheck* check = nullptr);
    // Marks as taken the open differences that `remaining` (a comparison made after
    // taking) no longer holds.
    void MarkTakenUnless(const ProjectComparison& remaining, const std::vector<int>& rows);
    int PendingCount() const;

  private:
    QString Shown(const Difference& d, const QString& value) const;
    QString StateText(int row) const;
    void RowChanged(int row);

    ProjectComparison comparison_;
    std::vector<DifferenceState> states_;
    std::vector<QString> first_;  // the project's value shown
    std::vector<QString> second_; // the other side's value shown
    QString secondTitle_;
    bool maskSecrets_ = false;
};

// The list as the window shows it: one table or all, and the differences done shown or
// not; sorting by SortRole.
class DifferencesFilter : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    explicit DifferencesFilter(QObject* parent = nullptr);
    // -2: every table; -1: the global settings; else a TableId's number.
    void SetTable(int table);
    int Table() const { return table_; }
    void SetPendingOnly(bool on);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    int table_ = -2;
    bool pendingOnly_ = false;
};
