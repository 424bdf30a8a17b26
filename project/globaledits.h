#pragma once

#include <QByteArray>
#include <QDate>
#include <QTime>

class Project;

// Edits of the global settings as the main window's controls make them. Each one states
// whether it marks the project changed: everything saved with the project does, the
// panel's date and time (never saved) do not.

// Stores time limit `which` (0 TAR, 1 TP, 2 TS, 3 TSA) snapped to 10-second steps below
// 40 minutes, and marks the project changed. Returns the value stored.
QTime SetTimeLimit(Project& project, int which, const QTime& value);

// Length of the level password of field 1, 2 or 3 ("Poziom 1:" to "Poziom 3:"): 2, 3, 4.
int LevelPasswordLength(int field);

// Stores the level password of field 1, 2 or 3 as typed: a digit stays at its position,
// anything else becomes a blank, and the text is cut or padded with blanks to the field's
// length. Marks the project changed. Returns the value stored.
QByteArray SetLevelPassword(Project& project, int field, QByteArrayView typed);

// The staff presence settings; a choice that differs from the stored one marks the
// project changed, since the project file keeps it.
void SetStaffPresent(Project& project, bool present);
void SetAutoChange(Project& project, bool on);
// The time of the automatic change, in whole seconds; marks the project changed.
void SetAutoChangeTime(Project& project, const QTime& time);

// The date and time to set in the panel, as the user sets them now: from here on they run
// with the computer's clock. Not saved, so the project stays unchanged.
void SetPanelDate(Project& project, const QDate& date);
void SetPanelTime(Project& project, const QTime& time);
