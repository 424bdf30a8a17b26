#include "tfraport.h"

#include "writablefields.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

TFRaport::TFRaport(const ReportChoice& start, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Raport"));
    auto* form = new QFormLayout(this);
    SiteEdit = new QLineEdit(start.site, this);
    SiteEdit->setAccessibleName(QStringLiteral("Obiekt"));
    EngineerEdit = new QLineEdit(start.engineer, this);
    EngineerEdit->setAccessibleName(QStringLiteral("Wykonawca"));
    AllAddressesBox = new QCheckBox(QStringLiteral("Wszystkie adresy (także poza systemem)"), this);
    AllAddressesBox->setChecked(start.allAddresses);
    form->addRow(QStringLiteral("Obiekt:"), SiteEdit);
    form->addRow(QStringLiteral("Wykonawca:"), EngineerEdit);
    Note = new QLabel(this);
    Note->setWordWrap(true);
    Note->setAccessibleName(QStringLiteral("Uwaga"));
    Note->hide();
    form->addRow(Note);
    form->addRow(AllAddressesBox);
    WalkTestBox = new QCheckBox(QStringLiteral("Dołącz arkusz próby obchodowej"), this);
    WalkTestBox->setChecked(start.walkTest);
    form->addRow(WalkTestBox);
    auto* writable = new WritableFields(Note, this);
    writable->Keep(SiteEdit, QStringLiteral("Obiekt"));
    writable->Keep(EngineerEdit, QStringLiteral("Wykonawca"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Podgląd"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(380);
}

std::optional<ReportChoice> TFRaport::Ask(const ReportChoice& start, QWidget* parent) {
    TFRaport dialog(start, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Choice();
}

ReportChoice TFRaport::Choice() const {
    return {SiteEdit->text().trimmed(), EngineerEdit->text().trimmed(),
            AllAddressesBox->isChecked(), WalkTestBox->isChecked()};
}
