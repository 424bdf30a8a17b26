#pragma once

#include "dialogstyle.h"

#include <QLineEdit>

class QCheckBox;
class QComboBox;
class QPushButton;
class ShellCommands;

// The one-digit attempts field: 1 to 9 or empty. A digit replaces what is there, 0 and
// every other character are refused, Backspace and Delete empty it.
class AttemptsEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit AttemptsEdit(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The options dialog. "OK" writes the options into the session and the start-up check
// into the commands' members (opening the password change dialog when the check is being
// switched on); "ANULUJ" changes nothing. Nothing is written to disk here.
class TFOpcje : public ShellDialog {
    Q_OBJECT

  public:
    TFOpcje(ShellCommands& commands, QWidget* parent = nullptr);

    // The ports offered: "COM1" to "COM8", then the system's serial ports that are not one
    // of those, then the current port when it is none of them (a pseudo-terminal, say).
    static QStringList PortChoices(const QString& currentPort);

    QComboBox* ComboBox1 = nullptr;    // "Port:"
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
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OkClick();

    ShellCommands& commands_;
};
