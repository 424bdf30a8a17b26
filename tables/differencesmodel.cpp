#include "differencesmodel.h"

#include <algorithm>

DifferencesModel::DifferencesModel(const ProjectComparison& comparison, const QString& secondTitle,
                                   QObject* parent)
    : QAbstractTableModel(parent), comparison_(comparison),
      states_(comparison.differences.size(), DifferenceState::Pending), secondTitle_(secondTitle) {}

int DifferencesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(comparison_.differences.size());
}

int DifferencesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString DifferencesModel::Shown(const Difference& d, const QString& value) const {
    return d.secret && maskSecrets_ ? QString(value.size(), QChar('*')) : value;
}

QVariant DifferencesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Difference& d = At(index.row());
    const DifferenceState state = StateOf(index.row());
    const int column = index.column();
    const CellState cell = state != DifferenceState::Pending                 ? CellState::Greyed
                           : column == FirstColumn || column == SecondColumn ? CellState::Differs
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
            return Shown(d, d.first);
        case SecondColumn:
            return Shown(d, d.second);
        case StateColumn:
            return state == DifferenceState::Sent    ? QStringLiteral("wysłano")
                   : state == DifferenceState::Taken ? QStringLiteral("przyjęto")
                                                     : QString();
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

void DifferencesModel::SetMaskSecrets(bool on) {
    if (maskSecrets_ != on && rowCount() > 0) {
        maskSecrets_ = on;
        emit dataChanged(index(0, FirstColumn), index(rowCount() - 1, SecondColumn));
    }
    maskSecrets_ = on;
}

void DifferencesModel::MarkSent(const std::vector<DiffItem>& items) {
    for (int row = 0; row < rowCount(); ++row) {
        if (states_[size_t(row)] == DifferenceState::Pending &&
            std::find(items.begin(), items.end(), At(row).item) != items.end()) {
            states_[size_t(row)] = DifferenceState::Sent;
            emit dataChanged(index(row, 0), index(row, kColumns - 1));
        }
    }
}

void DifferencesModel::MarkTakenUnless(const ProjectComparison& remaining,
                                       const std::vector<int>& rows) {
    for (int row : rows) {
        if (row < 0 || row >= rowCount() || states_[size_t(row)] != DifferenceState::Pending) {
            continue;
        }
        const Difference& d = At(row);
        const bool stillDiffers = std::any_of(
            remaining.differences.begin(), remaining.differences.end(),
            [&](const Difference& r) { return r.item == d.item && r.field == d.field; });
        if (!stillDiffers) {
            states_[size_t(row)] = DifferenceState::Taken;
            emit dataChanged(index(row, 0), index(row, kColumns - 1));
        }
    }
}

int DifferencesModel::PendingCount() const {
    return int(std::count(states_.begin(), states_.end(), DifferenceState::Pending));
}

DifferencesFilter::DifferencesFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(DifferencesModel::SortRole);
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
    if (table_ != -2 && index.data(DifferencesModel::TableRole).toInt() != table_) {
        return false;
    }
    if (pendingOnly_ &&
        index.siblingAtColumn(DifferencesModel::StateColumn).data().toString() != QString()) {
        return false;
    }
    return true;
}
