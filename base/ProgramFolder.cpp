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

// An installed program (by `cmake --install` or its Debian package) has its desktop entry in the
// share folder beside its bin folder. Its folder holds no data, even when writable (root, or an
// install into the user's own prefix).
namespace {
bool isInstalled(const QString& folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/../share/applications/tesourim.desktop"));
}
}  // namespace

QString dataFolder()
{
    QString folder = QFileInfo(executablePath()).absolutePath();
    if (isInstalled(folder) || ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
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
