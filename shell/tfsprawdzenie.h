#pragma once

#include "dialogstyle.h"

class PlanCheck;
class QLabel;
class QPushButton;

// Before a send whose data the plan's check finds errors in: the counts, and "Pokaż" (the
// findings window; nothing is sent), "Wyślij mimo to" or "Anuluj". The focus starts on
// "Anuluj", and Escape or the close box answer it: an Enter typed ahead sends nothing.
class TFSprawdzenie : public ShellDialog {
    Q_OBJECT

  public:
    enum class Answer { Show, SendAnyway, Cancel };
    static Answer Ask(QWidget* parent, const QString& caption, const PlanCheck& findings);

    TFSprawdzenie(const PlanCheck& findings, const QString& caption, QWidget* parent = nullptr);
    Answer Given() const { return answer_; }

    QLabel* Message = nullptr;
    QPushButton* Show = nullptr;
    QPushButton* SendAnyway = nullptr;
    QPushButton* Cancel = nullptr;

  private:
    Answer answer_ = Answer::Cancel;
};
