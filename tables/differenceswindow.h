#pragma once

#include "differencesend.h"
#include "differencesmodel.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// The differences of a comparison of the open project with the panel or with another
// project file: counts per table, then the list, sortable by any column and filtered by
// table. Its commands act on the selected differences (none selected: every one shown
// that is still pending); what they do to the project and the panel is the caller's.
class DifferencesWindow : public QWidget {
    Q_OBJECT

  public:
    // withPanel: the other side is the panel ("Centrala", sending possible), else a file.
    // colourDisplay: the table windows' soft colours, else their plain ones.
    DifferencesWindow(const ProjectComparison& comparison, bool withPanel, const QString& against,
                      bool colourDisplay = true, QWidget* parent = nullptr);

    // Set by the caller: send the items to the panel (and read them back); take the other
    // side's values of the differences into the project and return a new comparison of the
    // two; the project's values of the differences now (ValuesNow).
    std::function<DifferencesSendResult(const std::vector<DiffItem>&)> sendItems;
    std::function<ProjectComparison(const std::vector<Difference>&)> takeValues;
    std::function<std::vector<QString>(const std::vector<Difference>&)> valuesNow;

    // Shows the project's values as they are now (the commands and activating the window
    // do it themselves); ScheduleRefresh does it once the events at hand are handled, for
    // the caller to call at every change of the project.
    void RefreshValuesNow();
    void ScheduleRefresh();

    DifferencesModel& Model() { return *model_; }
    DifferencesFilter& Filter() { return *filter_; }
    QTableView* List() const { return list_; }
    QPushButton* SendButton() const { return sendButton_; }
    QPushButton* TakeButton() const { return takeButton_; }
    QCheckBox* PendingOnlyBox() const { return pendingOnly_; }
    // The radio button of a table's filter: -2 every table, -1 the settings, else a
    // TableId's number; null for none.
    QAbstractButton* TableButton(int table) const;
    QLabel* Summary() const { return summary_; }
    // What the last command did, and what it left out and why.
    QLabel* Message() const { return message_; }

    // The rows of the model the commands would act on now.
    std::vector<int> ChosenRows() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void Send();
    void Take();
    void UpdateButtons();

    DifferencesModel* model_;
    DifferencesFilter* filter_;
    QTableView* list_;
    QLabel* summary_;
    QLabel* message_;
    QButtonGroup* tables_;
    QCheckBox* pendingOnly_;
    QPushButton* sendButton_ = nullptr;
    QPushButton* takeButton_;
    bool acting_ = false;         // a send or a take is running
    bool refreshPending_ = false; // ScheduleRefresh was called
};
