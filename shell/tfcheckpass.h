#pragma once

#include "dialogstyle.h"

class QLineEdit;
class QPushButton;
class ShellCommands;

// The start-up password check: three attempts; "ZMIANA HASŁA" with the right password
// opens the change dialog, writes the password file and admits the user.
class TFCheckPass : public ShellDialog {
    Q_OBJECT

  public:
    TFCheckPass(ShellCommands& commands, QWidget* parent = nullptr);

    bool Admitted() const { return admitted_; }
    int AttemptsLeft() const { return attemptsLeft_; }

    static QString WrongPasswordMessage() { return QStringLiteral("Hasło nieprawidłowe."); }
    static QString EmptyEditMessage() {
        return QStringLiteral("Aby dokaonać zmiany musisz podać aktualne hasło.");
    }

    QLineEdit* Edit1 = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Anuluj = nullptr;
    QPushButton* ZmianaHasla = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OkClick();
    void ZmianaHaslaClick();
    void WrongPassword();

    ShellCommands& commands_;
    int attemptsLeft_ = 3;
    bool admitted_ = false;
};
