#pragma once

// Driving modal dialogs from a test: a dialog's exec() runs its own event loop, so the
// test arranges beforehand what to do once the dialog is up, then starts the command that
// shows it. Also typing (Polish letters included), finding buttons by caption and choosing
// a file in Qt's file dialog.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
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

// Runs act on the next visible dialog of type T that is the active modal window, from
// inside its exec(). When none comes within timeoutMs, the miss is recorded (see Finish)
// and whatever modal windows stand are closed, so that a test never hangs.
template <typename T>
void WhenModal(std::function<void(T*)> act, const QString& what = QString(), int timeoutMs = 8000) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    Shared().pending << timer;
    const QString name =
        what.isEmpty() ? QString::fromLatin1(T::staticMetaObject.className()) : what;
    timer->setObjectName(name);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, timeoutMs, name] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool ready = dialog && dialog->isVisible();
        if (!ready && clock->elapsed() < timeoutMs) {
            return;
        }
        timer->stop();
        Shared().pending.removeAll(timer);
        timer->deleteLater();
        if (ready) {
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
