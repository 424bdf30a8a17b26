#pragma once

#include "dialogstyle.h"

class QLabel;
class QPushButton;
class Session;

// The confirmation before a transfer or its interruption, by the session's QuestionKind
// (1 get, 2 send, 3 interrupt). "NIE" sets QuestionKind to 0.
class TFPrzedWyslaniem : public ShellDialog {
    Q_OBJECT

  public:
    TFPrzedWyslaniem(Session& session, const QString& caption, QWidget* parent = nullptr);

    // The question of a kind; empty for any other kind.
    static QString Question(int questionKind);

    QLabel* Label1 = nullptr;
    QPushButton* Tak = nullptr;
    QPushButton* Nie = nullptr;

  private:
    Session& session_;
};
