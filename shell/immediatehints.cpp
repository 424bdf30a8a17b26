#include "immediatehints.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

// Mouse tracking makes the widget receive MouseMove events with no button held, so the hint
// appears as soon as the pointer crosses the control.
void ImmediateHints::Watch(QWidget* control) {
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

// Every event is passed on except ToolTip, so the watched control behaves normally apart from its
// hints.
bool ImmediateHints::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove: {
        // Disabled controls and controls without a tool tip get nothing. Each move shows the hint
        // again at the new pointer position, so it follows the mouse.
        if (enabled_ && !control->toolTip().isEmpty() && control->isEnabled()) {
            const QPoint at = event->type() == QEvent::Enter
                                  ? static_cast<QEnterEvent*>(event)->globalPosition().toPoint()
                                  : static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            QToolTip::showText(at, control->toolTip(), control);
        }
        return false;
    }
    case QEvent::Leave:
        QToolTip::hideText();
        return false;
    // The delayed ToolTip event is swallowed even while hints are off, which is why a watched
    // control shows no tool tip at all when disabled.
    case QEvent::ToolTip:
        // Already shown at once; the delayed one would only move it.
        return true;
    default:
        return false;
    }
}
