#pragma once

#include "dialogstyle.h"

#include <optional>

class QLineEdit;
class QPushButton;

// The start-up password check: three attempts; "ZMIANA HASŁA" with the right password
// opens the change dialog and admits the user whatever it answers.
class TFCheckPass : public ShellDialog {
    Q_OBJECT

  public:
    struct Answer {
        bool admitted = false;
        // The change dialog was shown: the password file is to be written, with the new
        // password when one was given.
        bool changeShown = false;
        std::optional<QString> newPassword;
    };

    static Answer Ask(QWidget* parent, const QString& accessPassword);

    TFCheckPass(const QString& accessPassword, QWidget* parent = nullptr);

    const Answer& Given() const { return answer_; }
    bool Admitted() const { return answer_.admitted; }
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

    QString accessPassword_;
    int attemptsLeft_ = 3;
    Answer answer_;
};
