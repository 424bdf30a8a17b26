/*
 * Holds the differences of one comparison as table rows, with a state per row and its own copies
 * of the two values shown. The window feeds it the project's current values through SetValuesNow,
 * the results of sends through MarkSent and the results of takes through MarkTakenUnless. Each
 * change emits dataChanged for the row, so DifferencesFilter re-filters and re-sorts. A row counts
 * as open while Pending or SentDiffers; only open rows take new values or new states.
 */
#include "differencesmodel.h"

#include <algorithm>

// Every row starts Pending; first_ and second_ start as the compared values and then move apart
// from comparison_, which stays as it was compared.
DifferencesModel::DifferencesModel(const ProjectComparison& comparison, const QString& secondTitle,
                                   QObject* parent)
    : QAbstractTableModel(parent), comparison_(comparison),
      states_(comparison.differences.size(), DifferenceState::Pending), secondTitle_(secondTitle) {
    for (const Difference& d : comparison_.differences) {
        first_.push_back(d.first);
        second_.push_back(d.second);
    }
}

int DifferencesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(comparison_.differences.size());
}

int DifferencesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString DifferencesModel::Shown(const Difference& d, const QString& value) const {
    return d.secret && maskSecrets_ ? MaskedDifferenceValue(value) : value;
}

bool DifferencesModel::IsOpen(int row) const {
    const DifferenceState state = StateOf(row);
    return state == DifferenceState::Pending || state == DifferenceState::SentDiffers;
}

// first_ tracks the value now while comparison_ keeps the compared one, so a difference between
// them means the user edited the row after comparing; rows done never count.
bool DifferencesModel::ChangedSince(int row) const {
    return IsOpen(row) && first_[size_t(row)] != At(row).first;
}

QString DifferencesModel::StateText(int row) const {
    switch (StateOf(row)) {
    case DifferenceState::Pending:
        return ChangedSince(row) ? QStringLiteral("zmieniono w projekcie po porównaniu")
                                 : QString();
    case DifferenceState::Sent:
        return QStringLiteral("wysłano, nie sprawdzono");
    case DifferenceState::Checked:
        return QStringLiteral("wysłano i sprawdzono");
    case DifferenceState::SentDiffers:
        return ChangedSince(row) ? QStringLiteral("wysłano, odczyt różny; zmieniono w projekcie")
                                 : QStringLiteral("wysłano, odczyt różny");
    case DifferenceState::Taken:
        return QStringLiteral("przyjęto");
    }
    return {};
}

void DifferencesModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

// Stops at the shorter of the rows and the values; only open rows whose value really changed are
// updated and repainted.
void DifferencesModel::SetValuesNow(const std::vector<QString>& values) {
    for (int row = 0; row < rowCount() && row < int(values.size()); ++row) {
        if (IsOpen(row) && first_[size_t(row)] != values[size_t(row)]) {
            first_[size_t(row)] = values[size_t(row)];
            RowChanged(row);
        }
    }
}

QVariant DifferencesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Difference& d = At(index.row());
    const DifferenceState state = StateOf(index.row());
    const int column = index.column();
    const bool values = column == FirstColumn || column == SecondColumn;
    // A row done greys every cell; otherwise only the two value cells are marked, and only while
    // they still differ, which for SentDiffers compares against the value read back.
    const CellState cell = !IsOpen(index.row()) ? CellState::Greyed
                           : values && first_[size_t(index.row())] != second_[size_t(index.row())]
                               ? CellState::Differs
                               : CellState::Normal;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case TableColumn:
            return d.table;
        case ItemColumn:
            return d.itemText;
        case FieldColumn:
            return d.fieldText;
        case FirstColumn:
            return Shown(d, first_[size_t(index.row())]);
        case SecondColumn:
            return Shown(d, second_[size_t(index.row())]);
        case StateColumn:
            return StateText(index.row());
        }
        return {};
    case CellStateRole:
        return int(cell);
    case SortRole:
        switch (column) {
        case TableColumn:
            return SendOrderOf(d.item.table);
        case ItemColumn:
            // Within a table by key; the settings keep their own order.
            return SendOrderOf(d.item.table) * 100000 + d.item.key;
        case StateColumn:
            return int(state);
        default:
            // Columns without a sort key sort by their display text.
            return data(index, Qt::DisplayRole);
        }
    case TableRole:
        return d.item.table ? int(*d.item.table) : -1;
    case Qt::TextAlignmentRole:
        return column == ItemColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant DifferencesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case TableColumn:
        return QStringLiteral("Tabela");
    case ItemColumn:
        return QStringLiteral("Pozycja");
    case FieldColumn:
        return QStringLiteral("Pole");
    case FirstColumn:
        return QStringLiteral("Projekt");
    case SecondColumn:
        return secondTitle_;
    case StateColumn:
        return QStringLiteral("Stan");
    }
    return {};
}

// Repaints only the two value columns, and only when the setting changes and there are rows to
// repaint.
void DifferencesModel::SetMaskSecrets(bool on) {
    if (maskSecrets_ != on && rowCount() > 0) {
        maskSecrets_ = on;
        emit dataChanged(index(0, FirstColumn), index(rowCount() - 1, SecondColumn));
    }
    maskSecrets_ = on;
}

// Items match by item alone, so every open field of a sent item is marked. With no check a row is
// Sent. With one, it is Checked if it came back equal, or SentDiffers if the check lists the same
// item and field as unequal; SentDiffers shows the panel's value and stays open. Otherwise it
// remains Sent.
void DifferencesModel::MarkSent(const std::vector<DiffItem>& items, const ReadBackCheck* check) {
    for (int row = 0; row < rowCount(); ++row) {
        const Difference& d = At(row);
        if (!IsOpen(row) || std::find(items.begin(), items.end(), d.item) == items.end()) {
            continue;
        }
        DifferenceState state = DifferenceState::Sent;
        if (check && check->CameBackEqual(d)) {
            state = DifferenceState::Checked;
        } else if (check) {
            const auto read = std::find_if(
                check->unequal.begin(), check->unequal.end(),
                [&](const Difference& u) { return u.item == d.item && u.field == d.field; });
            if (read != check->unequal.end()) {
                state = DifferenceState::SentDiffers;
                second_[size_t(row)] = read->second;
            }
        }
        states_[size_t(row)] = state;
        RowChanged(row);
    }
}

// Rows out of range or already done are skipped; a row becomes Taken only when no difference of
// the same item and field remains, so a take that did not land leaves the row open.
void DifferencesModel::MarkTakenUnless(const ProjectComparison& remaining,
                                       const std::vector<int>& rows) {
    for (int row : rows) {
        if (row < 0 || row >= rowCount() || !IsOpen(row)) {
            continue;
        }
        const Difference& d = At(row);
        const bool stillDiffers = std::any_of(
            remaining.differences.begin(), remaining.differences.end(),
            [&](const Difference& r) { return r.item == d.item && r.field == d.field; });
        if (!stillDiffers) {
            states_[size_t(row)] = DifferenceState::Taken;
            RowChanged(row);
        }
    }
}

// SentDiffers rows count too, as they are still to do.
int DifferencesModel::PendingCount() const {
    int open = 0;
    for (int row = 0; row < rowCount(); ++row) {
        open += IsOpen(row) ? 1 : 0;
    }
    return open;
}

DifferencesFilter::DifferencesFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(DifferencesModel::SortRole);
    // Dynamic so a dataChanged from a state change re-filters rows under the pending-only filter
    // and re-sorts them.
    setDynamicSortFilter(true);
}

void DifferencesFilter::SetTable(int table) {
    table_ = table;
    invalidateFilter();
}

void DifferencesFilter::SetPendingOnly(bool on) {
    pendingOnly_ = on;
    invalidateFilter();
}

bool DifferencesFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    // TableRole is read from column 0; -2 accepts every row, otherwise the number must match, -1
    // selecting the global settings.
    if (table_ != -2 && index.data(DifferencesModel::TableRole).toInt() != table_) {
        return false;
    }
    const auto* model = qobject_cast<const DifferencesModel*>(sourceModel());
    // The pending-only test needs the DifferencesModel; with another source model it is not
    // applied.
    if (pendingOnly_ && model && !model->IsOpen(sourceRow)) {
        return false;
    }
    return true;
}
