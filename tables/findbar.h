#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The find bar of a table window: the text to look for, the next and previous buttons, a
// note of what was found and a close button. It only reports what the user asks; the
// window does the finding. Enter and F3 ask for the next match, Shift+F3 for the previous
// one, Escape closes the bar.
class FindBar : public QWidget {
    Q_OBJECT

  public:
    explicit FindBar(QWidget* parent = nullptr);

    QLineEdit* TextEdit() const { return text_; }
    QLabel* NoteLabel() const { return note_; }
    QToolButton* NextButton() const { return next_; }
    QToolButton* PreviousButton() const { return previous_; }
    QToolButton* CloseButton() const { return close_; }

    QString Text() const;
    void SetNote(const QString& note, bool nothingFound);
    // Shows the bar with its text selected, for typing over it.
    void Open();

  signals:
    void TextEdited(const QString& text);
    void NextRequested();
    void PreviousRequested();
    void Closed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* text_;
    QLabel* note_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* close_;
};
