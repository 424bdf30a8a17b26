/*
 * Asks for the access password at start-up. Ask runs the dialog modally and returns the answer it
 * filled in. OK with the right password admits the user. A wrong password shows a message, clears
 * the field and uses up an attempt, and the dialog closes as rejected when none are left. ZMIANA
 * HASŁA, given the right password, also runs TFPass for a new password, marks the change as shown
 * and admits. Enter in the field acts as OK.
 */
#include "tfcheckpass.h"

#include "tfpass.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFCheckPass::Answer TFCheckPass::Ask(QWidget* parent, const QString& accessPassword) {
    TFCheckPass dialog(accessPassword, parent);
    dialog.exec();
    return dialog.Given();
}

TFCheckPass::TFCheckPass(const QString& accessPassword, QWidget* parent)
    : ShellDialog(parent, Frame::CloseBox, true), accessPassword_(accessPassword) {
    setWindowTitle(QStringLiteral("Podaj hasło"));
    auto* label = new QLabel(QStringLiteral("Hasło:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setAccessibleName(label->text());
    Edit1->installEventFilter(this);
    label->setBuddy(Edit1);
    Ok = DialogStyle::AnswerButton(QStringLiteral("OK"), DialogStyle::kGreen, this);
    Anuluj = DialogStyle::AnswerButton(QStringLiteral("ANULUJ"), DialogStyle::kMaroon, this);
    ZmianaHasla =
        DialogStyle::AnswerButton(QStringLiteral("ZMIANA HASŁA"), DialogStyle::kNavy, this);
    connect(Ok, &QPushButton::clicked, this, &TFCheckPass::OkClick);
    connect(Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(ZmianaHasla, &QPushButton::clicked, this, &TFCheckPass::ZmianaHaslaClick);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(Ok, 1, 0);
    layout->addWidget(Anuluj, 1, 1);
    layout->addWidget(ZmianaHasla, 2, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setFocus();
}

// Enter is consumed here, so the key reaches no default button. Other keys and other watched
// objects go on to ShellDialog.
bool TFCheckPass::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OkClick();
            return true;
        }
    }
    return ShellDialog::eventFilter(watched, event);
}

void TFCheckPass::OkClick() {
    if (Edit1->text() == accessPassword_) {
        answer_.admitted = true;
        accept();
        return;
    }
    WrongPassword();
}

void TFCheckPass::WrongPassword() {
    DialogStyle::ShowMessage(this, WrongPasswordMessage());
    Edit1->clear();
    Edit1->setFocus();
    // Each wrong answer, from OK or from ZMIANA HASŁA, uses up one attempt. At zero or below, the
    // dialog rejects, and this dialog does not set answer_.admitted.
    if (--attemptsLeft_ <= 0) {
        reject();
    }
}

void TFCheckPass::ZmianaHaslaClick() {
    // An empty field gets its own message and costs no attempt.
    if (Edit1->text().isEmpty()) {
        DialogStyle::ShowMessage(this, EmptyEditMessage());
        Edit1->setFocus();
        return;
    }
    if (Edit1->text() != accessPassword_) {
        WrongPassword();
        return;
    }
    // Whichever button closed the change dialog, the file is written and the user is in.
    answer_.newPassword = TFPass::Ask(this);
    answer_.changeShown = true;
    answer_.admitted = true;
    accept();
}
