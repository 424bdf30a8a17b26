/*
 * Keeps line edits writable in Windows-1250. Keep hooks an edit's textChanged to a filter that
 * takes out what Cp1250::Unencodable reports, holds the cursor at its place in the kept text, and
 * adds the removed characters to removed_ under the field's name. ShowNote then rebuilds the one
 * note from every field and resizes the dialog, so a single object serves all the edits of a
 * dialog.
 */
#include "writablefields.h"

#include "cp1250.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include <algorithm>

// Parented to the dialog, so it is deleted with it; the note and the dialog are not owned.
WritableFields::WritableFields(QLabel* note, QWidget* dialog)
    : QObject(dialog), note_(note), dialog_(dialog) {}

void WritableFields::Keep(QLineEdit* edit, const QString& field) {
    const auto filter = [this, edit, field] {
        const QString text = edit->text();
        const QString foreign = Cp1250::Unencodable(text);
        if (foreign.isEmpty()) {
            return;
        }
        QString kept;
        int cursor = edit->cursorPosition();
        for (qsizetype i = 0; i < text.size();) {
            // A surrogate pair counts as one character and moves the cursor back by two when it
            // lay before it: "a", a two-unit character, then "b", with the cursor at 4, ends with
            // the cursor at 2.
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
        auto entry = std::find_if(removed_.begin(), removed_.end(),
                                  [&](const auto& e) { return e.first == field; });
        if (entry == removed_.end()) {
            entry = removed_.insert(removed_.end(), {field, QString()});
        }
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

void WritableFields::ShowNote() {
    QStringList lines;
    for (const auto& [field, characters] : removed_) {
        lines << QStringLiteral("Pole „%1”: pominięto %2 spoza strony kodowej Windows-1250 "
                                "(„%3”), której używa plik ustawień.")
                     .arg(field,
                          characters.toUcs4().size() > 1 ? QStringLiteral("znaki")
                                                         : QStringLiteral("znak"),
                          characters);
    }
    note_->setText(lines.join(QLatin1Char('\n')));
    note_->show();
    // The dialog grows to show the whole note, and no field moves out of sight.
    dialog_->adjustSize();
}
