/*
 * Writes a safety archive at a fixed path without losing an older one. A file already there is
 * renamed aside with the time, and a counter when needed, in its name. The archive is then created
 * without replacing anything. If something takes the name between the two steps, the round starts
 * again, up to ten times.
 */
#include "maintenance/SafetyArchive.h"

#include "base/linux/SystemPath.h"
#include "maintenance/FailureText.h"

#include <QFileInfo>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Renames without ever replacing a file: false when `to` is taken.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = SystemPath::bytes(from), b = SystemPath::bytes(to);
    // RENAME_NOREPLACE fails with EEXIST instead of overwriting.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the flag: a link never takes a name in use.
        if (::link(a.constData(), b.constData()) == 0) {
            ::unlink(a.constData());
            return true;
        }
    }
    if (errno == EEXIST)
        return false;
    fail(QStringLiteral("Não foi possível renomear a cópia de segurança anterior %1: %2")
             .arg(SystemPath::shown(from), FailureText::system(errno)));
}

bool taken(const QString& path)
{
    const QFileInfo info(path);
    // A dangling symbolic link does not exist for QFileInfo, yet it still holds the name, so it
    // counts as taken.
    return info.exists() || info.isSymLink();
}

}  // namespace

QString SafetyArchive::olderName(const QString& path, const QTime& time, int attempt)
{
    // Colons become spaces. "/b/copia" at 14:05:09 gives "/b/copia 14 05 09.zip", and attempt 3
    // gives "/b/copia 14 05 09 (3).zip".
    const QString stamp =
        time.toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char(' '));
    return path + QLatin1Char(' ') + stamp +
           (attempt > 1 ? QStringLiteral(" (%1)").arg(attempt) : QString()) +
           QStringLiteral(".zip");
}

void SafetyArchive::write(const QString& path, int fd, const QString& entryName,
                          const ZipArchive::Writing& writing, const std::function<QTime()>& now)
{
    ZipArchive::Writing once = writing;
    // With replace off, the archive is never written over a file that reappeared at the path.
    once.replace = false;
    // A create that answers false is taken to mean the name is in use again, so the next round
    // moves that file aside too.
    for (int round = 0; round < 10; ++round) {
        if (taken(path)) {
            // One time serves all attempts, so the candidate names differ only in the counter.
            const QTime time = now();
            bool moved = false;
            for (int attempt = 1; attempt <= 100 && !moved; ++attempt)
                moved = renameNoReplace(path, olderName(path, time, attempt));
            if (!moved)
                fail(QStringLiteral("Não foi possível renomear a cópia de segurança anterior %1: "
                                    "todos os nomes com a hora estão em uso")
                         .arg(SystemPath::shown(path)));
        }
        // Taken again meanwhile: moved aside again.
        if (ZipArchive::create(path, fd, entryName, once))
            return;
    }
    fail(QStringLiteral("Não foi possível gravar %1: o nome continua em uso")
             .arg(SystemPath::shown(path)));
}
