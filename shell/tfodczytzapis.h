#pragma once

#include "dialogstyle.h"

#include <QString>

#include <optional>

class QFileDialog;
class QPushButton;

// The start-up chooser: a new project or an existing file, chosen in the open dialog it is
// given. Closed any other way, it answers nothing, which ends the program.
class TFOdczytZapis : public ShellDialog {
    Q_OBJECT

  public:
    struct Choice {
        bool open = false; // else a new project
        QString fileName;  // the file to open
    };

    static std::optional<Choice> Ask(QWidget* parent, const QString& caption,
                                     QFileDialog& openDialog);

    TFOdczytZapis(const QString& caption, QFileDialog& openDialog, QWidget* parent = nullptr);
    const std::optional<Choice>& Given() const { return choice_; }

    QPushButton* Nowy = nullptr;
    QPushButton* Otworz = nullptr;
    QPushButton* Zapisz = nullptr; // disabled while the start-up choice is pending
    QPushButton* Anuluj = nullptr;

  private:
    void NowyClick();
    void OtworzClick();

    QFileDialog& openDialog_;
    std::optional<Choice> choice_;
};
