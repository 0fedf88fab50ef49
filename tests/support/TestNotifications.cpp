/*
 * Records each notification, gives it the identifier it replaces, the next counter value, or 0
 * when answers are refused, and answers later: on the next event-loop pass, or at answerHeld().
 */
#include "TestNotifications.h"

#include <QTimer>

void TestNotifications::notify(const DesktopNotification& n, std::function<void(quint32 id)> done)
{
    sent << n;
    const quint32 id = taken_ ? (n.replacesId ? n.replacesId : next_++) : 0;
    answered << id;
    auto answer = [done, id] {
        if (done)
            done(id);
    };
    if (hold_)
        held_ << answer;
    else
        QTimer::singleShot(0, this, answer);
}

void TestNotifications::answerHeld()
{
    // Emptied before the loop, so answers held while it runs wait for the next call.
    const auto answers = std::exchange(held_, {});
    for (const auto& a : answers)
        a();
}

void TestNotifications::reset()
{
    held_.clear();
    hold_ = false;
    sent.clear();
    answered.clear();
    closedIds.clear();
    capabilities_ = QStringList{QStringLiteral("actions"), QStringLiteral("body")};
    taken_ = true;
    next_ = 1;
}
