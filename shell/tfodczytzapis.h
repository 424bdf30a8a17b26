#pragma once

#include "dialogstyle.h"

class QPushButton;
class ShellCommands;

// The start-up chooser: a new project or an existing file. A choice sets ProjectAction
// (1 new, 2 open, with ProjectFileName set) and clears StartupChoicePending; closing it
// otherwise leaves StartupChoicePending set, which ends the program.
class TFOdczytZapis : public ShellDialog {
    Q_OBJECT

  public:
    TFOdczytZapis(ShellCommands& commands, QWidget* parent = nullptr);

    QPushButton* Nowy = nullptr;
    QPushButton* Otworz = nullptr;
    QPushButton* Zapisz = nullptr; // disabled while the start-up choice is pending
    QPushButton* Anuluj = nullptr;

  private:
    void NowyClick();
    void OtworzClick();

    ShellCommands& commands_;
};
