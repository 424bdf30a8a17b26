#include "windowplacement.h"

#include "settingsfile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kState = QStringLiteral("State");

bool OnSomeScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rect)) {
            return true;
        }
    }
    return false;
}

} // namespace

void Save(SettingsFile& settings, const QString& section, const QWidget* window) {
    const Qt::WindowStates state = window->windowState();
    const int stateValue = state & Qt::WindowMinimized ? 1 : (state & Qt::WindowMaximized ? 2 : 0);
    settings.SetIntValue(section, kState, stateValue);
    QRect rect;
    if (window->isWindow()) {
        rect = stateValue == 0 ? window->geometry() : window->normalGeometry();
    } else if (stateValue == 0) {
        rect = window->geometry();
    }
    // A minimised or maximised child keeps its normal place from before.
    if (!rect.isValid()) {
        return;
    }
    settings.SetIntValue(section, kLeft, rect.left());
    settings.SetIntValue(section, kTop, rect.top());
    settings.SetIntValue(section, kWidth, rect.width());
    settings.SetIntValue(section, kHeight, rect.height());
}

void Apply(const SettingsFile& settings, const QString& section, QWidget* window) {
    const int width = settings.IntValue(section, kWidth, 0);
    const int height = settings.IntValue(section, kHeight, 0);
    if (width > 0 && height > 0) {
        const QRect rect(settings.IntValue(section, kLeft, window->x()),
                         settings.IntValue(section, kTop, window->y()), width, height);
        // A main window placed on a screen that is gone keeps its size but not its place.
        if (!window->isWindow() || OnSomeScreen(rect)) {
            window->setGeometry(rect);
        } else {
            window->resize(rect.size());
        }
    }
    switch (settings.IntValue(section, kState, 0)) {
    case 1:
        // The main window never starts minimised: the start-up dialogs stand over it.
        if (!window->isWindow()) {
            window->setWindowState(Qt::WindowMinimized);
        }
        break;
    case 2:
        window->setWindowState(Qt::WindowMaximized);
        break;
    default:
        break;
    }
}

} // namespace WindowPlacement
