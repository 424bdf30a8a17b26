#pragma once

#include "dialogstyle.h"

class QLabel;
class QPushButton;
class ShellCommands;

// The save-changes question; its buttons set SaveAnswer: "ZAPISZ" 1, "NIE ZAPISUJ" 2,
// "ANULUJ" 0.
class TFZmiany : public ShellDialog {
    Q_OBJECT

  public:
    TFZmiany(ShellCommands& commands, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* Zapisz = nullptr;
    QPushButton* NieZapisuj = nullptr;
    QPushButton* Anuluj = nullptr;

  private:
    void Answer(int saveAnswer);

    ShellCommands& commands_;
};
