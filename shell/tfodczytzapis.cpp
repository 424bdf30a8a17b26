#include "tfodczytzapis.h"

#include "shellcommands.h"

#include <QFileDialog>
#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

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

TFOdczytZapis::TFOdczytZapis(ShellCommands& commands, QWidget* parent)
    : ShellDialog(parent, Frame::CloseBox, true), commands_(commands) {
    setWindowTitle(commands.Caption());
    const QColor text = palette().color(QPalette::ButtonText);
    Nowy =
        ChooserButton(QStringLiteral("Utwórz nowy projekt      "), text, QStyle::SP_FileIcon, this);
    Otworz = ChooserButton(QStringLiteral("Otwórz istniejący projekt"), text,
                           QStyle::SP_DialogOpenButton, this);
    Zapisz = ChooserButton(QStringLiteral("Zapisz bierzący projekt "), text,
                           QStyle::SP_DialogSaveButton, this);
    Zapisz->setEnabled(commands.StartupChoicePending == 0);
    Anuluj =
        ChooserButton(QStringLiteral("ANULUJ"), DialogStyle::kMaroon, QStyle::SP_CustomBase, this);
    connect(Nowy, &QPushButton::clicked, this, &TFOdczytZapis::NowyClick);
    connect(Otworz, &QPushButton::clicked, this, &TFOdczytZapis::OtworzClick);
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
    commands_.ProjectAction = 1;
    commands_.StartupChoicePending = 0;
    accept();
}

void TFOdczytZapis::OtworzClick() {
    QFileDialog& dialog = commands_.ChooserOpenDialog();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return; // the chooser stays open
    }
    commands_.session().project.ProjectFileName = dialog.selectedFiles().constFirst();
    commands_.ProjectAction = 2;
    commands_.StartupChoicePending = 0;
    accept();
}
