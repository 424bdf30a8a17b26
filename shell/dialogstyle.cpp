/*
 * Builds the shared look of the program's dialogs: coloured bold answer buttons, accessible names
 * for controls that lack them, and centring on the screen. NameControls names buttons and group
 * boxes from their own captions, while the file-dialog and preview helpers attach an OnShow filter
 * that names Qt's inner controls each time the dialog appears. ShellDialog combines these: on
 * every show it names its controls and then centres itself, and its reject() ignores Escape and
 * the frame unless the dialog has a close box.
 */
#include "dialogstyle.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <functional>

namespace DialogStyle {

QPushButton* AnswerButton(const QString& text, const QColor& colour, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    // Only the Active and Inactive colour groups get the colour, so the Disabled group is left as
    // the style set it.
    QPalette palette = button->palette();
    // A disabled button keeps the style's grey.
    palette.setColor(QPalette::Active, QPalette::ButtonText, colour);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
    button->setPalette(palette);
    // Enter presses the button that has the focus, as Space does.
    button->setAutoDefault(true);
    // In a QDialog an auto-default button becomes the default while it has the focus, so Enter
    // goes to whichever answer button is focused and never to a fixed one.
    button->setDefault(false);
    button->setAccessibleName(text.trimmed());
    return button;
}

namespace {

// Drops the shortcut marks and collapses runs of whitespace, so "&Zamknij " becomes "Zamknij".
QString PlainCaption(QString text) {
    text.remove(QLatin1Char('&'));
    return text.simplified();
}

} // namespace

void NameControls(QWidget* root) {
    // findChildren searches all descendants, not just direct children, and a name already set is
    // never overwritten, so names given explicitly elsewhere win.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->accessibleName().isEmpty()) {
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) {
            w->setAccessibleName(PlainCaption(button->text()));
        } else if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty()) {
            w->setAccessibleName(PlainCaption(box->title()));
        }
    }
}

namespace {

// Runs `name` on the dialog each time it is shown, when its widgets are all there.
class OnShow : public QObject {
  public:
    // The filter object is a child of the dialog and is destroyed with it, so the callback lives
    // exactly as long as the dialog.
    OnShow(QWidget* dialog, std::function<void()> name) : QObject(dialog), name_(std::move(name)) {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            name_();
        }
        // The Show event is passed on, not consumed, so the dialog still shows normally after the
        // callback runs.
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> name_;
};

void NameIfNameless(QWidget* w, const QString& name) {
    // A null widget, meaning findChild found nothing, is skipped, and so is a widget that already
    // has a name; repeated shows therefore change nothing.
    if (w && w->accessibleName().isEmpty()) {
        w->setAccessibleName(name);
    }
}

} // namespace

void NameFileDialogControls(QFileDialog* dialog) {
    new OnShow(dialog, [dialog] {
        // These object names are the ones Qt's own file dialog gives its folder and file-type
        // boxes. If either is absent, nothing is named.
        NameIfNameless(dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo")),
                       PlainCaption(dialog->labelText(QFileDialog::LookIn)));
        NameIfNameless(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")),
                       PlainCaption(dialog->labelText(QFileDialog::FileType)));
    });
}

void NamePreviewControls(QDialog* preview) {
    new OnShow(preview, [preview] {
        for (QComboBox* combo : preview->findChildren<QComboBox*>()) {
            NameIfNameless(combo, QStringLiteral("Powiększenie"));
        }
        for (QLineEdit* edit : preview->findChildren<QLineEdit*>()) {
            // The line edit inside an editable combo box (the zoom box) is skipped, so only the
            // standalone page field is named "Strona".
            if (!qobject_cast<QComboBox*>(edit->parentWidget())) {
                NameIfNameless(edit, QStringLiteral("Strona"));
            }
        }
        NameIfNameless(preview->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")),
                       QStringLiteral("Więcej przycisków"));
    });
}

void CentreOnScreen(QWidget* window) {
    // When the window has no screen yet, the primary screen is used. With no screen at all, the
    // window stays where it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    // frameGeometry includes the title bar, so the whole window and not only its client area is
    // centred in the available area, which excludes panels and taskbars.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace DialogStyle

ShellDialog::ShellDialog(QWidget* parent, Frame frame, bool toolWindow)
    : QDialog(parent), frame_(frame) {
    Qt::WindowFlags flags =
        (toolWindow ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (frame == Frame::CloseBox) {
        flags |= Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    setModal(true);
}

void DialogStyle::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    // exec() blocks until OK is pressed.
    box.exec();
}

void ShellDialog::reject() {
    // Without a close box the frame and Escape give no answer; the buttons call done().
    if (frame_ == Frame::CloseBox) {
        QDialog::reject();
    }
}

void ShellDialog::showEvent(QShowEvent* event) {
    // Naming runs at every show, after construction, so controls added after the constructor are
    // named too. Centring uses the size the window has when it is shown.
    QDialog::showEvent(event);
    DialogStyle::NameControls(this);
    DialogStyle::CentreOnScreen(this);
}
