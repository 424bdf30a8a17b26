/*
 * Converts times of day between milliseconds since midnight and text: Format writes eight fixed
 * characters, and Parse checks shape and ranges before building the value with Msecs.
 */
#include "timetext.h"

namespace TimeText {

QByteArray Format(int msecs) {
    const int seconds = msecs / 1000;
    char text[9];
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    // The extra % 10 keeps the first character a digit even for 100 hours or more; e.g. 3723000 ms
    // is 3723 s, giving h 1, m 2, s 3 and "01:02:03".
    text[0] = char('0' + h / 10 % 10);
    text[1] = char('0' + h % 10);
    text[2] = ':';
    text[3] = char('0' + m / 10);
    text[4] = char('0' + m % 10);
    text[5] = ':';
    text[6] = char('0' + s / 10);
    text[7] = char('0' + s % 10);
    return QByteArray(text, 8);
}

std::optional<int> Parse(QByteArrayView text) {
    int parts[3] = {0, 0, 0};
    int count = 0;
    int digits = 0;
    // Runs one step past the end, so the end of the text closes the last part just as a colon
    // does; e.g. "7:05" gives parts 7 and 5, count 2, and 25500000 ms.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ':') {
            if (digits == 0) {
                return std::nullopt;
            }
            ++count;
            digits = 0;
            // A third colon before the end would start a fourth part, past the three slots of
            // parts.
            if (i < text.size() && count == 3) {
                return std::nullopt;
            }
            continue;
        }
        const char c = text[i];
        if (c < '0' || c > '9' || digits == 2) {
            return std::nullopt;
        }
        parts[count] = parts[count] * 10 + (c - '0');
        ++digits;
    }
    // Fewer than two parts (a bare "7") or any part out of range is refused; a missing seconds
    // part stays 0.
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) {
        return std::nullopt;
    }
    return Msecs(parts[0], parts[1], parts[2]);
}

} // namespace TimeText
