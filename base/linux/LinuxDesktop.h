#pragma once
#include "base/Desktop.h"

class DbusNotifications;
class ChildWatch;
class TerminationWatch;

// The desktop on Linux: XDG folders, a local socket as the single-instance marker, termination
// signals read through a signal descriptor, programs started as children whose end a thread waits
// for, a freedesktop autostart entry.
class LinuxDesktop : public Desktop {
public:
    // `notificationAreaProbe` answers whether the session shows tray icons; it needs the window
    // system, which the program hands in. Without it no notification area is assumed.
    explicit LinuxDesktop(std::function<bool()> notificationAreaProbe = {});
    ~LinuxDesktop() override;

    // Must run first thing in main(), before any thread is started: see TerminationWatch.
    static void blockTerminationSignals();

    QString executablePath() const override;
    QString dataFolder() const override;
    QString runtimeFolder() const override;
    QString engineLockFolder() const override;

    bool markerHeld(const QString& name) const override;
    std::unique_ptr<QObject> holdMarker(const QString& name,
                                        std::function<void()> onCalled = {}) override;
    bool callMarker(const QString& name) const override;
    // Where the marker of that name lives: a socket in the runtime folder.
    QString markerPath(const QString& name) const;

    void watchTermination(std::function<void()> handler) override;

    bool launch(const QString& program, const QStringList& arguments,
                std::function<void(int exitStatus)> finished = {}) override;
    bool openUrl(const QUrl& url, std::function<void(bool opened)> outcome = {}) override;

    bool hasNotificationArea() const override;
    // org.freedesktop.Notifications on the session bus, reached on first use.
    Notifications& notifications() override;

    bool writeAutostart() override;
    bool removeAutostart() override;
    bool hasAutostart() const override;

private:
    // Connects to the marker of that name and writes `request` (nothing: only asks whether it is
    // held). True when a running copy took it.
    bool reachMarker(const QString& name, const QByteArray& request) const;

    std::function<bool()> notificationAreaProbe_;
    std::function<void()> terminationHandler_;
    std::unique_ptr<TerminationWatch> terminationWatch_;
    std::unique_ptr<DbusNotifications> notifications_;
    std::unique_ptr<ChildWatch> children_;
};
