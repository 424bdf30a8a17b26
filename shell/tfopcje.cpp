/*
 * Edits a copy of the options in a modal dialog and answers them only on "OK". The constructor
 * fills the port box, the one-digit attempts field and eight check boxes from the given options.
 * OkClick reads them back into an Answer built from that copy, so option fields the form does not
 * show pass through unchanged. It also asks for a new password when the start-up check is being
 * switched on. Ask runs the dialog and returns Given, which is empty after "ANULUJ", Escape or any
 * other rejection.
 */
#include "tfopcje.h"

#include "portbox.h"
#include "portsystem.h"
#include "tfpass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

AttemptsEdit::AttemptsEdit(QWidget* parent) : QLineEdit(parent) {
    // With maxLength 1, the pattern lets the field hold only empty text or one digit from 1 to 9.
    setMaxLength(1);
    // Also guards what is pasted.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]?")), this));
    // Room for about three digits plus 8 pixels for frame and margins.
    setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('9')) * 3 + 8);
}

void AttemptsEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        // Either key empties the whole field, wherever the cursor is.
        clear();
        return;
    }
    if (text.size() == 1 && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('9')) {
        // The digit replaces the text rather than being inserted; with maxLength 1, an inserted
        // digit would be dropped while the field is full.
        setText(text);
        return;
    }
    // Ctrl shortcuts give control characters, not printable ones, so they reach QLineEdit, where a
    // paste is still checked by the validator.
    if (!text.isEmpty() && text[0].isPrint()) {
        return; // 0, letters and signs are refused
    }
    QLineEdit::keyPressEvent(event); // Tab, arrows, shortcuts
}

std::optional<TFOpcje::Answer> TFOpcje::Ask(QWidget* parent, const Options& options,
                                            bool checkPasswordAtStart) {
    TFOpcje dialog(options, checkPasswordAtStart, parent);
    dialog.exec();
    return dialog.Given();
}

TFOpcje::TFOpcje(const Options& options, bool checkPasswordAtStart, QWidget* parent)
    : TFOpcje(options, checkPasswordAtStart, SystemPorts(), parent) {}

TFOpcje::TFOpcje(const Options& options, bool checkPasswordAtStart, const PortSystem& system,
                 QWidget* parent)
    : ShellDialog(parent, Frame::NoTitleButtons, true), options_(options),
      checkPasswordAtStart_(checkPasswordAtStart) {
    setWindowTitle(QStringLiteral("Opcje"));

    auto* portLabel = new QLabel(QStringLiteral("Port:"), this);
    Ports = new PortBox(system, options.Port, this);
    // ComboBox1 is another name for the port box's list, not a widget of its own.
    ComboBox1 = Ports->Combo;
    ComboBox1->setAccessibleName(portLabel->text());
    portLabel->setBuddy(ComboBox1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* attemptsLabel = new QLabel(QStringLiteral("Ilość prób wysłania polecenia: "), this);
    MaskEdit1 = new AttemptsEdit(this);
    // The field holds one digit; the options read from the file are 1 to 9 already.
    MaskEdit1->setText(QString::number(qBound(1, options.IloscProb, 9)));
    MaskEdit1->setAccessibleName(attemptsLabel->text().trimmed());
    attemptsLabel->setBuddy(MaskEdit1);

    auto box = [this](const QString& caption, bool ticked) {
        auto* check = new QCheckBox(caption, this);
        check->setChecked(ticked);
        return check;
    };
    // Ticked from the current start-up check, not from options: the check is carried on its own
    // and answered in Answer.checkPasswordAtStart.
    SprawdzajHaslo = box(QStringLiteral("sprawdzaj hasło przy uruchomieniu"), checkPasswordAtStart);
    WyswietlajPodpowiedzi =
        box(QStringLiteral("wyświetlaj podpowiedzi"), options.WyswietlajPodpowiedzi != 0);
    MaskowanieHasel = box(QStringLiteral("maskowanie haseł"), options.MaskowanieHasel != 0);
    CzasKomp = box(QStringLiteral("wyświetlaj czas aktualny z komputera"), options.CzasKomp != 0);
    AutoKolumny =
        box(QStringLiteral("automatycznie dopasuj rozmiar kolumn"), options.AutoKolumny != 0);
    PytajPo = box(QStringLiteral("pytaj przed pobraniem danych z centrali"), options.PytajPo != 0);
    PytajWy = box(QStringLiteral("pytaj przed wysłaniem danych do centrali"), options.PytajWy != 0);
    PokazWyPo =
        box(QStringLiteral("pokaż przyciski wyślij i pobierz w tabelach"), options.PokazWyPo != 0);

    Ok = DialogStyle::AnswerButton(QStringLiteral("OK"), DialogStyle::kGreen, this);
    Anuluj = DialogStyle::AnswerButton(QStringLiteral("ANULUJ"), DialogStyle::kMaroon, this);
    // Enter in the port box or the attempts field answers "OK" (a typed port is taken);
    // on a button with the focus, Enter presses that button.
    Ok->setDefault(true);
    connect(Ok, &QPushButton::clicked, this, &TFOpcje::OkClick);
    // Cancel sets no answer_, so Ask returns nothing.
    connect(Anuluj, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* layout = new QVBoxLayout(this);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(portLabel, 0, Qt::AlignTop);
    portRow->addWidget(Ports, 1);
    layout->addLayout(portRow);
    layout->addWidget(line);
    auto* attemptsRow = new QHBoxLayout;
    attemptsRow->addWidget(attemptsLabel);
    attemptsRow->addWidget(MaskEdit1);
    attemptsRow->addStretch();
    layout->addLayout(attemptsRow);
    for (QCheckBox* check : {SprawdzajHaslo, WyswietlajPodpowiedzi, MaskowanieHasel, CzasKomp,
                             AutoKolumny, PytajPo, PytajWy, PokazWyPo}) {
        layout->addWidget(check);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Ok);
    buttons->addWidget(Anuluj);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFOpcje::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier held goes on to ShellDialog like any other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done(QDialog::Rejected);
        return;
    }
    ShellDialog::keyPressEvent(event);
}

void TFOpcje::OkClick() {
    Answer answer{options_, checkPasswordAtStart_, std::nullopt};
    Options& options = answer.options;
    // An emptied box keeps the port there was: no port at all would only fail later.
    if (const QString port = Ports->ChosenPort(); !port.isEmpty()) {
        options.Port = port;
    }
    // toInt of empty text would give 0, so the field is refilled with 1 first, and it then shows
    // the value that is saved.
    if (MaskEdit1->text().isEmpty()) {
        MaskEdit1->setText(QStringLiteral("1"));
    }
    options.IloscProb = MaskEdit1->text().toInt();
    options.WyswietlajPodpowiedzi = WyswietlajPodpowiedzi->isChecked() ? 1 : 0;
    options.MaskowanieHasel = MaskowanieHasel->isChecked() ? 1 : 0;
    options.CzasKomp = CzasKomp->isChecked() ? 1 : 0;
    options.AutoKolumny = AutoKolumny->isChecked() ? 1 : 0;
    options.PytajPo = PytajPo->isChecked() ? 1 : 0;
    options.PytajWy = PytajWy->isChecked() ? 1 : 0;
    options.PokazWyPo = PokazWyPo->isChecked() ? 1 : 0;
    // For example, with the check off and the box ticked, TFPass opens: its "OK" gives the
    // password and turns the check on, while its "ANULUJ" leaves the check off with no password.
    // With the check already on and still ticked, nothing is asked and it stays on.
    if (!checkPasswordAtStart_ && SprawdzajHaslo->isChecked()) {
        // Only the change dialog's "OK" switches the check on, with a new password.
        answer.newPassword = TFPass::Ask(this);
        answer.checkPasswordAtStart = answer.newPassword.has_value();
    }
    // Unticking switches the check off whatever it was before; no password is asked for.
    if (!SprawdzajHaslo->isChecked()) {
        answer.checkPasswordAtStart = false;
    }
    // Stored before done so that Given, read after exec returns, sees it.
    answer_ = std::move(answer);
    done(QDialog::Accepted);
}
