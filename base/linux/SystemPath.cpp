#include "base/linux/SystemPath.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace SystemPath {

namespace {

const QString kHeldPrefix = QStringLiteral("/proc/self/fd/");

// The folders held open, by the name usable() gave them, and the names by their bytes.
struct Held {
    QMutex mutex;
    QHash<QString, QByteArray> bytesByName;
    QHash<QByteArray, QString> nameByBytes;
};

Held& held()
{
    static Held h;
    return h;
}

// The name of the held folder `folder` (bytes, no trailing '/'); empty when it cannot be opened.
QString hold(const QByteArray& folder)
{
    Held& h = held();
    QMutexLocker lock(&h.mutex);
    const auto found = h.nameByBytes.constFind(folder);
    if (found != h.nameByBytes.constEnd())
        return *found;
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    const QString name = kHeldPrefix + QString::number(fd);
    h.nameByBytes.insert(folder, name);
    h.bytesByName.insert(name, folder);
    return name;
}

}  // namespace

bool isText(const QByteArray& bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString usable(const QByteArray& bytes)
{
    if (isText(bytes))
        return QFile::decodeName(bytes);
    // The last component that is not text ends the folder to hold; what follows is text.
    qsizetype end = bytes.size();
    for (qsizetype slash = bytes.lastIndexOf('/'); slash >= 0;
         slash = slash > 0 ? bytes.lastIndexOf('/', slash - 1) : -1) {
        const QByteArray component = bytes.mid(slash + 1, end - slash - 1);
        if (!isText(component)) {
            const QString name = hold(bytes.left(end));
            if (name.isEmpty())
                break;
            return name + QFile::decodeName(bytes.mid(end));
        }
        end = slash;
    }
    return QFile::decodeName(bytes);
}

QByteArray bytes(const QString& path)
{
    if (path.startsWith(kHeldPrefix)) {
        qsizetype end = path.indexOf(QLatin1Char('/'), kHeldPrefix.size());
        if (end < 0)
            end = path.size();
        Held& h = held();
        QMutexLocker lock(&h.mutex);
        const auto found = h.bytesByName.constFind(path.left(end));
        if (found != h.bytesByName.constEnd())
            return *found + QFile::encodeName(path.mid(end));
    }
    return QFile::encodeName(path);
}

QString shown(const QString& path)
{
    const QByteArray b = bytes(path);
    return isText(b) ? QFile::decodeName(b) : QString::fromLatin1(b);
}

QString executable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || n >= ssize_t(sizeof buffer))
        return QString();
    return usable(QByteArray(buffer, int(n)));
}

}  // namespace SystemPath
