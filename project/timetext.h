#pragma once

#include <QByteArray>

#include <optional>

// Times of day as the project file and the table store write them: "HH:MM:SS".
namespace TimeText {

constexpr int kDayMsecs = 24 * 3600 * 1000;

QByteArray Format(int msecs);

// "H:M" or "H:M:S", one or two digits each, within a day. The first number is always
// the hour, so "00:40" is forty minutes.
std::optional<int> Parse(QByteArrayView text);

inline int Msecs(int hours, int minutes, int seconds) {
    return ((hours * 60 + minutes) * 60 + seconds) * 1000;
}

} // namespace TimeText
