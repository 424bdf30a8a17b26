#pragma once

#include <QAbstractSpinBox>
#include <QTime>

// A minute:second picker with up and down arrows for the alarm time limits. The arrows,
// the Up and Down keys and the mouse wheel step the section the cursor is in by one and
// wrap within that section (59 up gives 0, 0 down gives 59, with no carry into the other
// section). Typed digits fill the minutes, then the seconds, from the left: typing that
// begins after the picker took the focus or was clicked starts at the minutes, whichever
// section the click landed in ("01:00" typed anywhere gives one minute). ":", Right and
// End move the typing on to the seconds, Left and Home back to the minutes. A section is
// taken when both digits are typed, when the first digit cannot begin a two-digit value
// (6 to 9), or when the cursor or the focus leaves it. Every change the user makes is
// announced by ValueEdited; the owner snaps the value and writes the result back with
// SetValue.
class LimitPicker : public QAbstractSpinBox {
    Q_OBJECT

  public:
    enum Section { Minutes, Seconds };

    explicit LimitPicker(QWidget* parent = nullptr);

    // The value as a time of day whose hour is 0.
    QTime Value() const { return QTime(0, minutes_, seconds_); }
    // Shows a value without announcing it; the hour part is dropped.
    void SetValue(const QTime& value);

    Section CurrentSection() const { return section_; }
    void SetCurrentSection(Section section);

    // Takes a half-typed section as it stands (a command reads the value now).
    void CommitTyping();

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void ValueEdited(const QTime& value);

  protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void TypeDigit(int digit);
    void Announce();
    void UpdateText();
    void CursorMoved(int oldPos, int newPos);
    int& SectionValue(Section section) { return section == Minutes ? minutes_ : seconds_; }

    int minutes_ = 0;
    int seconds_ = 0;
    Section section_ = Minutes;
    int pendingDigit_ = -1;        // first digit typed into the section, -1 when none
    bool typingStartsLeft_ = true; // the next digit begins a new value at the minutes
    bool updating_ = false;
    QString text_;
};
