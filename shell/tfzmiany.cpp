/*
 * Builds the save-changes question: the three buttons all go through Choose, which stores the
 * answer and closes the dialog, and Ask runs it modally and returns Given.
 */
#include "tfzmiany.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFZmiany::Answer TFZmiany::Ask(QWidget* parent, const QString& caption) {
    TFZmiany dialog(caption, parent);
    dialog.exec();
    return dialog.Given();
}

TFZmiany::TFZmiany(const QString& caption, QWidget* parent)
    : ShellDialog(parent, Frame::NoTitleButtons, false) {
    setWindowTitle(caption);
    Label1 = new QLabel(QStringLiteral("Dokonano zmian w aktualnym projekcie.\n"
                                       "Czy chcesz zapisać zmiany przed kontynuacją?"),
                        this);
    Label1->setMinimumSize(226, 30);
    Zapisz = DialogStyle::AnswerButton(QStringLiteral("ZAPISZ"), DialogStyle::kGreen, this);
    NieZapisuj =
        DialogStyle::AnswerButton(QStringLiteral("NIE ZAPISUJ"), DialogStyle::kMaroon, this);
    Anuluj = DialogStyle::AnswerButton(QStringLiteral("ANULUJ"), DialogStyle::kNavy, this);
    connect(Zapisz, &QPushButton::clicked, this, [this] { Choose(Answer::Save); });
    connect(NieZapisuj, &QPushButton::clicked, this, [this] { Choose(Answer::DoNotSave); });
    connect(Anuluj, &QPushButton::clicked, this, [this] { Choose(Answer::Cancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Zapisz);
    buttons->addWidget(NieZapisuj);
    buttons->addWidget(Anuluj);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog keeps the size its label and buttons ask for and cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Save and DoNotSave close as Accepted and Cancel as Rejected; because answer_ starts at Cancel,
// only a button press can give Save or DoNotSave.
void TFZmiany::Choose(Answer answer) {
    answer_ = answer;
    done(answer == Answer::Cancel ? QDialog::Rejected : QDialog::Accepted);
}
