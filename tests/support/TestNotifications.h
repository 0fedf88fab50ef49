#pragma once
#include "base/Notifications.h"

#include <QList>

// The notification server of the tests: records what the program sends and answers as a test
// says (an identifier, or 0 as when no server is there), on the next pass of the event loop as a
// real server would. Actions and closes are played with invoke() and dismiss().
class TestNotifications : public Notifications {
    Q_OBJECT
public:
    QStringList capabilities() const override { return capabilities_; }
    void notify(const DesktopNotification& n, std::function<void(quint32 id)> done) override;
    void close(quint32 id) override { closedIds << id; }

    void setCapabilities(const QStringList& c) { capabilities_ = c; }
    // What the next notifications are answered: 0 makes them fail.
    void setAnswer(bool taken) { taken_ = taken; }
    // Keeps the answers back until answerHeld(), as a slow server would.
    void setHold(bool hold) { hold_ = hold; }
    void answerHeld();
    void invoke(quint32 id, const QString& action) { emit actionInvoked(id, action); }
    void dismiss(quint32 id) { emit closed(id, 2); }
    void reset();

    QList<DesktopNotification> sent;
    QList<quint32> answered;  // the identifier each one got
    QList<quint32> closedIds;

private:
    QStringList capabilities_{QStringLiteral("actions"), QStringLiteral("body")};
    bool taken_ = true;
    bool hold_ = false;
    QList<std::function<void()>> held_;
    quint32 next_ = 1;
};
