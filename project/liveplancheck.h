#pragma once

#include "plancheck.h"

#include <QObject>

class Project;

// The check of the project as it stands, for the windows: the project is checked again
// when it is asked for after a change (any table's stored rows, or a step of the history,
// which every change of the global settings is), and Updated tells the windows, once the
// event loop runs, that what they show of it may have changed.
class LivePlanCheck : public QObject {
    Q_OBJECT

  public:
    explicit LivePlanCheck(Project& project, QObject* parent = nullptr);

    const PlanCheck& Current();

  signals:
    void Updated();

  private:
    void MarkChanged();

    Project& project_;
    PlanCheck check_;
    bool stale_ = true;
    bool updatePending_ = false;
};
