/*
 * Makes and checks folders that only this user can reach. make() creates the missing parents, then
 * the folder itself with mode 0700, and then relies only on what isPrivate() reports. firstOf()
 * tries the candidates in order and stops at the first one that passes.
 */
#include "base/linux/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

bool isPrivate(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    // lstat and not stat, so a symbolic link is judged as itself and fails S_ISDIR, whatever it
    // points to.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool make(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    return isPrivate(path);
}

QString firstOf(const QStringList& candidates)
{
    for (const QString& folder : candidates) {
        if (make(folder))
            return folder;
    }
    return QString();
}

}  // namespace PrivateFolder
