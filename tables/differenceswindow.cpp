/*
 * Shows a comparison's differences in a window with a summary, a row of table filters, a sortable
 * list, a message line and the commands. The list is a DifferencesFilter over a DifferencesModel;
 * table radios and the pending-only box set the filter, and the selection decides ChosenRows. Send
 * and Take hand the chosen work to the caller's sendItems and takeValues and write the outcome
 * back into the model and the message. The project's current values come from valuesNow, pulled on
 * activation, before and after commands and through ScheduleRefresh, except while a command runs.
 */
#include "differenceswindow.h"

#include "celleditors.h"
#include "comparisonrecord.h"
#include "tablepalette.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Passes CountOf the three Polish forms of the noun, singular first, for it to choose by n.
QString DifferenceCount(int n) {
    return CountOf(n, QStringLiteral("różnica"), QStringLiteral("różnice"),
                   QStringLiteral("różnic"));
}

QString SummaryText(const ProjectComparison& c) {
    const QString compared =
        QStringLiteral("Porównano %1")
            .arg(CountOf(c.comparedItems, QStringLiteral("pozycję"), QStringLiteral("pozycje"),
                         QStringLiteral("pozycji")));
    // Equal comparisons get a short summary; otherwise the count of differences and of the items
    // they are in, with the reason for anything not compared on a second line.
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

QString Values(int n) {
    return CountOf(n, QStringLiteral("wartość"), QStringLiteral("wartości"),
                   QStringLiteral("wartości"));
}

QString Items(int n) {
    return CountOf(n, QStringLiteral("pozycję"), QStringLiteral("pozycje"),
                   QStringLiteral("pozycji"));
}

// At most a few named, then how many more.
QString Named(const QStringList& names) {
    // With seven names, the first five are joined and " i 2 innych" follows.
    constexpr int kNamed = 5;
    QString text = names.mid(0, kNamed).join(QStringLiteral(", "));
    if (names.size() > kNamed) {
        text += QStringLiteral(" i %1 innych").arg(names.size() - kNamed);
    }
    return text;
}

// chosenItems is the number of distinct items asked for, so an interrupted send reports how many
// of them went. A complete send reports either that nothing was read back, that all came back
// equal, or the unequal values with secret ones masked.
QString SendMessage(const DifferencesSendResult& result, int chosenItems) {
    const int sent = int(result.sent.size());
    if (!result.complete) {
        return QStringLiteral("Wysłano %1 z %2; wysyłanie przerwano.")
            .arg(sent)
            .arg(Items(chosenItems));
    }
    QString text;
    if (!result.readBack) {
        text = QStringLiteral("Wysłano %1; odczytu z centrali nie dokończono, więc wysłanych "
                              "wartości nie sprawdzono.")
                   .arg(Items(sent));
    } else if (result.check.Equal()) {
        text = QStringLiteral("Wysłano %1 i odczytano je z centrali: zgodne z projektem.")
                   .arg(Items(sent));
    } else {
        QStringList unequal;
        for (const Difference& d : result.check.unequal) {
            unequal << QStringLiteral("%1 %2: centrala ma „%3”")
                           .arg(ItemName(d), d.fieldText,
                                d.secret ? QStringLiteral("***") : d.second);
        }
        text = QStringLiteral("Wysłano %1; po odczycie z centrali różnią się od projektu: %2.")
                   .arg(Items(sent), Named(unequal));
    }
    // Unchecked values are mentioned only after a read back, since without one nothing was checked
    // at all.
    if (result.readBack && !result.check.unchecked.empty()) {
        text += QStringLiteral(" Haseł poziomów nie sprawdzono: centrala ich nie oddaje.");
    }
    return text;
}

} // namespace

DifferencesWindow::DifferencesWindow(const ProjectComparison& comparison, bool withPanel,
                                     const QString& against, bool colourDisplay, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    // Closing only hides the window, so the object and the states of its rows remain for the
    // caller to show again.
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
    // Ids are shifted by 2 because QButtonGroup::addButton treats -1 as a request for an automatic
    // id; -2 and -1 become 0 and 1, and TableButton and the idClicked handler undo the shift.
    auto addTable = [&](int id, const QString& caption) {
        auto* radio = new QRadioButton(caption, this);
        tables_->addButton(radio, id + 2);
        tableRow->addWidget(radio);
        return radio;
    };
    // Checked to match the filter's default of every table.
    addTable(-2, QStringLiteral("Wszystkie (%1)").arg(comparison.differences.size()))
        ->setChecked(true);
    for (const TableDifferences& t : comparison.PerTable()) {
        QAbstractButton* radio = addTable(
            t.id ? int(*t.id) : -1, QStringLiteral("%1 (%2)").arg(t.table).arg(t.differences));
        radio->setToolTip(QStringLiteral("%1 w %2").arg(DifferenceCount(t.differences),
                                                        CountOf(t.items, QStringLiteral("pozycji"),
                                                                QStringLiteral("pozycjach"),
                                                                QStringLiteral("pozycjach"))));
        // A table listed with no differences cannot be chosen.
        radio->setEnabled(t.differences > 0);
    }
    tableRow->addStretch(1);
    column->addLayout(tableRow);
    connect(tables_, &QButtonGroup::idClicked, this, [this](int id) {
        filter_->SetTable(id - 2);
        // The chosen rows depend on what is visible, so the buttons follow the filter.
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
    // Sorting by ItemColumn uses SortRole, which orders by table send order and then key.
    list_->sortByColumn(DifferencesModel::ItemColumn, Qt::AscendingOrder);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    // Sized once to the first contents; later values do not resize the columns.
    list_->resizeColumnsToContents();
    column->addWidget(list_, 1);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DifferencesWindow::UpdateButtons);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("Komunikat"));
    message_->setAccessibleName(QStringLiteral("Komunikat"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    pendingOnly_ = new QCheckBox(QStringLiteral("Tylko niezałatwione"), this);
    connect(pendingOnly_, &QCheckBox::toggled, this, [this](bool on) {
        filter_->SetPendingOnly(on);
        UpdateButtons();
    });
    buttons->addWidget(pendingOnly_);
    buttons->addStretch(1);
    // Without a panel there is no send button, and sendButton_ stays null; UpdateButtons and
    // Take's message test it.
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

// Falls back to every visible row when nothing is selected, maps proxy rows to model rows, and
// keeps only open ones in ascending order. The set removes any duplicates. A selection of rows
// already done therefore yields nothing and disables the commands.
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
    std::vector<int> open;
    for (int row : rows) {
        if (model_->IsOpen(row)) {
            open.push_back(row);
        }
    }
    return open;
}

void DifferencesWindow::RefreshValuesNow() {
    // While a command runs, its rows keep the value they had when it began: a taken row
    // shows the value it replaced.
    if (valuesNow && !acting_) {
        model_->SetValuesNow(valuesNow(model_->Comparison().differences));
    }
}

// Several calls before the event loop runs again coalesce into one refresh through a zero-delay
// timer.
void DifferencesWindow::ScheduleRefresh() {
    // A bulk edit changes many rows: the list is brought up to date once.
    if (!refreshPending_) {
        refreshPending_ = true;
        QTimer::singleShot(0, this, [this] {
            refreshPending_ = false;
            RefreshValuesNow();
        });
    }
}

void DifferencesWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Edits made in other windows while this one was in the background show once it becomes
    // active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        RefreshValuesNow();
    }
}

void DifferencesWindow::Send() {
    // Brings the values up to date so the rows chosen show what will actually be sent.
    RefreshValuesNow();
    const std::vector<int> rows = ChosenRows();
    if (rows.empty() || !sendItems) {
        return;
    }
    std::vector<DiffItem> items;
    // Several fields of one item are separate rows but are sent as that item once.
    for (int row : rows) {
        const DiffItem item = model_->At(row).item;
        if (std::find(items.begin(), items.end(), item) == items.end()) {
            items.push_back(item);
        }
    }
    // acting_ blocks refreshes during the call, so a refresh from a change the send causes cannot
    // alter the rows before they are marked.
    acting_ = true;
    const DifferencesSendResult result = sendItems(items);
    acting_ = false;
    // A declined send marks nothing and leaves the last message.
    if (result.declined) {
        return;
    }
    // The check is passed only when a read back happened, so without one the rows become merely
    // Sent.
    model_->MarkSent(result.sent, result.readBack ? &result.check : nullptr);
    message_->setText(SendMessage(result, int(items.size())));
    UpdateButtons();
}

void DifferencesWindow::Take() {
    RefreshValuesNow();
    const std::vector<int> rows = ChosenRows();
    if (rows.empty() || !takeValues) {
        return;
    }
    // A value the user changed after the comparison is the user's: a take leaves it, and
    // says so.
    std::vector<Difference> chosen;
    std::vector<int> taking;
    QStringList changed;
    // Rows edited since the comparison are set aside, so only rows still holding the compared
    // value are passed to takeValues.
    for (int row : rows) {
        const Difference& d = model_->At(row);
        if (model_->ChangedSince(row)) {
            changed << QStringLiteral("%1 %2").arg(ItemName(d), d.fieldText);
        } else {
            chosen.push_back(d);
            taking.push_back(row);
        }
    }
    int taken = 0;
    if (!chosen.empty()) {
        acting_ = true;
        // The new comparison decides which rows became Taken; a row whose difference remains stays
        // open.
        const ProjectComparison remaining = takeValues(chosen);
        acting_ = false;
        model_->MarkTakenUnless(remaining, taking);
        for (int row : taking) {
            taken += model_->StateOf(row) == DifferenceState::Taken ? 1 : 0;
        }
    }
    QStringList text;
    // The taken count is reported when something was taken or nothing was skipped, so a take that
    // only skipped rows reports just the skips.
    if (taken > 0 || changed.isEmpty()) {
        text << QStringLiteral("Przyjęto do projektu %1.").arg(Values(taken));
    }
    if (!changed.isEmpty()) {
        text << QStringLiteral("Pominięto, bo zmieniono je w projekcie po porównaniu: %1. "
                               "Wartość projektu zostaje; aby przyjąć wartość %2, porównaj "
                               "ponownie.")
                    .arg(Named(changed),
                         sendButton_ ? QStringLiteral("centrali") : QStringLiteral("pliku"));
    }
    message_->setText(text.join(QChar(' ')));
    // Refreshed after acting_ is cleared, so the rows still open show the project's values after
    // the take; rows now Taken keep the value they replaced.
    RefreshValuesNow();
    UpdateButtons();
}

// Both commands act on ChosenRows, so they are enabled exactly when it is not empty.
void DifferencesWindow::UpdateButtons() {
    const bool any = !ChosenRows().empty();
    if (sendButton_) {
        sendButton_->setEnabled(any);
    }
    takeButton_->setEnabled(any);
}
