#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class QFileDialog;
class QPushButton;
class QWidget;

// The look every dialog of the program shares: bold answer buttons in fixed colours,
// centred on the screen, every control named for screen readers.
namespace DialogStyle {

inline const QColor kGreen{0, 128, 0};
inline const QColor kMaroon{128, 0, 0};
inline const QColor kNavy{0, 0, 128};

// A bold button in a colour. It never reacts to Enter on its own: each dialog decides what
// Enter does.
QPushButton* AnswerButton(const QString& text, const QColor& colour, QWidget* parent);

// Names every button, check box and group box without an accessible name after its text
// (without the '&' of a shortcut). Labels are left alone: a label is read by its text, and
// a name given here would stand in for a text that changes later.
void NameControls(QWidget* root);

// Qt's own file dialog and print preview leave a few controls nameless (the folder and
// file type boxes; the zoom box, the page number, the toolbar's overflow button): these
// give them names, from the dialog's own captions where it has them, when it is shown.
void NameFileDialogControls(QFileDialog* dialog);
void NamePreviewControls(QDialog* preview);

// Moves a window so that it stands in the middle of its screen's available area.
void CentreOnScreen(QWidget* window);

// A plain message box with the program's name as its caption, modal over parent.
void ShowMessage(QWidget* parent, const QString& text);

} // namespace DialogStyle

// A modal dialog of the program. Without a close box its answer comes from one of its
// buttons only: the frame cannot close it and Escape does nothing. It is centred on the
// screen each time it is shown.
class ShellDialog : public QDialog {
    Q_OBJECT

  public:
    enum class Frame { NoTitleButtons, CloseBox };
    ShellDialog(QWidget* parent, Frame frame, bool toolWindow);

    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Frame frame_;
};
