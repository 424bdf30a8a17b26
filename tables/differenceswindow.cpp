#include "differenceswindow.h"

#include "celleditors.h"
#include "comparisonrecord.h"
#include "tablepalette.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

QString DifferenceCount(int n) {
    return CountOf(n, QStringLiteral("różnica"), QStringLiteral("różnice"),
                   QStringLiteral("różnic"));
}

QString SummaryText(const ProjectComparison& c) {
    const QString compared =
        QStringLiteral("Porównano %1")
            .arg(CountOf(c.comparedItems, QStringLiteral("pozycję"), QStringLiteral("pozycje"),
                         QStringLiteral("pozycji")));
    QString text =
        c.Equal() ? compared + QStringLiteral(": brak różnic.")
                  : compared +
                        QStringLiteral(": %1 w %2.")
                            .arg(DifferenceCount(int(c.differences.size())))
                            .arg(CountOf(int(c.DifferingItems().size()), QStringLiteral("pozycji"),
                                         QStringLiteral("pozycjach"), QStringLiteral("pozycjach")));
    if (!c.notCompared.isEmpty()) {
        text += QChar('\n') + c.notCompared;
    }
    return text;
}

} // namespace

DifferencesWindow::DifferencesWindow(const ProjectComparison& comparison, bool withPanel,
                                     const QString& against, bool colourDisplay, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(withPanel ? QStringLiteral("Różnice: projekt i centrala")
                             : QStringLiteral("Różnice: projekt i plik %1").arg(against));
    resize(720, 460);
    const QString secondTitle = withPanel ? QStringLiteral("Centrala") : QStringLiteral("Plik");
    model_ = new DifferencesModel(comparison, secondTitle, this);
    filter_ = new DifferencesFilter(this);
    filter_->setSourceModel(model_);

    auto* column = new QVBoxLayout(this);
    summary_ = new QLabel(SummaryText(comparison), this);
    summary_->setObjectName(QStringLiteral("Podsumowanie"));
    summary_->setWordWrap(true);
    column->addWidget(summary_);

    // One radio per table with its count: the filter of the list.
    auto* tableRow = new QHBoxLayout;
    tables_ = new QButtonGroup(this);
    auto addTable = [&](int id, const QString& caption) {
        auto* radio = new QRadioButton(caption, this);
        tables_->addButton(radio, id + 2);
        tableRow->addWidget(radio);
        return radio;
    };
    addTable(-2, QStringLiteral("Wszystkie (%1)").arg(comparison.differences.size()))
        ->setChecked(true);
    for (const TableDifferences& t : comparison.PerTable()) {
        QAbstractButton* radio = addTable(
            t.id ? int(*t.id) : -1, QStringLiteral("%1 (%2)").arg(t.table).arg(t.differences));
        radio->setToolTip(QStringLiteral("%1 w %2").arg(DifferenceCount(t.differences),
                                                        CountOf(t.items, QStringLiteral("pozycji"),
                                                                QStringLiteral("pozycjach"),
                                                                QStringLiteral("pozycjach"))));
        radio->setEnabled(t.differences > 0);
    }
    tableRow->addStretch(1);
    column->addLayout(tableRow);
    connect(tables_, &QButtonGroup::idClicked, this, [this](int id) {
        filter_->SetTable(id - 2);
        UpdateButtons();
    });

    list_ = new QTableView(this);
    list_->setAccessibleName(QStringLiteral("Różnice"));
    list_->setModel(filter_);
    // The table windows' cell painting: the differing values marked, rows done greyed.
    list_->setItemDelegate(new GridDelegate(
        [colourDisplay]() -> const TablePalette& { return TablePalette::For(colourDisplay); },
        false, list_));
    list_->setSortingEnabled(true);
    list_->sortByColumn(DifferencesModel::ItemColumn, Qt::AscendingOrder);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->resizeColumnsToContents();
    column->addWidget(list_, 1);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DifferencesWindow::UpdateButtons);

    auto* buttons = new QHBoxLayout;
    pendingOnly_ = new QCheckBox(QStringLiteral("Tylko niezałatwione"), this);
    connect(pendingOnly_, &QCheckBox::toggled, this, [this](bool on) {
        filter_->SetPendingOnly(on);
        UpdateButtons();
    });
    buttons->addWidget(pendingOnly_);
    buttons->addStretch(1);
    if (withPanel) {
        sendButton_ = new QPushButton(QStringLiteral("Wyślij różnice"), this);
        sendButton_->setToolTip(QStringLiteral(
            "Wysyła do centrali wartości projektu zaznaczonych pozycji (bez zaznaczenia: "
            "wszystkich widocznych)"));
        connect(sendButton_, &QPushButton::clicked, this, &DifferencesWindow::Send);
        buttons->addWidget(sendButton_);
    }
    takeButton_ = new QPushButton(withPanel ? QStringLiteral("Przyjmij z centrali")
                                            : QStringLiteral("Przyjmij z pliku"),
                                  this);
    takeButton_->setToolTip(
        QStringLiteral("Przyjmuje do projektu wartości %1 zaznaczonych różnic (bez zaznaczenia: "
                       "wszystkich widocznych)")
            .arg(withPanel ? QStringLiteral("centrali") : QStringLiteral("pliku")));
    connect(takeButton_, &QPushButton::clicked, this, &DifferencesWindow::Take);
    buttons->addWidget(takeButton_);
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes it as a dialog would; it asks nothing, so nothing is lost.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    buttons->addWidget(close);
    column->addLayout(buttons);
    UpdateButtons();
}

QAbstractButton* DifferencesWindow::TableButton(int table) const {
    return tables_->button(table + 2);
}

std::vector<int> DifferencesWindow::ChosenRows() const {
    std::set<int> rows;
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        for (int row = 0; row < filter_->rowCount(); ++row) {
            rows.insert(filter_->mapToSource(filter_->index(row, 0)).row());
        }
    } else {
        for (const QModelIndex& index : selected) {
            rows.insert(filter_->mapToSource(index).row());
        }
    }
    std::vector<int> pending;
    for (int row : rows) {
        if (model_->StateOf(row) == DifferenceState::Pending) {
            pending.push_back(row);
        }
    }
    return pending;
}

void DifferencesWindow::Send() {
    const std::vector<int> rows = ChosenRows();
    if (rows.empty() || !sendItems) {
        return;
    }
    std::vector<DiffItem> items;
    for (int row : rows) {
        const DiffItem item = model_->At(row).item;
        if (std::find(items.begin(), items.end(), item) == items.end()) {
            items.push_back(item);
        }
    }
    model_->MarkSent(sendItems(items));
    UpdateButtons();
}

void DifferencesWindow::Take() {
    const std::vector<int> rows = ChosenRows();
    if (rows.empty() || !takeValues) {
        return;
    }
    std::vector<Difference> chosen;
    for (int row : rows) {
        chosen.push_back(model_->At(row));
    }
    model_->MarkTakenUnless(takeValues(chosen), rows);
    UpdateButtons();
}

void DifferencesWindow::UpdateButtons() {
    const bool any = !ChosenRows().empty();
    if (sendButton_) {
        sendButton_->setEnabled(any);
    }
    takeButton_->setEnabled(any);
}
