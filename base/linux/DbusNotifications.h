#pragma once
#include "base/Notifications.h"

#include <QDBusConnection>

class QDBusServiceWatcher;

// Notifications through org.freedesktop.Notifications on a D-Bus bus (the session's, or one a
// test names). Every call is asynchronous with a time limit: a server that does not answer in
// time counts as absent for that call. The server's capabilities are asked when the object is
// made and again whenever another program takes over the server's name.
class DbusNotifications : public Notifications {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 5000;

    explicit DbusNotifications(const QDBusConnection& bus, int timeoutMs = kTimeoutMs,
                               QObject* parent = nullptr);
    ~DbusNotifications() override;

    QStringList capabilities() const override { return capabilities_; }
    void notify(const DesktopNotification& n, std::function<void(quint32 id)> done) override;
    void close(quint32 id) override;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    void askCapabilities();

    QDBusConnection bus_;
    int timeoutMs_;
    QStringList capabilities_;
    QDBusServiceWatcher* watcher_ = nullptr;
};
