#include "TestDesktop.h"

TestDesktop& TestDesktop::installed()
{
    static TestDesktop desktop;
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

bool TestDesktop::launch(const QString& program, const QStringList& arguments)
{
    launched.append(QStringList{program} + arguments);
    return launchAnswer_;
}

bool TestDesktop::openUrl(const QUrl& url)
{
    opened.append(url);
    return launchAnswer_;
}
