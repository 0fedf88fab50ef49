#include "base/linux/AutostartEntry.h"

#include "base/linux/SystemPath.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AutostartEntry {

namespace {
// An argument of the Exec key in double quotes: '"', '`', '$' and '\' take a backslash; then,
// as for every text value of the file, each backslash is doubled; '%' is doubled as no field
// code.
QString quotedArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
}  // namespace

QString folder()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is ignored.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.startsWith(QLatin1Char('/')))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString path()
{
    return folder() + QStringLiteral("/IniciarPrograma.desktop");
}

QByteArray contents(const QString& executable)
{
    // The entry is UTF-8 text: a path whose bytes are not cannot be written in it.
    const QByteArray bytes = SystemPath::bytes(executable);
    if (bytes.isEmpty() || !SystemPath::isText(bytes))
        return QByteArray();
    const QString path = QString::fromUtf8(bytes);
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QByteArray();
    }
    // Desktops look for the program named first on the Exec line before they expand its "%%"
    // into '%', and refuse an entry whose program they do not find: a path holding '%' is
    // handed to env, which is found, and reaches it expanded.
    QString exec = quotedArgument(path);
    if (path.contains(QLatin1Char('%')))
        exec = QStringLiteral("/usr/bin/env ") + exec;
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Tesourim\n"
                             "Exec=%1\n"
                             "Terminal=false\n")
                             .arg(exec);
    return text.toUtf8();
}

bool write(const QString& executable)
{
    const QByteArray text = contents(executable);
    if (text.isEmpty())
        return false;
    if (!QDir().mkpath(folder()))
        return false;
    const QByteArray target = QFile::encodeName(path());
    QByteArray temporary = QFile::encodeName(folder()) + "/.IniciarPrograma.desktop.XXXXXX";
    // mkostemp creates the file exclusively: nothing planted under the temporary name is used.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, text) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // rename() replaces whatever has the entry's name, a symbolic link included, and never
    // writes through it.
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

bool remove()
{
    return ::unlink(QFile::encodeName(path()).constData()) == 0 || errno == ENOENT;
}

bool exists()
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path()).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace AutostartEntry
