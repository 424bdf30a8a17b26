/*
 * Builds the TAK/NIE question asked before data is fetched from or sent to the central unit, or
 * before communication is interrupted. Question picks the text by kind, the constructor lays out
 * the label and two buttons, and Ask runs the dialog modally and returns Confirmed.
 */
#include "tfprzedwyslaniem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Any other kind falls out of the switch, and the label then shows an empty question.
QString TFPrzedWyslaniem::Question(int questionKind) {
    switch (questionKind) {
    case 1:
        return QStringLiteral("Nastąpi pobranie danych z centrali. \nCzy chcesz kontynuować?");
    case 2:
        return QStringLiteral("Nastąpi wysłanie danych do centrali. \nCzy chcesz kontynuować?");
    case 3:
        return QStringLiteral("Nastąpi przerwanie komunikacji. \nCzy potwierdzasz?");
    }
    return {};
}

bool TFPrzedWyslaniem::Ask(QWidget* parent, const QString& caption, int questionKind) {
    TFPrzedWyslaniem dialog(questionKind, caption, parent);
    dialog.exec();
    // confirmed_ starts false and only TAK sets it, so NIE, Escape or a window closed any other
    // way all give false; exec's own result is not read.
    return dialog.Confirmed();
}

TFPrzedWyslaniem::TFPrzedWyslaniem(int questionKind, const QString& caption, QWidget* parent)
    : ShellDialog(parent, Frame::NoTitleButtons, false) {
    setWindowTitle(caption);
    Label1 = new QLabel(Question(questionKind), this);
    Label1->setMinimumSize(177, 30);
    Tak = DialogStyle::AnswerButton(QStringLiteral("TAK"), DialogStyle::kGreen, this);
    Nie = DialogStyle::AnswerButton(QStringLiteral("NIE"), DialogStyle::kMaroon, this);
    connect(Tak, &QPushButton::clicked, this, [this] {
        confirmed_ = true;
        accept();
    });
    connect(Nie, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Tak);
    buttons->addWidget(Nie);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
