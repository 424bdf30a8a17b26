/*
 * Builds a one-row find bar with a label, a text field, previous, next and close buttons and a
 * result note, and turns the user's actions into signals. The owner does the searching and reports
 * back through SetNote. Edits, button clicks and Enter or Escape typed in the field reach the
 * owner as TextEdited, NextRequested, PreviousRequested and Closed. The buttons take no focus, so
 * keys stay in the text field, where the event filter installed by the constructor catches Enter
 * and Escape.
 */
#include "findbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Pasek wyszukiwania"));
    auto* label = new QLabel(QStringLiteral("Znajdź:"), this);
    text_ = new QLineEdit(this);
    text_->setAccessibleName(QStringLiteral("Znajdź"));
    text_->setAccessibleDescription(
        QStringLiteral("Fragment nazwy albo numer; Enter lub F3: następny, Shift+F3: poprzedni, "
                       "Esc: zamknij"));
    text_->setClearButtonEnabled(true);
    label->setBuddy(text_);
    previous_ = new QToolButton(this);
    previous_->setText(QStringLiteral("Poprzedni"));
    previous_->setToolTip(QStringLiteral("Poprzedni znaleziony wiersz (Shift+F3)"));
    next_ = new QToolButton(this);
    next_->setText(QStringLiteral("Następny"));
    next_->setToolTip(QStringLiteral("Następny znaleziony wiersz (Enter, F3)"));
    note_ = new QLabel(this);
    note_->setAccessibleDescription(QStringLiteral("Wynik wyszukiwania"));
    close_ = new QToolButton(this);
    close_->setText(QStringLiteral("Zamknij"));
    close_->setToolTip(QStringLiteral("Zamknij wyszukiwanie (Esc)"));
    for (QToolButton* button : {previous_, next_, close_}) {
        button->setAutoRaise(true);
        // With no focus on the buttons, a click leaves the cursor in the text field, so Enter and
        // Escape keep going through the event filter.
        button->setFocusPolicy(Qt::NoFocus);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addWidget(label);
    row->addWidget(text_, 1);
    row->addWidget(previous_);
    row->addWidget(next_);
    // Stretch factors 1 for the text and 2 for the note: the note gets twice the text field's
    // share of the spare width.
    row->addWidget(note_, 2);
    row->addWidget(close_);

    connect(text_, &QLineEdit::textEdited, this, &FindBar::TextEdited);
    // The clear button changes the text without an edit.
    connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Other text set from code is not reported; only an empty result is passed on.
        if (text.isEmpty()) {
            emit TextEdited(text);
        }
    });
    connect(next_, &QToolButton::clicked, this, &FindBar::NextRequested);
    connect(previous_, &QToolButton::clicked, this, &FindBar::PreviousRequested);
    connect(close_, &QToolButton::clicked, this, &FindBar::Closed);
    text_->installEventFilter(this);
}

QString FindBar::Text() const {
    return text_->text();
}

void FindBar::SetNote(const QString& note, bool nothingFound) {
    note_->setText(note);
    QPalette palette = note_->palette();
    // When something was found, the note takes the bar's own text colour, so an earlier dark red
    // does not linger.
    palette.setColor(QPalette::WindowText, nothingFound
                                               ? QColor(128, 0, 0)
                                               : this->palette().color(QPalette::WindowText));
    note_->setPalette(palette);
}

void FindBar::Open() {
    show();
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Shift+Enter asks for the previous match and plain Enter for the next; returning true
            // keeps the key from the line edit.
            emit(key->modifiers() & Qt::ShiftModifier ? PreviousRequested() : NextRequested());
            return true;
        case Qt::Key_Escape:
            emit Closed();
            return true;
        default:
            break;
        }
    }
    // Every other key and event of the field goes on as usual.
    return QWidget::eventFilter(watched, event);
}
