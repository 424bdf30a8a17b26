#pragma once

#include <QByteArray>
#include <QLineEdit>

// A level password of fixed length: digits only, a blank at each position not typed.
// Typing a digit overwrites the position at the cursor and moves on; Backspace and Delete
// blank a position instead of closing the gap, so every digit keeps its place. While
// masking is on each digit shows as '*' and nothing can be copied out.
class PasswordEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit PasswordEdit(int length, QWidget* parent = nullptr);

    int Length() const { return int(value_.size()); }
    QByteArray Value() const { return value_; }
    // Shows a value without announcing it; cut or padded with blanks to the length.
    void SetValue(QByteArrayView value);

    // Marks the value as not read from the panel (a read of everything leaves the
    // passwords as the project had them); typing into the edit takes the mark away.
    void SetNotReadMark(bool on, const QString& hint);
    bool NotReadMark() const { return notRead_; }

    bool Masked() const { return masked_; }
    void SetMasked(bool masked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void ValueEdited(const QByteArray& value);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    // Writes digits from the cursor on (over a selection, which is blanked first).
    void Overwrite(const QString& typed);
    void Blank(int from, int count);
    void Show(int cursor);

    QByteArray value_;
    bool masked_ = false;
    bool notRead_ = false;
    QPalette plainPalette_;
};
