/*
 * Talks to the notification server over D-Bus. The constructor subscribes to the server's two
 * signals and re-emits them, and watches the service name so capabilities are cleared and asked
 * for again on each owner change. Calls use asyncCall with a time limit, and each reply lands in a
 * watcher parented to this object that is deleted after its answer. With no connected bus,
 * capabilities stay empty, notify answers 0 and close does nothing.
 */
#include "base/linux/DbusNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}
}  // namespace

DbusNotifications::DbusNotifications(const QDBusConnection& bus, int timeoutMs, QObject* parent)
    : Notifications(parent), bus_(bus), timeoutMs_(timeoutMs)
{
    // With no bus, no watcher is made, so watcher_ stays null.
    if (!bus_.isConnected())
        return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
    watcher_ =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // The old server's capabilities no longer hold. An empty new owner means the
                // server left, so nothing is asked and the list stays empty until another server
                // appears.
                capabilities_.clear();
                if (!newOwner.isEmpty())
                    askCapabilities();
                emit capabilitiesChanged();
            });
    askCapabilities();
}

DbusNotifications::~DbusNotifications() = default;

void DbusNotifications::askCapabilities()
{
    auto* w = new QDBusPendingCallWatcher(
        bus_.asyncCall(call(QStringLiteral("GetCapabilities")), timeoutMs_), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError())
            return;
        capabilities_ = reply.value();
        emit capabilitiesChanged();
    });
}

void DbusNotifications::notify(const DesktopNotification& n, std::function<void(quint32 id)> done)
{
    if (!bus_.isConnected()) {
        // Answered later, as a server would be.
        QTimer::singleShot(0, this, [done] {
            if (done)
                done(0);
        });
        return;
    }
    QVariantMap hints;
    // The specification types urgency as a byte, so the int is narrowed to uchar.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(n.urgency)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tesourim"));
    if (!n.category.isEmpty())
        hints.insert(QStringLiteral("category"), n.category);
    QDBusMessage m = call(QStringLiteral("Notify"));
    // Arguments follow Notify's order: app name, replaces id, icon, summary, body, actions, hints,
    // and -1 so the server chooses the expiry.
    m << QStringLiteral("Tesourim") << uint(n.replacesId) << QStringLiteral("tesourim") << n.summary
      << n.body << n.actions << hints << int(-1);
    auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(m, timeoutMs_), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        // An error reply, which a timeout also produces, gives id 0.
        if (done)
            done(reply.isError() ? 0 : reply.value());
    });
}

void DbusNotifications::close(quint32 id)
{
    // Id 0 is what a failed notify hands back, so there is nothing to withdraw.
    if (!bus_.isConnected() || id == 0)
        return;
    QDBusMessage m = call(QStringLiteral("CloseNotification"));
    m << uint(id);
    // Nobody waits for the answer.
    bus_.asyncCall(m, timeoutMs_);
}

void DbusNotifications::onActionInvoked(uint id, const QString& action)
{
    emit actionInvoked(id, action);
}

void DbusNotifications::onNotificationClosed(uint id, uint reason)
{
    emit closed(id, reason);
}
