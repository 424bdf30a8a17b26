/*
 * Keeps the project check up to date without rechecking on every edit. Each table's Changed and
 * the history's Changed mark it stale. Current runs CheckProject only when it is next asked for
 * after such a mark.
 */
#include "liveplancheck.h"

#include "model.h"

LivePlanCheck::LivePlanCheck(Project& project, QObject* parent)
    : QObject(parent), project_(project) {
    for (TableId table : kAllTables) {
        connect(&project.Table(table), &TableStore::Changed, this, &LivePlanCheck::MarkChanged);
    }
    connect(&project.history, &History::Changed, this, &LivePlanCheck::MarkChanged);
}

const PlanCheck& LivePlanCheck::Current() {
    if (stale_) {
        check_ = CheckProject(project_);
        stale_ = false;
    }
    return check_;
}

void LivePlanCheck::MarkChanged() {
    stale_ = true;
    // One notice for a run of changes (a propagation, a transfer's rows).
    if (!updatePending_) {
        // The flag is cleared only inside the queued call, so every change before the event loop
        // runs it queues nothing more, and Updated is emitted once for the whole run.
        updatePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                updatePending_ = false;
                emit Updated();
            },
            Qt::QueuedConnection);
    }
}
