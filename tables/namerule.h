#pragma once

class QLineEdit;
class QObject;
class QString;

// The status line of the main window, reached from anywhere below it: a status-tip event
// travels up the parents to the window that shows it (an empty text clears the line).
void ShowStatusText(QObject* at, const QString& text);

// A name's cell editor tells its rule: while it is open the status line shows the rule,
// and a character past the last one the name holds is reported there instead of being
// dropped without a word. (Characters outside the rule are refused, and reported, by the
// grids' key filter.)
void WatchNameEditor(QLineEdit* edit, int maxLength);
