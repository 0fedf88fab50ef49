#include "base/Desktop.h"

#include "base/linux/LinuxDesktop.h"

#include <QFileInfo>

namespace {
Desktop*& current()
{
    static Desktop* installed = nullptr;
    return installed;
}
}  // namespace

QString Desktop::programFolder() const
{
    QString folder = QFileInfo(executablePath()).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

Desktop& Desktop::instance()
{
    if (Desktop* d = current())
        return *d;
    static LinuxDesktop platform;
    return platform;
}

void Desktop::install(Desktop* desktop)
{
    current() = desktop;
}
