#include "tdedit.h"

#include "delaytext.h"

TdEdit::TdEdit(QWidget* parent) : QLineEdit(parent) {
    // Qt's mask letters are the reverse of the classic ones: "0" is an optional digit and
    // "9" a required one. Blanks stay blanks, so the text keeps its five positions.
    setInputMask(QStringLiteral("09:9\\0; "));
    setAccessibleName(QStringLiteral("T_D"));
}

void TdEdit::SetTime(int msecs) {
    setText(DelayText::Format(msecs));
    selectAll();
}

int TdEdit::Time() const {
    // displayText keeps the blank of an untyped position where text() would drop it.
    return DelayText::FromEditorText(displayText());
}
