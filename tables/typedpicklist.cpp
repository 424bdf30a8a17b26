#include "typedpicklist.h"

#include "codes.h"
#include "keyfilter.h"
#include "picklist.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

TypedPickList::TypedPickList(TableId table, int field, QWidget* parent)
    : QComboBox(parent), table_(table), field_(field) {
    setEditable(true);
    // A typed text is looked up, never added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(11);
    QStringList texts;
    for (const CodeEntry& entry : Codes(table, field)) {
        texts << entry.text;
    }
    addItems(texts);
    // Completion as the user types, but only case-exact: the key filter already turns
    // letters to upper case, and a lower-case text is not an entry.
    completer()->setCaseSensitivity(Qt::CaseSensitive);
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    // Keys typed into the text field go to it directly, past the grid's filter on the
    // combo box itself.
    lineEdit()->installEventFilter(this);
}

bool TypedPickList::eventFilter(QObject* watched, QEvent* event) {
    if (keyFilter_ && watched == lineEdit() && event->type() == QEvent::KeyPress &&
        DeliverFilteredKey(lineEdit(), *static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TypedPickList::SetStored(const QString& stored) {
    const auto code = CodeOfTypedText(table_, field_, stored);
    const int index = code ? findText(*CodeText(table_, field_, *code), Qt::MatchExactly) : -1;
    if (index >= 0) {
        setCurrentIndex(index);
    } else {
        setEditText(stored);
    }
    lineEdit()->selectAll();
}

std::optional<int> TypedPickList::Code() const {
    return CodeOfTypedText(table_, field_, currentText());
}
