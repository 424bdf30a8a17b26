/*
 * Asks for a new password twice and keeps it only when both entries match, reach kMinimumLength
 * and can be written in Windows-1250. Ask runs the dialog modally and returns Given, which only an
 * accepted OkClick sets, so "ANULUJ" or the close box answer nothing. The dialog filters its own
 * edits' key presses so that Enter only moves the focus, leaving "OK" as the one way to answer.
 */
#include "tfpass.h"

#include "cp1250.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString TFPass::RefusalMessage() {
    return QStringLiteral("Podane hasło jest nieprawidłowe lub pola zawierają rózne hasła.\n"
                          "Hasło powinno zawierać co najmniej 3 znaki! Prosze wpisać ponownie");
}

std::optional<QString> TFPass::Ask(QWidget* parent) {
    TFPass dialog(parent);
    dialog.exec();
    return dialog.Given();
}

TFPass::TFPass(QWidget* parent) : ShellDialog(parent, Frame::CloseBox, true) {
    setWindowTitle(QStringLiteral("Zmiana hasła"));
    auto* label1 = new QLabel(QStringLiteral("Hasło:"), this);
    auto* label2 = new QLabel(QStringLiteral("Powtórz hasło:"), this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    // Both edits hide what is typed and send their key presses through eventFilter first.
    for (auto [label, edit] : {std::pair{label1, Edit1}, std::pair{label2, Edit2}}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setAccessibleName(label->text());
        edit->installEventFilter(this);
        label->setBuddy(edit);
    }
    Ok = DialogStyle::AnswerButton(QStringLiteral("OK"), DialogStyle::kGreen, this);
    Anuluj = DialogStyle::AnswerButton(QStringLiteral("ANULUJ"), DialogStyle::kMaroon, this);
    connect(Ok, &QPushButton::clicked, this, &TFPass::OkClick);
    connect(Anuluj, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label1, 0, 0);
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(label2, 1, 0);
    layout->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Ok);
    buttons->addWidget(Anuluj);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Edit1->setFocus();
}

bool TFPass::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on from the first entry; it never answers the dialog.
            if (watched == Edit1) {
                Edit2->setFocus();
            }
            // Returning true swallows Enter in either edit, so it reaches neither the edit nor the
            // dialog's default-button handling.
            return true;
        }
    }
    return ShellDialog::eventFilter(watched, event);
}

void TFPass::OkClick() {
    const QString password = Edit1->text();
    QByteArray bytes;
    // The password file holds Windows-1250 bytes: a character it cannot hold would turn
    // into another one on disk and the password could never be typed again.
    const bool storable = Cp1250::Encode(password, &bytes);
    // All three tests must pass. For example, "abc" typed twice is taken, "ab" typed twice is
    // refused for its length, and "abc" against "abd" is refused for the mismatch.
    if (password == Edit2->text() && password.size() >= kMinimumLength && storable) {
        password_ = password;
        accept();
        return;
    }
    DialogStyle::ShowMessage(this, RefusalMessage());
    // After a refusal, both entries are emptied and typing starts again in the first; the dialog
    // stays open.
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}
