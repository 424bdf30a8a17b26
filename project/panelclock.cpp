#include "panelclock.h"

namespace {

std::function<QDateTime()>& ClockSource() {
    static std::function<QDateTime()> source;
    return source;
}

// A date and time of day as a wall clock shows them, in whole seconds: held as UTC so that
// arithmetic on it knows no daylight saving time and every reading exists.
QDateTime Wall(const QDate& date, const QTime& time) {
    return QDateTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

QDateTime Wall(const QDateTime& dateTime) {
    return Wall(dateTime.date(), dateTime.time());
}

} // namespace

QDateTime SystemNow() {
    const auto& source = ClockSource();
    return source ? source() : QDateTime::currentDateTime();
}

ScopedSystemClock::ScopedSystemClock(std::function<QDateTime()> now)
    : previous_(std::exchange(ClockSource(), std::move(now))) {}

ScopedSystemClock::~ScopedSystemClock() {
    ClockSource() = std::move(previous_);
}

QDateTime PanelClock::At(const QDateTime& at) const {
    return Wall(at).addSecs(offsetSecs_);
}

void PanelClock::SetAt(const QDateTime& value, const QDateTime& at) {
    offsetSecs_ = Wall(at).secsTo(value);
}

void PanelClock::SetDate(const QDate& date, const QDateTime& at) {
    if (!date.isValid()) {
        return;
    }
    const QDateTime when = at.isValid() ? at : SystemNow();
    SetAt(Wall(date, At(when).time()), when);
}

void PanelClock::SetTime(const QTime& time, const QDateTime& at) {
    if (!time.isValid()) {
        return;
    }
    const QDateTime when = at.isValid() ? at : SystemNow();
    SetAt(Wall(At(when).date(), time), when);
}
