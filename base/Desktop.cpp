#include "base/Desktop.h"

#include "base/linux/LinuxDesktop.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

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

QString Desktop::dataFilePath(const QString& name, QString* takenOverFrom) const
{
    if (takenOverFrom)
        takenOverFrom->clear();
    const QString data = dataFolder() + name;
    const QString beside = programFolder() + name;
    if (data == beside || !QFileInfo(beside).isFile())
        return data;
    const QByteArray besideName = QFile::encodeName(beside);
    if (::access(besideName.constData(), R_OK | W_OK) == 0)
        return beside;
    if (QFileInfo::exists(data) || QFileInfo(data).isSymLink())
        return data;
    // Copied under another name and renamed when complete, so that an interrupted copy is never
    // taken for the file.
    const QString partial = data + QStringLiteral(".copia");
    QFile::remove(partial);
    if (!QFile::copy(beside, partial)) {
        QFile::remove(partial);
        return beside;
    }
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(partial, data)) {
        QFile::remove(partial);
        return beside;
    }
    if (takenOverFrom)
        *takenOverFrom = beside;
    return data;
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
