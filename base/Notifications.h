#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// A notification for the desktop's notification server (the freedesktop Desktop Notifications
// protocol): summary, body, urgency, actions, and the notification it replaces.
struct DesktopNotification {
    QString summary;
    QString body;
    int urgency = 1;  // 0 low, 1 normal, 2 critical
    // Identifier and caption in turns.
    QStringList actions;
    QString category;
    // The notification it takes the place of while that one is still open; 0 for none.
    quint32 replacesId = 0;
};

// The desktop's notification server, as the program sees it: reached through the desktop
// (Desktop::notifications()). Every call returns at once; answers come later on the caller's
// thread, so a server that hangs never holds the window.
class Notifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Notifications() override = default;

    // What the server offers ("actions", "body-markup", ...), as last asked; empty while no
    // server is known.
    virtual QStringList capabilities() const = 0;
    // Shows the notification. `done` gets the server's identifier for it, or 0 when no server
    // took it (none there, an error, or no answer in time).
    virtual void notify(const DesktopNotification& n, std::function<void(quint32 id)> done) = 0;
    // Withdraws a notification shown earlier.
    virtual void close(quint32 id) = 0;

signals:
    // The user chose an action of a notification ("default" for a click on it).
    void actionInvoked(quint32 id, const QString& action);
    // The notification went away (expired, dismissed, withdrawn).
    void closed(quint32 id, quint32 reason);
    void capabilitiesChanged();
};
