#include "base/Desktop.h"

#include "base/linux/LinuxDesktop.h"
#include "base/linux/SystemPath.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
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

void Desktop::keepPrivate(const QString& file)
{
    // A file of the user's data folder made readable by others by an earlier version is closed
    // to them.
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(name.constData(), st.st_mode & 0700);
}

QString Desktop::dataFilePath(const QString& name, QString* takenOverFrom) const
{
    if (takenOverFrom)
        takenOverFrom->clear();
    const QString data = dataFolder() + name;
    const QString beside = programFolder() + name;
    if (data != beside)
        keepPrivate(data);
    if (data == beside || !QFileInfo(beside).isFile())
        return data;
    // The database engine cannot open a file in a folder whose name is not UTF-8: a file there is
    // taken over like one in a folder that cannot be written.
    const QByteArray besideName = QFile::encodeName(beside);
    if (::access(besideName.constData(), R_OK | W_OK) == 0 &&
        SystemPath::isText(SystemPath::bytes(beside)))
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
