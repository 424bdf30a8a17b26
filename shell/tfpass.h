#pragma once

#include "dialogstyle.h"

#include <optional>

class QLineEdit;
class QPushButton;

// The password change dialog: a new access password typed twice. "OK" with two equal
// entries of at least 3 characters answers the new password (which switches the start-up
// check on); "ANULUJ" answers nothing. Nothing is written to disk here.
class TFPass : public ShellDialog {
    Q_OBJECT

  public:
    static std::optional<QString> Ask(QWidget* parent);

    explicit TFPass(QWidget* parent = nullptr);
    const std::optional<QString>& Given() const { return password_; }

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

    std::optional<QString> password_;
};
