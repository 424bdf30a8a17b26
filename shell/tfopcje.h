#pragma once

#include "dialogstyle.h"
#include "options.h"

#include <QLineEdit>

#include <optional>

class PortBox;
class PortSystem;
class QCheckBox;
class QComboBox;
class QPushButton;

// The one-digit attempts field: 1 to 9 or empty. A digit replaces what is there, 0 and
// every other character are refused, Backspace and Delete empty it.
class AttemptsEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit AttemptsEdit(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The options dialog. "OK" answers the options and the start-up check (opening the
// password change dialog when the check is being switched on); "ANULUJ" answers nothing.
// Nothing is written to disk here.
class TFOpcje : public ShellDialog {
    Q_OBJECT

  public:
    struct Answer {
        Options options;
        bool checkPasswordAtStart = false;
        std::optional<QString> newPassword; // given when the check was switched on
    };

    static std::optional<Answer> Ask(QWidget* parent, const Options& options,
                                     bool checkPasswordAtStart);

    // The ports are looked at through `system`, the machine's unless a test gives another.
    TFOpcje(const Options& options, bool checkPasswordAtStart, QWidget* parent = nullptr);
    TFOpcje(const Options& options, bool checkPasswordAtStart, const PortSystem& system,
            QWidget* parent = nullptr);
    const std::optional<Answer>& Given() const { return answer_; }

    PortBox* Ports = nullptr;          // "Port:", with "Wykryj centralę"
    QComboBox* ComboBox1 = nullptr;    // the port box's list
    AttemptsEdit* MaskEdit1 = nullptr; // "Ilość prób wysłania polecenia: "
    QCheckBox* SprawdzajHaslo = nullptr;
    QCheckBox* WyswietlajPodpowiedzi = nullptr;
    QCheckBox* MaskowanieHasel = nullptr;
    QCheckBox* CzasKomp = nullptr;
    QCheckBox* AutoKolumny = nullptr;
    QCheckBox* PytajPo = nullptr;
    QCheckBox* PytajWy = nullptr;
    QCheckBox* PokazWyPo = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Anuluj = nullptr;

  protected:
    // Escape answers as "ANULUJ" does: the dialog changes nothing until "OK".
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OkClick();

    Options options_;
    bool checkPasswordAtStart_;
    std::optional<Answer> answer_;
};
