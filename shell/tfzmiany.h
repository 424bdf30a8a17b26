#pragma once

#include "dialogstyle.h"

class QLabel;
class QPushButton;

// The save-changes question: "ZAPISZ", "NIE ZAPISUJ" or "ANULUJ".
class TFZmiany : public ShellDialog {
    Q_OBJECT

  public:
    enum class Answer { Cancel, Save, DoNotSave };

    // Asks modally; a dialog closed without an answer cancels.
    static Answer Ask(QWidget* parent, const QString& caption);

    TFZmiany(const QString& caption, QWidget* parent = nullptr);
    Answer Given() const { return answer_; }

    QLabel* Label1 = nullptr;
    QPushButton* Zapisz = nullptr;
    QPushButton* NieZapisuj = nullptr;
    QPushButton* Anuluj = nullptr;

  private:
    void Choose(Answer answer);

    Answer answer_ = Answer::Cancel;
};
