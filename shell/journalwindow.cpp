/*
 * Shows a project's journal as a list, newest entry first, with a filter by event kind and a
 * status text about the journal file and the hand-over state. Reload reads the entries into
 * entries_ and rebuilds the rows in reverse, so row i always stands for entries_[size-1-i].
 * ApplyFilter, Chosen and UpdateButtons all depend on that mapping. The buttons forward one or two
 * selected entries to the callbacks set by the owner.
 */
#include "journalwindow.h"

#include "projectjournal.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The filter box lists these kinds after "Wszystkie", in this order. Each item's data is the
// event's integer value, and data 0 means no filter.
constexpr JournalEvent kKinds[] = {
    JournalEvent::Save,   JournalEvent::Send,   JournalEvent::Read,     JournalEvent::Compare,
    JournalEvent::Import, JournalEvent::Report, JournalEvent::HandOver, JournalEvent::Moved};

enum Column { Number, Time, What, Who, Outcome, ProjectSum, PanelSum, ColumnCount };

QString WhatText(const JournalEntry& e) {
    const QString event = JournalEventText(e.event);
    // An entry with no detail shows just the event text; otherwise it shows "event: detail".
    return e.what.isEmpty() ? event : QStringLiteral("%1: %2").arg(event, e.what);
}

QString WhoText(const JournalEntry& e) {
    // Builds "user@host (engineer)"; the host part and the engineer part are each left out when
    // empty.
    QString who = e.user;
    if (!e.host.isEmpty()) {
        who += QLatin1Char('@') + e.host;
    }
    if (!e.engineer.isEmpty()) {
        who += QStringLiteral(" (%1)").arg(e.engineer);
    }
    return who;
}

QString OutcomeText(const JournalEntry& e) {
    QString text = e.OutcomeText();
    // A negative itemsAll means the entry carries no item count. A negative itemsDone is shown as
    // 0, so itemsDone -1 with itemsAll 12 reads " (0 z 12)".
    if (e.itemsAll >= 0) {
        text += QStringLiteral(" (%1 z %2)").arg(std::max(e.itemsDone, 0)).arg(e.itemsAll);
    }
    return text;
}

} // namespace

JournalWindow::JournalWindow(const ProjectJournal& journal, QWidget* parent)
    : QWidget(parent, Qt::Window), journal_(journal) {
    setWindowTitle(QStringLiteral("Dziennik projektu"));
    // The window deletes itself when closed, so its owner must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* kindLabel = new QLabel(QStringLiteral("&Rodzaj:"), this);
    kind_ = new QComboBox(this);
    kind_->setAccessibleName(QStringLiteral("Rodzaj wpisów"));
    kind_->addItem(QStringLiteral("Wszystkie"), 0);
    for (JournalEvent event : kKinds) {
        kind_->addItem(JournalEventText(event), int(event));
    }
    kindLabel->setBuddy(kind_);
    top->addWidget(kindLabel);
    top->addWidget(kind_);
    top->addStretch(1);
    column->addLayout(top);

    list_ = new QTreeWidget(this);
    list_->setAccessibleName(QStringLiteral("Wpisy dziennika"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Czas"),
                            QStringLiteral("Zdarzenie"), QStringLiteral("Kto"),
                            QStringLiteral("Wynik"), QStringLiteral("Suma projektu"),
                            QStringLiteral("Suma centrali")});
    column->addWidget(list_, 1);

    state_ = new QLabel(this);
    state_->setTextFormat(Qt::PlainText); // paths and reasons, shown as they are
    state_->setWordWrap(true);
    state_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(state_);

    auto* buttons = new QHBoxLayout;
    compare_ = new QPushButton(QStringLiteral("Porównaj z &projektem"), this);
    compareTwo_ = new QPushButton(QStringLiteral("Porównaj &wybrane"), this);
    open_ = new QPushButton(QStringLiteral("&Otwórz jako nowy projekt"), this);
    handOver_ = new QPushButton(QStringLiteral("Oznacz &stan odbioru"), this);
    auto* close = new QPushButton(QStringLiteral("&Zamknij"), this);
    compare_->setToolTip(QStringLiteral("Różnice między projektem a konfiguracją wpisu"));
    compareTwo_->setToolTip(QStringLiteral("Różnice między konfiguracjami dwóch wpisów"));
    open_->setToolTip(QStringLiteral("Konfiguracja wpisu jako nowy, niezapisany projekt"));
    handOver_->setToolTip(
        QStringLiteral("Konfiguracja wpisu jako przekazana przy odbiorze (nowy wpis)"));
    for (QPushButton* b : {compare_, compareTwo_, open_, handOver_, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch goes before the fifth button, which pushes "Zamknij" to the right and keeps the
    // four commands on the left.
    buttons->insertStretch(4, 1);
    column->addLayout(buttons);

    connect(kind_, &QComboBox::currentIndexChanged, this, &JournalWindow::ApplyFilter);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &JournalWindow::UpdateButtons);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Runs a callback only when exactly one visible entry is selected and the callback has been
    // set; otherwise the click does nothing.
    const auto one = [this](const std::function<void(const JournalEntry&)>& command) {
        const std::vector<JournalEntry> chosen = Chosen();
        if (chosen.size() == 1 && command) {
            command(chosen.front());
        }
    };
    connect(compare_, &QPushButton::clicked, this, [this, one] { one(compareWithProject); });
    connect(open_, &QPushButton::clicked, this, [this, one] { one(openAsNew); });
    connect(handOver_, &QPushButton::clicked, this, [this, one] { one(markHandOver); });
    connect(compareTwo_, &QPushButton::clicked, this, [this] {
        const std::vector<JournalEntry> chosen = Chosen();
        if (chosen.size() == 2 && compareEntries) {
            // Chosen() follows list order, newest first, so chosen[1] is the one earlier in
            // entries_ and is passed as the first argument.
            compareEntries(chosen[1], chosen[0]);
        }
    });
    resize(900, 420);
    list_->setFocus();
    Reload();
}

void JournalWindow::Reload() {
    // The choice survives a reload (an entry added, the project edited meanwhile).
    std::vector<int> chosen;
    for (const JournalEntry& e : Chosen()) {
        chosen.push_back(e.number);
    }
    // The current row is remembered by its entry number, kept in the item's user data. 0 stands
    // for no current row.
    const int current =
        list_->currentItem() ? list_->currentItem()->data(Number, Qt::UserRole).toInt() : 0;
    QString problem;
    entries_ = journal_.Entries().Entries(&problem);
    // Blocking signals stops the clearing and reselecting from calling UpdateButtons on every
    // change; ApplyFilter at the end updates the buttons once.
    const QSignalBlocker quiet(list_);
    list_->clear();
    // Walking entries_ backwards puts the last entry in the top row, which gives the index mapping
    // used by ApplyFilter and Chosen.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const JournalEntry& e = *it;
        auto* item = new QTreeWidgetItem(list_);
        item->setText(Number, QString::number(e.number));
        item->setText(Time, e.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        item->setText(What, WhatText(e));
        item->setText(Who, WhoText(e));
        item->setText(Outcome, OutcomeText(e));
        item->setText(ProjectSum, e.projectSum);
        item->setText(PanelSum, e.panelSum);
        item->setData(Number, Qt::UserRole, e.number);
        item->setTextAlignment(Number, Qt::AlignRight | Qt::AlignVCenter);
        if (e.number == current) {
            // NoUpdate makes the row current without changing the selection restored on the next
            // line.
            list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
        item->setSelected(std::find(chosen.begin(), chosen.end(), e.number) != chosen.end());
    }
    for (int c = 0; c < ColumnCount; ++c) {
        list_->resizeColumnToContents(c);
    }
    QStringList lines;
    const QString path = journal_.Entries().Path();
    lines << (path.isEmpty()
                  ? QStringLiteral("Projekt nie ma jeszcze pliku: wpisy są w pamięci do "
                                   "pierwszego zapisu.")
                  : QStringLiteral("Plik dziennika: %1").arg(QDir::toNativeSeparators(path)));
    if (!problem.isEmpty()) {
        lines << problem;
    }
    if (const auto broken = journal_.Broken()) {
        lines << QStringLiteral("Dziennik zmieniony poza programem od wpisu nr %1 (%2).")
                     .arg(broken->entry)
                     .arg(broken->reason);
    }
    // Only the last hand-over entry in entries_ is reported. Its marks field is shown as the
    // number of the entry whose configuration was handed over.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->event == JournalEvent::HandOver) {
            lines << QStringLiteral("Stan odbioru: konfiguracja wpisu nr %1 (oznaczono %2).")
                         .arg(it->marks)
                         .arg(it->time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
            break;
        }
    }
    state_->setText(lines.join(QLatin1Char('\n')));
    ApplyFilter();
}

void JournalWindow::ApplyFilter() {
    const int kind = kind_->currentData().toInt();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        // Row i stands for entries_[size-1-i]; for example, with 5 entries, row 0 is entries_[4].
        const JournalEntry& e = entries_[entries_.size() - 1 - size_t(i)];
        const bool hidden = kind != 0 && int(e.event) != kind;
        item->setHidden(hidden);
        // Hidden rows are deselected, so a filtered-out entry never stays chosen.
        if (hidden) {
            item->setSelected(false);
        }
    }
    // When the current row is hidden or missing, the first visible row becomes current. The
    // selection is untouched, and with nothing visible there is no current row.
    if (!list_->currentItem() || list_->currentItem()->isHidden()) {
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            if (!list_->topLevelItem(i)->isHidden()) {
                list_->setCurrentItem(list_->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    UpdateButtons();
}

std::vector<JournalEntry> JournalWindow::Chosen() const {
    std::vector<JournalEntry> chosen;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        // A hidden row counts as not chosen even if it is still selected.
        if (item->isSelected() && !item->isHidden()) {
            chosen.push_back(entries_[entries_.size() - 1 - size_t(i)]);
        }
    }
    return chosen;
}

void JournalWindow::UpdateButtons() {
    const std::vector<JournalEntry> chosen = Chosen();
    // An entry without a configuration hash has no stored configuration, so it cannot be compared,
    // opened or marked. A pair is compared only when both entries have one.
    const auto kept = [](const JournalEntry& e) { return !e.configurationHash.isEmpty(); };
    const bool one = chosen.size() == 1 && kept(chosen[0]);
    compare_->setEnabled(one);
    open_->setEnabled(one);
    handOver_->setEnabled(one);
    compareTwo_->setEnabled(chosen.size() == 2 && kept(chosen[0]) && kept(chosen[1]));
}
