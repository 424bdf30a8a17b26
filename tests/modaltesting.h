#pragma once

// Driving modal dialogs from a test: a dialog's exec() runs its own event loop, so the
// test arranges beforehand what to do once the dialog is up (WhenModal, or Watch for a
// run of them), then starts the command that shows it; Finish, from cleanup(), fails the
// test when an arranged dialog never came or was left open. Also typing (Polish letters
// included), finding buttons by caption and choosing a file in Qt's file dialog.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "typing.h"

#include <functional>
#include <memory>

namespace ModalTesting {

struct State {
    QList<QPointer<QTimer>> pending; // waiting for their dialog
    QStringList missed;              // dialogs that never came, or stood unanswered
};
inline State& Shared() {
    static State state;
    return state;
}

// Closes every modal window that stands, innermost first.
inline void CloseAllModals() {
    for (int guard = 0; guard < 20; ++guard) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        dialog->done(QDialog::Rejected);
    }
}

// When a dialog counts as up: shown, or also the active window with its focus set (keys
// typed into it must wait for that).
enum class Ready { Shown, Focused };

// Runs act on the next visible dialog of type T that is the active modal window, from
// inside its exec(). When none comes within timeoutMs, the miss is recorded (see Finish)
// and whatever modal windows stand are closed, so that a test never hangs.
template <typename T>
void WhenModal(std::function<void(T*)> act, const QString& what = QString(), int timeoutMs = 8000,
               Ready ready = Ready::Shown) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    Shared().pending << timer;
    const QString name =
        what.isEmpty() ? QString::fromLatin1(T::staticMetaObject.className()) : what;
    timer->setObjectName(name);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs, name, ready] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool up = dialog && dialog->isVisible() &&
                        (ready == Ready::Shown || (QApplication::activeWindow() == dialog &&
                                                   QApplication::focusWidget()));
        if (!up && clock->elapsed() < timeoutMs) {
            return;
        }
        timer->stop();
        Shared().pending.removeAll(timer);
        timer->deleteLater();
        if (up) {
            QPointer<T> guard(dialog);
            act(dialog);
            // Every arranged answer closes its dialog; one left standing would hang the test.
            if (guard && guard->isVisible() && guard == QApplication::activeModalWidget()) {
                Shared().missed << name + QStringLiteral(" (left open)");
                CloseAllModals();
            }
        } else {
            Shared().missed << name;
            CloseAllModals();
        }
    });
    timer->start(5);
}

// WhenModal for a dialog driven with keys: act runs once it is active and has its focus.
template <typename T>
void WhenActive(std::function<void(T*)> act, const QString& what = QString(),
                int timeoutMs = 8000) {
    WhenModal<T>(std::move(act), what, timeoutMs, Ready::Focused);
}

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

// Clicks the enabled button with this caption ("&" ignored) with the mouse, from the event
// loop, so that a dialog the click opens runs its own loop outside the caller; false when
// there is none.
inline bool ClickLater(QWidget* dialog, const QString& caption) {
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() &&
            button->text().remove(QLatin1Char('&')) == caption) {
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        }
    }
    return false;
}

// For a command that shows several modal windows, or the same one again (a transfer
// window and the questions and messages around it): every active modal window is offered
// to the handler at each tick until it returns true for it, which it does once it has
// pressed a button or closed it; false lets a window be (the transfer window, which closes
// itself, is seen again at every tick). A window answered but still standing a while later
// is recorded as left open, one let be for two minutes as never answered (Finish fails);
// either is closed, so that a test never hangs. A dialog shown again is offered again.
class Watch : public QObject {
  public:
    using Handler = std::function<bool(QWidget* modal)>;

    explicit Watch(Handler handler, int intervalMs = 10) : handler_(std::move(handler)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (answered_ && !answered_->isVisible()) {
                answered_ = nullptr;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) {
                return;
            }
            if (modal == answered_) {
                if (answeredAt_.elapsed() > kCloseMs) {
                    Give(modal, QStringLiteral(" (left open)"));
                }
                return;
            }
            if (handler_(modal)) {
                answered_ = modal; // not offered again while it closes
                answeredAt_.start();
                return;
            }
            if (modal != letBe_) {
                letBe_ = modal;
                letBeAt_.start();
            } else if (letBeAt_.elapsed() > kLetBeMs) {
                Give(modal, QStringLiteral(" (never answered)"));
            }
        });
        timer_.start(intervalMs);
    }

  private:
    void Give(QWidget* modal, const QString& why) {
        Shared().missed << QString::fromLatin1(modal->metaObject()->className()) + why;
        answered_ = nullptr;
        letBe_ = nullptr;
        CloseAllModals();
    }

    static constexpr int kCloseMs = 3000;
    static constexpr int kLetBeMs = 120000;
    Handler handler_;
    QTimer timer_;
    QPointer<QWidget> answered_;
    QElapsedTimer answeredAt_;
    QPointer<QWidget> letBe_;
    QElapsedTimer letBeAt_;
};

// Fails when an arranged dialog never came; drops what still waits. Call from cleanup().
inline void Finish() {
    for (const QPointer<QTimer>& timer : Shared().pending) {
        if (timer) {
            if (!timer->property("optional").toBool()) {
                Shared().missed << timer->objectName() + QStringLiteral(" (still waited for)");
            }
            delete timer.data();
        }
    }
    Shared().pending.clear();
    const QStringList missed = std::exchange(Shared().missed, {});
    QVERIFY2(missed.isEmpty(),
             qPrintable(QStringLiteral("dialogs: ") + missed.join(QStringLiteral(", "))));
}

// Fails the test (through Finish) if any modal window shows up before Finish.
inline void ExpectNoModal() {
    WhenModal<QWidget>(
        [](QWidget* w) {
            Shared().missed << QStringLiteral("unexpected modal window ") +
                                   QString::fromLatin1(w->metaObject()->className());
            CloseAllModals();
        },
        QStringLiteral("no modal window"), 0x7fffffff);
    Shared().pending.last()->setProperty("optional", true);
}

template <typename B = QAbstractButton> B* Button(QWidget* root, const QString& caption) {
    for (B* b : root->findChildren<B*>()) {
        if (b->text() == caption) {
            return b;
        }
    }
    return nullptr;
}

inline void Click(QAbstractButton* button) {
    QVERIFY(button);
    QVERIFY(button->isVisible());
    // A check box reacts to its box and its caption only, not to the rest of its row.
    const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      box ? QPoint(button->height() / 2, button->height() / 2) : QPoint());
}

inline void Click(QWidget* root, const QString& caption) {
    Click(Button(root, caption));
}

inline void Key(QWidget* widget, Qt::Key key) {
    QTest::keyClick(widget, key);
}

// Answers a message box with OK after noting its text.
inline void AnswerMessage(QStringList* texts) {
    WhenModal<QMessageBox>([texts](QMessageBox* box) {
        *texts << box->text();
        Click(box->button(QMessageBox::Ok));
    });
}

// Types a full path into Qt's file dialog and presses its Open or Save button.
inline void ChooseFile(QFileDialog* dialog, const QString& path) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // The dialog lists its folder from a thread and then selects the file it was given,
    // which writes that name into the edit: on a busy machine that came after the name set
    // here, and the dialog saved under the old name. Wait until the edit stays as it is.
    QElapsedTimer total;
    total.start();
    QElapsedTimer stable;
    stable.start();
    QString last = edit->text();
    while (stable.elapsed() < 200 && total.elapsed() < 5000) {
        QTest::qWait(10);
        if (edit->text() != last) {
            last = edit->text();
            stable.restart();
        }
    }
    // Set rather than typed: typing opens the completer's popup, which takes the next click.
    edit->setText(path);
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    Click(box->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                      : QDialogButtonBox::Open));
}

inline void CancelFile(QFileDialog* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    Click(box->button(QDialogButtonBox::Cancel));
}

} // namespace ModalTesting
