#pragma once

#include <QString>

// The executive devices' delay T_D as the window shows and edits it: minutes and seconds,
// "mm:ss", from 00:00 to 39:50 in steps of 10 seconds. The editor's text has five
// positions: an optional minutes-tens digit (a blank when not typed), the minutes-units
// digit, ":", the seconds-tens digit and a fixed "0".
namespace DelayText {

// "mm:ss" of a stored time (milliseconds since midnight); the hours are not shown.
QString Format(int msecs);

// The time an editor text stands for: blanks count as "0", minutes above 39 become 39 and
// tens of seconds above 5 become 5; the seconds' units are always 0. Never fails: a text
// of the wrong length or with other characters in the digit positions reads those
// positions as 0.
int FromEditorText(const QString& text);

} // namespace DelayText
