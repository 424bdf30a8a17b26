#pragma once

#include "dialogstyle.h"

class QLabel;
class QPushButton;

// The error dialog: the message of an error kind (1 serial port, 2 no answer, 3 wrong
// answer, 4 project file) and "OK".
class TFError : public ShellDialog {
    Q_OBJECT

  public:
    TFError(int errorKind, const QString& caption, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
};
