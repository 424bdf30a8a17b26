#pragma once

#include "plancheck.h"

#include <QWidget>

#include <functional>

class LivePlanCheck;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The findings of the plan's check, grouped by severity, each with its code, items and
// sentence; a finding about several items lists them below it. The list follows the
// check after every change of the project. Enter or a double click on a finding (or on one
// of its items) asks the caller to show that item in its table window.
class FindingsWindow : public QWidget {
    Q_OBJECT

  public:
    explicit FindingsWindow(LivePlanCheck& check, QWidget* parent = nullptr);

    // Set by the caller: bring the item's table window forward with its row current.
    std::function<void(const FindingPlace&)> showPlace;

    QTreeWidget* List() const { return list_; }
    QLabel* Summary() const { return summary_; }
    QLabel* Details() const { return details_; }
    QPushButton* ShowButton() const { return showButton_; }

    // Fills the list from the check as it stands; the current finding stays current while
    // it is still found.
    void Refresh();
    // The item a list entry stands for: a finding's first item, or the item itself; none
    // for a severity's heading.
    std::optional<FindingPlace> PlaceOf(QTreeWidgetItem* entry) const;

  private:
    void Activate(QTreeWidgetItem* entry);
    void ShowCurrent();

    LivePlanCheck& check_;
    std::vector<Finding> findings_; // as listed
    QLabel* summary_;
    QTreeWidget* list_;
    QLabel* details_;
    QPushButton* showButton_;
};
