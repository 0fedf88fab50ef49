/*
 * Supplies the real wall-clock time as the shared default ReminderClock, from one function-local
 * instance.
 */
#include "reminders/ReminderClock.h"

namespace {
class SystemClock : public ReminderClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
}  // namespace

ReminderClock& ReminderClock::system()
{
    static SystemClock clock;
    return clock;
}
