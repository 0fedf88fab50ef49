#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server of the tests' own on a private bus: records every call as the
// freedesktop Desktop Notifications protocol makes it, answers with the capabilities it is given,
// or never answers at all.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString app;
        uint replaces;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };

    // Takes the server's name on the bus at `address` under a connection of its own.
    FakeNotificationServer(const QString& address, const QString& connectionName,
                           const QStringList& capabilities);
    ~FakeNotificationServer() override;
    bool registered() const { return registered_; }
    // Gives the name up, as a server that ends.
    void leave();

    // Never answer Notify from now on.
    bool silent = false;
    QList<Call> calls;
    QList<uint> closedIds;
    int capabilityQuestions = 0;

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);
    void CloseNotification(uint id);

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    QString connectionName_;
    QStringList capabilities_;
    bool registered_ = false;
    QList<QDBusMessage> unanswered_;
};
