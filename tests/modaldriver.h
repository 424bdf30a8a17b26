#pragma once

// Drives the modal dialogs a GUI test opens: while a command runs in its own modal loop,
// a timer looks at the active modal widget and hands it to the test's handler, which
// reads it and presses its real buttons.
//
//   ModalDriver driver([&](QWidget* modal) {
//       if (DialogText(modal).contains("Nastąpi")) return ClickButton(modal, "TAK");
//       return false;
//   });

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

// All the text a dialog shows: its labels, and a message box's text.
inline QString DialogText(QWidget* dialog) {
    QStringList parts;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        parts << box->text();
    }
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            parts << label->text();
        }
    }
    parts.removeDuplicates();
    return parts.join(QLatin1Char('\n'));
}

inline QAbstractButton* FindButton(QWidget* dialog, const QString& text) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text) {
            return button;
        }
    }
    return nullptr;
}

// Clicks the button with this caption with the mouse, from the event loop, so that a
// dialog the click opens runs its own loop outside the caller; false when there is none.
inline bool ClickButton(QWidget* dialog, const QString& text) {
    QAbstractButton* button = FindButton(dialog, text);
    if (!button || !button->isEnabled()) {
        return false;
    }
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    return true;
}

class ModalDriver : public QObject {
  public:
    // The handler sees each active modal widget at every tick until it returns true for
    // it (it has closed it or pressed a button); a widget it declined is offered again.
    using Handler = std::function<bool(QWidget* modal)>;

    explicit ModalDriver(Handler handler, int intervalMs = 10) : handler_(std::move(handler)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && modal != handled_) {
                if (handler_(modal)) {
                    handled_ = modal; // not offered again while it closes
                }
            }
        });
        timer_.start(intervalMs);
    }

  private:
    Handler handler_;
    QTimer timer_;
    QPointer<QWidget> handled_;
};
