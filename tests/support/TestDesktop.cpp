/*
 * Stands in for the desktop in tests: one static instance that records launches and opened
 * addresses and answers from its settings.
 */
#include "TestDesktop.h"

TestDesktop& TestDesktop::installed()
{
    static TestDesktop desktop;
    // Installed on every call, so the test desktop becomes the Desktop again even if another was
    // installed meanwhile.
    Desktop::install(&desktop);
    return desktop;
}

void TestDesktop::reset()
{
    executablePath_.clear();
    notificationArea_ = false;
    launchAnswer_ = true;
    launched.clear();
    opened.clear();
    recorder.reset();
    notificationsOverride_ = nullptr;
    watchTermination({});
}

QString TestDesktop::executablePath() const
{
    return executablePath_.isEmpty() ? LinuxDesktop::executablePath() : executablePath_;
}

bool TestDesktop::launch(const QString& program, const QStringList& arguments,
                         std::function<void(int exitStatus)> finished)
{
    launched.append(QStringList{program} + arguments);
    // The finished callback runs at once, and only when launches are set to succeed; a refused
    // launch never calls it.
    if (launchAnswer_ && finished)
        finished(0);
    return launchAnswer_;
}

bool TestDesktop::openUrl(const QUrl& url, std::function<void(bool opened)> outcome)
{
    opened.append(url);
    if (outcome)
        outcome(launchAnswer_);
    return launchAnswer_;
}
