#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

// The computer's clock as the program reads it: the local date and time of day.
QDateTime SystemNow();

// Puts another clock in place of the computer's for as long as it lives, so that a test
// can move time on without waiting. Not for nesting across threads: the program reads the
// clock on its one thread.
class ScopedSystemClock {
  public:
    explicit ScopedSystemClock(std::function<QDateTime()> now);
    ~ScopedSystemClock();
    ScopedSystemClock(const ScopedSystemClock&) = delete;
    ScopedSystemClock& operator=(const ScopedSystemClock&) = delete;

  private:
    std::function<QDateTime()> previous_;
};

// The date and time to set in the panel. It runs with the computer's clock from the
// moment it was set, keeping its distance from it in whole seconds: a send made minutes
// after the project was opened, the panel was read or the time was typed sets the panel
// to the time of the send, not to the time of that moment. The distance is kept on the
// wall clock (a change of daylight saving time moves both alike).
class PanelClock {
  public:
    // Runs as the computer's clock itself (a new project, a loaded one).
    void FollowComputer() { offsetSecs_ = 0; }
    // Sets the date, the time of day running on as it was, at the computer's time `at`
    // (by default now).
    void SetDate(const QDate& date, const QDateTime& at = {});
    // Sets the time of day, the date staying the one of that moment.
    void SetTime(const QTime& time, const QDateTime& at = {});

    // The date and the time of day now, in whole seconds. Each reads the clock; a caller
    // that needs both of one moment takes Now().
    QDate Date() const { return Now().date(); }
    QTime Time() const { return Now().time(); }
    // Now, as a reading of a wall clock: only its date and time of day mean anything.
    QDateTime Now() const { return At(SystemNow()); }
    // The reading at the computer's time `at`.
    QDateTime At(const QDateTime& at) const;

    qint64 OffsetSeconds() const { return offsetSecs_; }

  private:
    void SetAt(const QDateTime& value, const QDateTime& at);

    qint64 offsetSecs_ = 0;
};
