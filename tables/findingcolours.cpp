#include "findingcolours.h"

QColor FindingColour(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return {200, 0, 0};
    case Severity::Warning:
        return {215, 125, 0};
    case Severity::Note:
        break;
    }
    return {30, 95, 200};
}

QColor FindingTint(const QColor& background, Severity severity) {
    // A third of the way: the value colours (on, off, greyed) stay recognisable under it.
    const QColor c = FindingColour(severity);
    auto mix = [](int from, int to) { return from + (to - from) / 3; };
    return QColor(mix(background.red(), c.red()), mix(background.green(), c.green()),
                  mix(background.blue(), c.blue()));
}
