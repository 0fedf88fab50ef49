#pragma once
#include <QDateTime>

// Where the reminders take the time from: the system's clock in the program, a clock the test
// moves in tests, so that no test waits for the time to pass.
class ReminderClock {
public:
    virtual ~ReminderClock() = default;
    // The local wall-clock time.
    virtual QDateTime now() const = 0;

    // The system's clock.
    static ReminderClock& system();
};
