#pragma once
#include "TestNotifications.h"
#include "base/linux/LinuxDesktop.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// The desktop of the tests: the real one, but with the executable placed where a test puts it, a
// notification area there or not as the test says, and programs and addresses recorded instead
// of started. Installed for the whole test program and put back to its defaults after each test.
class TestDesktop : public LinuxDesktop {
public:
    // The process's test desktop, installed as the Desktop on first use.
    static TestDesktop& installed();

    // Pretends the executable lives at `path` (its folder is then the program folder); empty
    // goes back to the real executable.
    void setExecutablePath(const QString& path) { executablePath_ = path; }
    void setNotificationArea(bool available) { notificationArea_ = available; }
    // What launch() and openUrl() answer.
    void setLaunchAnswer(bool started) { launchAnswer_ = started; }
    // The notification server the program reaches: the recorder below unless a test puts
    // another in its place (a real one on a private bus).
    void setNotifications(Notifications* n) { notificationsOverride_ = n; }
    Notifications& notifications() override
    {
        return notificationsOverride_ ? *notificationsOverride_ : recorder;
    }
    // Back to the defaults: the real executable, no notification area, nothing recorded.
    void reset();

    QString executablePath() const override;
    bool hasNotificationArea() const override { return notificationArea_; }
    // Recorded, not started; a program said started ends at once, with status 0.
    bool launch(const QString& program, const QStringList& arguments,
                std::function<void(int exitStatus)> finished = {}) override;
    // Recorded; the outcome (what launch() answers) is told at once.
    bool openUrl(const QUrl& url, std::function<void(bool opened)> outcome = {}) override;

    // Every launch as the program followed by its arguments, and every address opened.
    QList<QStringList> launched;
    QList<QUrl> opened;
    TestNotifications recorder;

private:
    TestDesktop() = default;

    QString executablePath_;
    bool notificationArea_ = false;
    bool launchAnswer_ = true;
    Notifications* notificationsOverride_ = nullptr;
};
