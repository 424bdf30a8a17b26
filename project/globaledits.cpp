/*
 * Applies each edit of the global settings inside an UndoStep, so the history records the change
 * when the step closes at the function's return. The mergeable edits let consecutive edits of the
 * same name fold into one undo step. Values are normalised before they are stored: limits lose
 * their hours and snap through NormaliseTimeLimit, passwords are padded with blanks, and the
 * automatic-change time loses its milliseconds. The panel's date and time bypass both the history
 * and the changed flag.
 */
#include "globaledits.h"

#include "history.h"
#include "model.h"

#include <algorithm>

namespace {

QTime WholeSeconds(const QTime& time) {
    // An invalid time becomes midnight, and 10:42:05.300 becomes 10:42:05.
    return time.isValid() ? QTime(time.hour(), time.minute(), time.second()) : QTime(0, 0, 0);
}

QByteArray& PasswordField(GlobalSettings& g, int field) {
    switch (field) {
    case 1:
        return g.passwordLevel1;
    case 2:
        return g.passwordLevel2;
    // Any field other than 1 or 2 selects level 3; the callers clamp first.
    default:
        return g.passwordLevel3;
    }
}

} // namespace

QTime SetTimeLimit(Project& project, int which, const QTime& value) {
    // which is clamped for both the step's name and the store, so -1 edits TAR and 7 edits TSA.
    UndoStep step(
        project, QStringLiteral("zmiana czasu %1").arg(kLimitNames[std::clamp(which, 0, 3)]), true);
    // Limits are durations below an hour; an hour part never reaches the panel.
    const QTime time = value.isValid() ? value : QTime(0, 0, 0);
    // 1:05:30 is taken as 0:05:30 before snapping.
    const QTime snapped = NormaliseTimeLimit(QTime(0, time.minute(), time.second()));
    project.globals.Limit(std::clamp(which, 0, 3)) = snapped;
    project.ProjectChanged = true;
    return snapped;
}

int LevelPasswordLength(int field) {
    // Fields 1, 2 and 3 give 2, 3 and 4; out of range, 0 gives 2 and 9 gives 4.
    return std::clamp(field, 1, 3) + 1;
}

QByteArray SetLevelPassword(Project& project, int field, QByteArrayView typed) {
    // Typing a password is one step, not one per digit.
    UndoStep step(project, QStringLiteral("zmiana hasła poziomu %1").arg(std::clamp(field, 1, 3)),
                  true);
    const int length = LevelPasswordLength(field);
    // The value starts all blanks: field 2 typed "1a" stores "1" followed by two blanks, and
    // typing beyond the length is cut.
    QByteArray value(length, ' ');
    for (int i = 0; i < length && i < typed.size(); ++i) {
        const char c = typed[i];
        if (c >= '0' && c <= '9') {
            value[i] = c;
        }
    }
    PasswordField(project.globals, std::clamp(field, 1, 3)) = value;
    project.ProjectChanged = true;
    return value;
}

void SetStaffPresent(Project& project, bool present) {
    UndoStep step(project, QStringLiteral("zmiana obecności personelu"));
    // A choice made in the project: the staff settings are the project's own from now on.
    project.globals.staffSettingsAbsentFrom.reset();
    if (project.globals.staffPresent != present) {
        project.globals.staffPresent = present;
        project.ProjectChanged = true;
    }
}

void SetAutoChange(Project& project, bool on) {
    UndoStep step(project, QStringLiteral("zmiana automatycznej zmiany"));
    project.globals.staffSettingsAbsentFrom.reset();
    if (project.globals.autoChange != on) {
        project.globals.autoChange = on;
        project.ProjectChanged = true;
    }
}

void SetAutoChangeTime(Project& project, const QTime& time) {
    UndoStep step(project, QStringLiteral("zmiana czasu automatycznej zmiany"), true);
    // There is no comparison here: any call marks the project changed.
    project.globals.autoChangeTime = WholeSeconds(time);
    project.globals.staffSettingsAbsentFrom.reset();
    project.ProjectChanged = true;
}

void SetPanelDate(Project& project, const QDate& date) {
    // No UndoStep opens here, so date and time edits never enter the history and cannot be undone.
    project.globals.panelClock.SetDate(date);
}

void SetPanelTime(Project& project, const QTime& time) {
    project.globals.panelClock.SetTime(time);
}
