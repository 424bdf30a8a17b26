#include "delaytext.h"

#include "timetext.h"

#include <algorithm>

namespace DelayText {

QString Format(int msecs) {
    return QString::fromLatin1(TimeText::Format(msecs).mid(3, 5));
}

int FromEditorText(const QString& text) {
    // The digit at a position of the five; a blank, a missing or any other character is 0.
    const auto digit = [&text](int position) {
        const QChar c = position < text.size() ? text.at(position) : QChar(' ');
        return c >= QChar('0') && c <= QChar('9') ? c.unicode() - '0' : 0;
    };
    int tens = digit(0);
    int units = digit(1);
    if (tens > 3) {
        tens = 3;
        units = 9;
    }
    const int secondsTens = std::min(digit(3), 5);
    return TimeText::Msecs(0, tens * 10 + units, secondsTens * 10);
}

} // namespace DelayText
