/*
 * Stands in for a desktop notification server on a private bus: it joins the bus under its own
 * named connection, exports its slots and signals at the standard object path and claims the
 * standard service name. Each Notify and CloseNotification is recorded in public lists the tests
 * read back, and each GetCapabilities call is counted. With `silent` set, Notify calls are held
 * and never answered. leave(), also run by the destructor, gives the name up again.
 */
#include "FakeNotificationServer.h"

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

FakeNotificationServer::FakeNotificationServer(const QString& address,
                                               const QString& connectionName,
                                               const QStringList& capabilities)
    : connectionName_(connectionName), capabilities_(capabilities)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    // True only if the connection is up, the object is exported and the name is claimed; the
    // short-circuit skips the later steps once one fails.
    registered_ =
        bus.isConnected() &&
        bus.registerObject(kPath, this,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        bus.registerService(kService);
}

FakeNotificationServer::~FakeNotificationServer()
{
    leave();
}

void FakeNotificationServer::leave()
{
    // Makes a second leave, or the destructor after an explicit leave, do nothing.
    if (!registered_)
        return;
    QDBusConnection bus(connectionName_);
    bus.unregisterService(kService);
    bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(connectionName_);
    // Cleared last, so registered() reads false once the name is gone.
    registered_ = false;
}

QStringList FakeNotificationServer::GetCapabilities()
{
    ++capabilityQuestions;
    return capabilities_;
}

uint FakeNotificationServer::Notify(const QString& app, uint replaces, const QString& icon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int timeout)
{
    calls << Call{app, replaces, icon, summary, body, actions, hints, timeout};
    // A delayed reply with the message kept and never answered leaves the caller waiting until its
    // own timeout; the 0 returned is not sent.
    if (silent) {
        setDelayedReply(true);
        unanswered_ << message();
        return 0;
    }
    // Gives back the id being replaced, else 40 plus the number of calls so far: the first call
    // with replaces 0 gets 41.
    return replaces ? replaces : uint(40 + calls.size());
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closedIds << id;
    // Reason 3 is the protocol's reason for a close asked through CloseNotification.
    emit NotificationClosed(id, 3);
}
