#pragma once

#include <QLineEdit>

// Cell editor of the T_D column: five positions, an optional minutes-tens digit (blank
// when not typed), the minutes-units digit, ":", the seconds-tens digit and a fixed "0".
// Typing overwrites from the left, so 4, 5, 3 gives "45:30", which stores 39:30.
class TdEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit TdEdit(QWidget* parent = nullptr);

    // Shows a stored delay (milliseconds since midnight) as "mm:ss", all selected, so
    // that the first typed digit starts the value afresh.
    void SetTime(int msecs);
    // The delay the text stands for (minutes up to 39, seconds in tens up to 50).
    int Time() const;
};
