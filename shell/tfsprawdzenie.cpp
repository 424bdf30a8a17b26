/*
 * Builds the question asked when the plan check finds errors in data about to be sent. The message
 * carries findings.CountsText, each of the three buttons stores its Answer and closes the dialog,
 * and Ask returns that answer after the modal run.
 */
#include "tfsprawdzenie.h"

#include "plancheck.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFSprawdzenie::Answer TFSprawdzenie::Ask(QWidget* parent, const QString& caption,
                                         const PlanCheck& findings) {
    TFSprawdzenie dialog(findings, caption, parent);
    dialog.exec();
    return dialog.Given();
}

TFSprawdzenie::TFSprawdzenie(const PlanCheck& findings, const QString& caption, QWidget* parent)
    : ShellDialog(parent, Frame::CloseBox, false) {
    setWindowTitle(caption);
    Message = new QLabel(
        QStringLiteral("Sprawdzenie projektu znalazło w wysyłanych danych: %1.\n"
                       "Przy błędzie centrala nie zadziała tak, jak projekt wyraźnie zakłada.\n"
                       "„Pokaż” otwiera okno sprawdzenia projektu; nic nie zostanie wysłane.")
            .arg(findings.CountsText()),
        this);
    // Plain text, so nothing in the counts is taken for markup.
    Message->setTextFormat(Qt::PlainText);
    Show = DialogStyle::AnswerButton(QStringLiteral("Pokaż"), DialogStyle::kNavy, this);
    SendAnyway =
        DialogStyle::AnswerButton(QStringLiteral("Wyślij mimo to"), DialogStyle::kMaroon, this);
    Cancel = DialogStyle::AnswerButton(QStringLiteral("Anuluj"), DialogStyle::kGreen, this);
    const std::pair<QPushButton*, Answer> answers[] = {
        {Show, Answer::Show}, {SendAnyway, Answer::SendAnyway}, {Cancel, Answer::Cancel}};
    for (const auto& [button, answer] : answers) {
        // Only SendAnyway closes as Accepted; a dialog closed without a button keeps answer_ at
        // Cancel.
        connect(button, &QPushButton::clicked, this, [this, a = answer] {
            answer_ = a;
            done(a == Answer::SendAnyway ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Show);
    // The stretch sets Show apart on the left from the two answers that decide the send.
    buttons->addStretch(1);
    buttons->addWidget(SendAnyway);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Cancel->setFocus();
}
