/*
 * Asks for the site, the engineer and the all-addresses flag before the report preview. Both line
 * edits are filtered as they change: characters that Cp1250::Unencodable reports are taken out,
 * gathered per field in removed_, and named in the note by ShowNote. Ask runs the dialog modally
 * and returns Choice only on accept.
 */
#include "tfraport.h"

#include "cp1250.h"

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
    // Hooked up after the edits hold their starting texts, so a remembered value with such
    // characters is filtered, and the note shown, before the dialog appears.
    KeepWritable(SiteEdit, QStringLiteral("Obiekt"));
    KeepWritable(EngineerEdit, QStringLiteral("Wykonawca"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Podgląd"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(380);
}

void TFRaport::KeepWritable(QLineEdit* edit, const QString& field) {
    const auto filter = [this, edit, field] {
        const QString text = edit->text();
        const QString foreign = Cp1250::Unencodable(text);
        if (foreign.isEmpty()) {
            return;
        }
        QString kept;
        // The cursor moves back by each unit removed before it: in "aXb" with the cursor at 3 and
        // X removed, it ends at 2, still after b.
        int cursor = edit->cursorPosition();
        for (qsizetype i = 0; i < text.size();) {
            // A surrogate pair counts as one character here, so both halves go or stay together.
            const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, length);
            if (foreign.contains(character)) {
                if (i < cursor) {
                    cursor -= int(length);
                }
            } else {
                kept += character;
            }
            i += length;
        }
        edit->setText(kept);
        edit->setCursorPosition(std::clamp(cursor, 0, int(kept.size())));
        // A field gets its entry the first time it loses a character, and that fixes the order of
        // the note's lines.
        auto entry = std::find_if(removed_.begin(), removed_.end(),
                                  [&](const auto& e) { return e.first == field; });
        if (entry == removed_.end()) {
            entry = removed_.insert(removed_.end(), {field, QString()});
        }
        // Each code point is recorded once per field, however often it is typed.
        for (const char32_t codePoint : foreign.toUcs4()) {
            const QString character = QString::fromUcs4(&codePoint, 1);
            if (!entry->second.contains(character)) {
                entry->second += character;
            }
        }
        ShowNote();
    };
    connect(edit, &QLineEdit::textChanged, this, filter);
    filter();
}

// Rebuilt from removed_ each time, with one line per field and "znaki" when the field lost more
// than one distinct character.
void TFRaport::ShowNote() {
    QStringList lines;
    for (const auto& [field, characters] : removed_) {
        lines << QStringLiteral("Pole „%1”: pominięto %2 spoza strony kodowej Windows-1250 "
                                "(„%3”), której używa plik ustawień.")
                     .arg(field,
                          characters.toUcs4().size() > 1 ? QStringLiteral("znaki")
                                                         : QStringLiteral("znak"),
                          characters);
    }
    Note->setText(lines.join(QLatin1Char('\n')));
    Note->show();
    // The dialog grows to show the whole note, and no field moves out of sight.
    adjustSize();
}

std::optional<ReportChoice> TFRaport::Ask(const ReportChoice& start, QWidget* parent) {
    TFRaport dialog(start, parent);
    // Escape or the close box also rejects, so neither gives a choice.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Choice();
}

ReportChoice TFRaport::Choice() const {
    // Trimmed, so spaces around a text never reach the choice.
    return {SiteEdit->text().trimmed(), EngineerEdit->text().trimmed(),
            AllAddressesBox->isChecked()};
}
