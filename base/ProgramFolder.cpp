#include "base/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString& overridden()
{
    static QString path;
    return path;
}

QString runningExecutable()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
}  // namespace

namespace ProgramFolder {

QString executablePath()
{
    return overridden().isEmpty() ? runningExecutable() : overridden();
}

void overrideExecutablePath(const QString& path)
{
    overridden() = path;
}

QString dataFolder()
{
    QString folder = QFileInfo(executablePath()).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (home.isEmpty())
            home = QDir::homePath() + QStringLiteral("/.local/share");
        folder = home + QStringLiteral("/tesourim");
        QDir().mkpath(folder);
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace ProgramFolder
