#include "TestNotifications.h"

#include <QTimer>

void TestNotifications::notify(const DesktopNotification& n, std::function<void(quint32 id)> done)
{
    sent << n;
    const quint32 id = taken_ ? (n.replacesId ? n.replacesId : next_++) : 0;
    answered << id;
    QTimer::singleShot(0, this, [done, id] {
        if (done)
            done(id);
    });
}

void TestNotifications::reset()
{
    sent.clear();
    answered.clear();
    closedIds.clear();
    capabilities_ = QStringList{QStringLiteral("actions"), QStringLiteral("body")};
    taken_ = true;
    next_ = 1;
}
