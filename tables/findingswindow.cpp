/*
 * Shows the current result of a LivePlanCheck as a tree with one bold heading per severity that
 * has findings. Under each heading is a row per finding with its code, places and text, and one
 * child row per place when a finding has more than one. Refresh rebuilds the tree from a copy of
 * the check's findings each time the check emits Updated, and tries to make the previously current
 * row current again. Each row stores its finding's index into findings_ and its place index as
 * item data; PlaceOf, Activate and ShowCurrent read these back. Activating a finding row passes
 * its place to showPlace, and activating a heading opens or closes it.
 */
#include "findingswindow.h"

#include "findingcolours.h"
#include "liveplancheck.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where an entry of the list points: the finding's number and the item's (-1: the
// finding itself); a heading has neither.
constexpr int kFindingRole = Qt::UserRole;
constexpr int kPlaceRole = Qt::UserRole + 1;
constexpr int kHeadingRole = Qt::UserRole + 2; // a heading's severity

// The same text fills the Places column and forms part of a finding's identity.
QString PlaceText(const FindingPlace& place) {
    return PlaceTable(place) + QLatin1Char(' ') + PlaceItem(place);
}

// What identifies a finding across a refresh: its code and first item.
QString Identity(const Finding& f) {
    // Reads places.front(), so a finding needs at least one place. Two findings with the same code
    // and first item share an identity, and the later one listed wins the restore.
    return f.code + QLatin1Char('|') + PlaceText(f.places.front());
}

} // namespace

FindingsWindow::FindingsWindow(LivePlanCheck& check, QWidget* parent)
    : QWidget(parent, Qt::Window), check_(check) {
    // Closing, by the button or by Escape, only hides the window, so it and its list remain to be
    // shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Sprawdzenie projektu"));
    resize(820, 420);
    auto* column = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    column->addWidget(summary_);

    list_ = new QTreeWidget(this);
    list_->setAccessibleName(QStringLiteral("Wyniki sprawdzenia"));
    list_->setColumnCount(3);
    list_->setHeaderLabels(
        {QStringLiteral("Kod"), QStringLiteral("Pozycje"), QStringLiteral("Opis")});
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setStretchLastSection(true);
    column->addWidget(list_, 1);

    // The whole sentence of the current finding, which the list's column cuts.
    details_ = new QLabel(this);
    // Names come from files and the panel as they are: "<B>" must not turn into bold.
    details_->setTextFormat(Qt::PlainText);
    details_->setWordWrap(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps room for three lines even while no finding is current.
    details_->setMinimumHeight(details_->fontMetrics().lineSpacing() * 3);
    details_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(details_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    showButton_ = new QPushButton(QStringLiteral("Pokaż w tabeli"), this);
    showButton_->setToolTip(QStringLiteral("Okno tabeli z wierszem tej pozycji (Enter, dwuklik)"));
    // Acts on the current row, exactly as Enter or a double click would.
    connect(showButton_, &QPushButton::clicked, this, [this] { Activate(list_->currentItem()); });
    buttons->addWidget(showButton_);
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);
    column->addLayout(buttons);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* entry) { Activate(entry); });
    connect(list_, &QTreeWidget::currentItemChanged, this, &FindingsWindow::ShowCurrent);
    connect(&check_, &LivePlanCheck::Updated, this, &FindingsWindow::Refresh);
    // Fills the list once now; after that it refills on each Updated of the check.
    Refresh();
}

void FindingsWindow::Refresh() {
    QString current;
    int currentPlace = -1;
    // Remembers the current row before the list is cleared: a finding row by its identity and
    // place index (-1 for the finding row itself), a heading as "#" and its severity number, e.g.
    // "#1". The index into findings_ is read here because it is only valid until findings_ is
    // replaced below.
    if (const QTreeWidgetItem* entry = list_->currentItem()) {
        const QVariant finding = entry->data(0, kFindingRole);
        if (finding.isValid()) {
            current = Identity(findings_[size_t(finding.toInt())]);
            currentPlace = entry->data(0, kPlaceRole).toInt();
        } else {
            current = QStringLiteral("#%1").arg(entry->data(0, kHeadingRole).toInt());
        }
    }
    const PlanCheck& check = check_.Current();
    // The indices stored in the rows refer into this copy, not into the check.
    findings_ = check.findings;
    summary_->setText(
        findings_.empty()
            ? QStringLiteral("Nie znaleziono błędów, ostrzeżeń ani uwag.")
            : QStringLiteral("Znaleziono: %1. Enter lub dwuklik pokazuje pozycję w jej tabeli.")
                  .arg(check.CountsText()));

    list_->clear();
    QTreeWidgetItem* restored = nullptr;
    // Headings follow the order of kAllSeverities, and a severity with a count of zero gets none.
    for (Severity severity : kAllSeverities) {
        const int count = check.Count(severity);
        if (count == 0) {
            continue;
        }
        auto* group = new QTreeWidgetItem(
            list_, {QStringLiteral("%1 (%2)").arg(SeverityHeading(severity)).arg(count)});
        group->setForeground(0, FindingColour(severity));
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setFirstColumnSpanned(true);
        group->setData(0, kHeadingRole, int(severity));
        if (current == QStringLiteral("#%1").arg(int(severity))) {
            restored = group;
        }
        // All findings are scanned for each severity, so under a heading the findings keep their
        // order in the check.
        for (size_t i = 0; i < findings_.size(); ++i) {
            const Finding& f = findings_[i];
            if (f.severity != severity) {
                continue;
            }
            QStringList places;
            for (const FindingPlace& place : f.places) {
                places << PlaceText(place);
            }
            auto* entry =
                new QTreeWidgetItem(group, {f.code, places.join(QStringLiteral(", ")), f.text});
            entry->setData(0, kFindingRole, int(i));
            entry->setData(0, kPlaceRole, -1);
            entry->setToolTip(2, f.text);
            const bool same = Identity(f) == current;
            // The finding row itself is restored only if the finding row was current before; a
            // remembered place row is matched among the children below.
            if (same && currentPlace < 0) {
                restored = entry;
            }
            // A single place is already shown in the Places column, so it gets no child row.
            if (f.places.size() > 1) {
                for (size_t p = 0; p < f.places.size(); ++p) {
                    auto* item = new QTreeWidgetItem(entry, {QString(), PlaceText(f.places[p])});
                    item->setData(0, kFindingRole, int(i));
                    item->setData(0, kPlaceRole, int(p));
                    // If the finding now has fewer places, e.g. the remembered place 2 of a
                    // finding that has only one place left, nothing matches and the fallback below
                    // applies.
                    if (same && currentPlace == int(p)) {
                        restored = item;
                    }
                }
                entry->setExpanded(true);
            }
        }
        group->setExpanded(true);
    }
    // The codes and items in full; the sentence takes the rest of the width.
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(1);
    // Column 1 fits its contents but is capped at 320 pixels.
    list_->setColumnWidth(1, std::min(list_->columnWidth(1), 320));
    if (!restored && list_->topLevelItemCount() > 0) {
        // Fallback: the first finding under the first heading, or the heading itself if it has no
        // children.
        restored = list_->topLevelItem(0)->childCount() > 0 ? list_->topLevelItem(0)->child(0)
                                                            : list_->topLevelItem(0);
    }
    if (restored) {
        list_->setCurrentItem(restored);
    }
    // Called directly as well, so the details and the show button match the rebuilt list whether
    // or not the current item changed.
    ShowCurrent();
}

std::optional<FindingPlace> FindingsWindow::PlaceOf(QTreeWidgetItem* entry) const {
    // Headings carry no finding role, so they return nullopt, as a null entry does.
    if (!entry || !entry->data(0, kFindingRole).isValid()) {
        return std::nullopt;
    }
    const Finding& f = findings_[size_t(entry->data(0, kFindingRole).toInt())];
    const int place = entry->data(0, kPlaceRole).toInt();
    // A finding row (-1) stands for its first place; a child row stands for its own place.
    return f.places[size_t(place < 0 ? 0 : place)];
}

void FindingsWindow::Activate(QTreeWidgetItem* entry) {
    if (!entry) {
        return;
    }
    const std::optional<FindingPlace> place = PlaceOf(entry);
    if (!place) {
        entry->setExpanded(!entry->isExpanded()); // a heading opens and closes
        return;
    }
    // With no showPlace set, activating a finding does nothing.
    if (showPlace) {
        showPlace(*place);
    }
}

void FindingsWindow::ShowCurrent() {
    QTreeWidgetItem* entry = list_->currentItem();
    const bool onFinding = entry && entry->data(0, kFindingRole).isValid();
    // On a heading, or with no current row, the details are cleared and the show button is
    // disabled.
    details_->setText(onFinding ? findings_[size_t(entry->data(0, kFindingRole).toInt())].text
                                : QString());
    showButton_->setEnabled(onFinding);
}
