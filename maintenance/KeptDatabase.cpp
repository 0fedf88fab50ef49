/*
 * Keeps a database reachable under a second hard link while a restore replaces it, beside a note
 * holding the path of the safety archive that copy must go to, and finds those leftovers again at
 * the next start. keep() writes the note first and then links the database. waiting() scans the
 * folder for names built from prefix() plus eight hex digits, checked with
 * PendingFile::isLeftover. It drops notes whose kept file is gone and kept names that are still
 * the live database, and pairs the rest with their archive. release() removes a kept file and its
 * note together.
 */
#include "maintenance/KeptDatabase.h"

#include "base/linux/SystemPath.h"
#include "maintenance/FailureText.h"
#include "maintenance/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNote = QStringLiteral(".destino");

QByteArray native(const QString& path)
{
    return SystemPath::bytes(path);
}

QString folderOf(const QString& file)
{
    // QFileInfo::path() has no trailing slash, so one is added to let file names be appended
    // directly.
    QString folder = QFileInfo(file).path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Writes the note whole before it is given its name.
void writeNote(const QString& note, const QString& safetyArchive)
{
    const QByteArray text = native(safetyArchive);
    // O_EXCL never overwrites an existing note, and mode 0600 keeps it to the owner. The fsync
    // makes the archive path durable before the link that relies on it exists.
    const int fd = ::open(native(note).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size() &&
              ::fsync(fd) == 0;
    // errno is saved before close() can change it.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        ::unlink(native(note).constData());
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                     .arg(SystemPath::shown(note), FailureText::system(error))
                                     .toStdString());
    }
}

bool ownRegularFile(const QString& path, struct stat* st)
{
    // lstat does not follow a symbolic link that carries a kept name, and only files owned by the
    // running user count.
    return ::lstat(native(path).constData(), st) == 0 && S_ISREG(st->st_mode) &&
           st->st_uid == ::getuid();
}

}  // namespace

QString KeptDatabase::prefix(const QString& database)
{
    // For example, "/dados/DIVIDAS.GDB" gives ".DIVIDAS.GDB.anterior.". Kept files add eight hex
    // digits to it; their notes add ".destino" after those.
    return QLatin1Char('.') + QFileInfo(database).fileName() + QStringLiteral(".anterior.");
}

QString KeptDatabase::keep(const QString& database, const QString& safetyArchive)
{
    const QString folder = folderOf(database);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A random 32-bit value written as eight zero-padded lowercase hex digits, so 0x1a2b3c4d
        // gives "1a2b3c4d", the form isLeftover() accepts.
        const QString kept = folder + prefix(database) +
                             QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                      QLatin1Char('0'));
        if (QFileInfo::exists(kept) || QFileInfo::exists(kept + kNote))
            continue;
        // The note first: a kept file is never without the name of its archive.
        writeNote(kept + kNote, safetyArchive);
        // link() gives the same inode a second name without copying any data. It fails with EEXIST
        // if the name was taken since the check.
        if (::link(native(database).constData(), native(kept).constData()) == 0) {
            // Syncing the folder makes the new directory entry itself durable across a crash.
            const int dir = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
            return kept;
        }
        const int error = errno;
        ::unlink(native(kept + kNote).constData());
        // Only a name collision earns another random name. Any other failure, such as a file
        // system without hard links, answers empty, so the caller writes the archive first.
        if (error != EEXIST)
            return QString();
    }
    return QString();
}

QList<KeptDatabase::Entry> KeptDatabase::waiting(const QString& database,
                                                 const QString& defaultSafetyArchive)
{
    QList<Entry> found;
    const QString folder = folderOf(database);
    const QString start = prefix(database);
    struct stat current {};
    // The database's device and inode tell later whether a kept name is still the live file.
    const bool hasDatabase = ::stat(native(database).constData(), &current) == 0;
    const QStringList names = QDir(folder).entryList(
        {start + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + name;
        struct stat st {};
        if (!ownRegularFile(path, &st))
            continue;
        if (name.endsWith(kNote)) {
            // ".X.anterior.1a2b3c4d.destino" gives the kept path ending ".X.anterior.1a2b3c4d".
            // The note is removed only when that name has the kept form and nothing exists under
            // it.
            const QString kept = path.chopped(kNote.size());
            if (PendingFile::isLeftover(name.chopped(kNote.size()), start) &&
                !QFileInfo::exists(kept))
                ::unlink(native(path).constData());
            continue;
        }
        if (!PendingFile::isLeftover(name, start))
            continue;
        // The same device and inode mean the database was never replaced. This name is only a
        // second link to the current database, so it is released.
        if (hasDatabase && st.st_dev == current.st_dev && st.st_ino == current.st_ino) {
            // The restore stopped before replacing the database: nothing was replaced.
            release(path);
            continue;
        }
        QString safety = defaultSafetyArchive;
        QFile note(path + kNote);
        if (note.open(QIODevice::ReadOnly)) {
            // The note holds a single path, so at most 8 KiB is read. A text not starting with '/'
            // is not an absolute path, and the default archive stays.
            const QByteArray text = note.read(8192);
            if (text.startsWith('/'))
                safety = SystemPath::usable(text);
        }
        found.append({path, database, safety});
    }
    return found;
}

// When both names point to one file, unlinking the kept name leaves the database untouched.
// Failures are ignored, so a missing note does no harm.
void KeptDatabase::release(const QString& file)
{
    ::unlink(native(file).constData());
    ::unlink(native(file + kNote).constData());
}
