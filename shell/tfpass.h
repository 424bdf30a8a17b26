#pragma once

#include "dialogstyle.h"

class QLineEdit;
class QPushButton;
class ShellCommands;

// The password change dialog: a new access password typed twice. "OK" with two equal
// entries of at least 3 characters sets AccessPassword and switches the start-up check on;
// nothing is written to disk here.
class TFPass : public ShellDialog {
    Q_OBJECT

  public:
    TFPass(ShellCommands& commands, QWidget* parent = nullptr);

    static constexpr int kMinimumLength = 3;
    static QString RefusalMessage();

    QLineEdit* Edit1 = nullptr; // "Hasło:"
    QLineEdit* Edit2 = nullptr; // "Powtórz hasło:"
    QPushButton* Ok = nullptr;
    QPushButton* Anuluj = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OkClick();

    ShellCommands& commands_;
};
