#include "windowplacement.h"

#include "settingsfile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

// The available area of the screen a rectangle lies on most, or of the primary screen.
QRect AvailableArea(const QRect& rect) {
    QRect best;
    int bestArea = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(rect);
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen->availableGeometry();
        }
    }
    if (bestArea <= 0) {
        if (const QScreen* primary = QGuiApplication::primaryScreen()) {
            best = primary->availableGeometry();
        }
    }
    return best;
}

} // namespace

QRect FitInto(const QRect& rect, const QRect& bounds) {
    if (!bounds.isValid()) {
        return rect;
    }
    QRect fitted(rect.topLeft(), QSize(std::min(rect.width(), bounds.width()),
                                       std::min(rect.height(), bounds.height())));
    fitted.moveLeft(std::clamp(fitted.left(), bounds.left(), bounds.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), bounds.top(), bounds.bottom() - fitted.height() + 1));
    return fitted;
}

bool KeepInView(QWidget* window) {
    if (!window || window->isMinimized() || window->isMaximized()) {
        return true;
    }
    QRect bounds;
    if (window->isWindow()) {
        bounds = AvailableArea(window->frameGeometry());
    } else if (const QWidget* parent = window->parentWidget()) {
        bounds = parent->rect();
    }
    if (!bounds.isValid() || bounds.width() < 2 || bounds.height() < 2) {
        return false;
    }
    const QRect rect = window->geometry();
    // A main window's frame (title bar, borders) must fit as well; a child's geometry is
    // its frame already.
    const QRect outer = window->isWindow() ? window->frameGeometry() : rect;
    const QMargins frame(rect.left() - outer.left(), rect.top() - outer.top(),
                         outer.right() - rect.right(), outer.bottom() - rect.bottom());
    // A window never goes below its own minimum: then it only moves to the area's corner.
    const QRect fitted = FitInto(outer, bounds).marginsRemoved(frame);
    const QRect target(fitted.topLeft(), fitted.size().expandedTo(window->minimumSize()));
    if (target != rect) {
        window->setGeometry(target);
    }
    return true;
}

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
        // Far beyond any screen, yet far from the ends of int, so that no edge overflows.
        static constexpr int kFar = 1 << 20;
        auto near = [](int value) { return std::clamp(value, -kFar, kFar); };
        QRect rect(near(settings.IntValue(section, kLeft, window->x())),
                   near(settings.IntValue(section, kTop, window->y())), std::min(width, kFar),
                   std::min(height, kFar));
        // No window is made larger than the screen: a size of tens of thousands of pixels
        // would take all the memory and time the machine has to draw it. A table window is
        // brought into the main window's area once that has its size (KeepInView).
        const QRect screen = AvailableArea(rect);
        if (screen.isValid()) {
            rect.setSize(rect.size().boundedTo(screen.size()));
        }
        // A main window placed on a screen that is gone keeps its size but not its place.
        if (!window->isWindow()) {
            window->setGeometry(rect);
        } else if (OnSomeScreen(rect)) {
            window->setGeometry(FitInto(rect, screen));
        } else {
            window->setGeometry(FitInto(QRect(window->geometry().topLeft(), rect.size()), screen));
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
