#pragma once

#include "dialogstyle.h"

class QLabel;
class QPushButton;

// The error dialog: the message of an error kind (1 serial port, 2 no answer, 3 wrong
// answer, 4 project file), below it what the core knows of the cause (the file or port,
// the system's reason, what became of the data), and "OK".
class TFError : public ShellDialog {
    Q_OBJECT

  public:
    TFError(int errorKind, const QString& caption, QWidget* parent = nullptr,
            const QString& detail = {});

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;       // the detail; hidden when there is none
    QPushButton* Button1 = nullptr; // "OK"
};
