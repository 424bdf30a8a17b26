#pragma once

#include <QObject>

// What the project tells those who follow its unsaved-changes state (the main window's
// title, the recovery copy, the journal). Project::SetProjectChanged is the only place
// that state is set, and these signals come from it alone; a follower connects to the
// project's changeNotice and needs no timer of its own.
//
// The signals are sent at once, inside the operation that set the state (an edit, an undo
// step, a read from the panel, a save, a load): a follower that writes files or redraws
// should defer its work (a queued connection or a timer started from the signal). A
// project replaced as a whole (new, load, a recovered copy) is told once, by its outcome
// (ChangeNoticeHold), with its file name already in place.
class ChangeNotice : public QObject {
    Q_OBJECT

  signals:
    // The state flipped: true at the first change after a save, a load or a new project;
    // false when the changes were saved, given up (new, load) or undone back to the saved
    // state. Once per flip, never for a further change of a project changed already.
    void ChangedStateFlipped(bool changed);
    // Every setting of the state, flipped or not, after ChangedStateFlipped when it
    // flipped: true for each change (also of a project changed already), false for a
    // save, a load or a new project. The project's file name changes only with a save, a
    // load or a new project, so it is current when this arrives.
    void Marked(bool changed);
};
