#pragma once

#include "dialogstyle.h"

class QLabel;
class QPushButton;

// The confirmation before a transfer or its interruption, by a question kind (1 get,
// 2 send, 3 interrupt): "TAK" or "NIE".
class TFPrzedWyslaniem : public ShellDialog {
    Q_OBJECT

  public:
    // True for "TAK"; a dialog closed without an answer goes no further.
    static bool Ask(QWidget* parent, const QString& caption, int questionKind);

    TFPrzedWyslaniem(int questionKind, const QString& caption, QWidget* parent = nullptr);
    bool Confirmed() const { return confirmed_; }

    // The question of a kind; empty for any other kind.
    static QString Question(int questionKind);

    QLabel* Label1 = nullptr;
    QPushButton* Tak = nullptr;
    QPushButton* Nie = nullptr;

  private:
    bool confirmed_ = false;
};
