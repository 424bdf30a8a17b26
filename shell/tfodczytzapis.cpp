/*
 * Shows the start-up chooser and returns what was picked. Ask runs it modally and then reads
 * Given, which stays empty unless a button handler stored a Choice before accepting. "Nowy"
 * answers a new project at once. "Otworz" first runs the caller's open dialog and answers with its
 * first selected file. "ANULUJ" or the close box reject with nothing stored.
 */
#include "tfodczytzapis.h"

#include <QFileDialog>
#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Makes a flat answer button; QStyle::SP_CustomBase serves as "no icon", as the cancel button uses
// it.
QPushButton* ChooserButton(const QString& text, const QColor& colour, QStyle::StandardPixmap icon,
                           QWidget* parent) {
    QPushButton* button = DialogStyle::AnswerButton(text, colour, parent);
    button->setFlat(true);
    if (icon != QStyle::SP_CustomBase) {
        button->setIcon(parent->style()->standardIcon(icon));
    }
    return button;
}

} // namespace

// The open dialog is held by reference and must outlive the chooser.
std::optional<TFOdczytZapis::Choice> TFOdczytZapis::Ask(QWidget* parent, const QString& caption,
                                                        QFileDialog& openDialog) {
    TFOdczytZapis chooser(caption, openDialog, parent);
    chooser.exec();
    return chooser.Given();
}

TFOdczytZapis::TFOdczytZapis(const QString& caption, QFileDialog& openDialog, QWidget* parent)
    : ShellDialog(parent, Frame::CloseBox, true), openDialog_(openDialog) {
    setWindowTitle(caption);
    const QColor text = palette().color(QPalette::ButtonText);
    Nowy =
        ChooserButton(QStringLiteral("Utwórz nowy projekt      "), text, QStyle::SP_FileIcon, this);
    Otworz = ChooserButton(QStringLiteral("Otwórz istniejący projekt"), text,
                           QStyle::SP_DialogOpenButton, this);
    Zapisz = ChooserButton(QStringLiteral("Zapisz bierzący projekt "), text,
                           QStyle::SP_DialogSaveButton, this);
    // Nothing to save before a project is chosen.
    Zapisz->setEnabled(false);
    Anuluj =
        ChooserButton(QStringLiteral("ANULUJ"), DialogStyle::kMaroon, QStyle::SP_CustomBase, this);
    connect(Nowy, &QPushButton::clicked, this, &TFOdczytZapis::NowyClick);
    connect(Otworz, &QPushButton::clicked, this, &TFOdczytZapis::OtworzClick);
    // Cancel only rejects, leaving choice_ empty, which Ask returns as no answer.
    connect(Anuluj, &QPushButton::clicked, this, &QDialog::reject);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Nowy);
    layout->addWidget(Otworz);
    layout->addWidget(Zapisz);
    layout->addWidget(line);
    layout->addWidget(Anuluj);
    // The designed inside size; the layout may widen it for a larger screen font.
    setMinimumSize(231, 186);
    resize(231, 186);
}

void TFOdczytZapis::NowyClick() {
    // A new project carries no file name; accept ends the exec in Ask, which then returns this
    // choice.
    choice_ = Choice{false, {}};
    accept();
}

void TFOdczytZapis::OtworzClick() {
    // Cancelling the open dialog, or accepting it with nothing selected, stores no choice.
    if (openDialog_.exec() != QDialog::Accepted || openDialog_.selectedFiles().isEmpty()) {
        return; // the chooser stays open
    }
    // Only the first of several selected files is taken.
    choice_ = Choice{true, openDialog_.selectedFiles().constFirst()};
    accept();
}
