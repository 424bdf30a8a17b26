#include "tfzmiany.h"

#include "shellcommands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFZmiany::TFZmiany(ShellCommands& commands, QWidget* parent)
    : ShellDialog(parent, Frame::NoTitleButtons, false), commands_(commands) {
    setWindowTitle(commands.Caption());
    Label1 = new QLabel(QStringLiteral("Dokonano zmian w aktualnym projekcie.\n"
                                       "Czy chcesz zapisać zmiany przed kontynuacją?"),
                        this);
    Label1->setMinimumSize(226, 30);
    Zapisz = DialogStyle::AnswerButton(QStringLiteral("ZAPISZ"), DialogStyle::kGreen, this);
    NieZapisuj =
        DialogStyle::AnswerButton(QStringLiteral("NIE ZAPISUJ"), DialogStyle::kMaroon, this);
    Anuluj = DialogStyle::AnswerButton(QStringLiteral("ANULUJ"), DialogStyle::kNavy, this);
    connect(Zapisz, &QPushButton::clicked, this, [this] { Answer(1); });
    connect(NieZapisuj, &QPushButton::clicked, this, [this] { Answer(2); });
    connect(Anuluj, &QPushButton::clicked, this, [this] { Answer(0); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Zapisz);
    buttons->addWidget(NieZapisuj);
    buttons->addWidget(Anuluj);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFZmiany::Answer(int saveAnswer) {
    commands_.SaveAnswer = saveAnswer;
    done(saveAnswer == 0 ? QDialog::Rejected : QDialog::Accepted);
}
