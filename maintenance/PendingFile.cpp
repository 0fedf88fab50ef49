/*
 * Creates a file with O_TMPFILE, so it has no directory entry until linked, or else under a random
 * hidden name. name() links the unnamed file into the folder through /proc/self/fd when a program
 * needs a path. replace() fsyncs and renames over the target, while place() fsyncs and links or
 * renames without replacing. Both then clear the hidden name, so the destructor, which unlinks any
 * name still held, leaves the placed file alone, and both sync the folder.
 */
#include "maintenance/PendingFile.h"

#include "base/linux/SystemPath.h"
#include "maintenance/FailureText.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QByteArray native(const QString& path)
{
    return SystemPath::bytes(path);
}

QString randomSuffix()
{
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                    QLatin1Char('0'));
}

}  // namespace

PendingFile::PendingFile(const QString& folder, const QString& hiddenPrefix, mode_t mode)
    : folder_(folder), prefix_(hiddenPrefix)
{
    // With O_TMPFILE the path is the folder itself. The file is created there without a directory
    // entry.
    fd_ = ::open(native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    // These errors mean the kernel or file system has no unnamed files. Any other error, such as a
    // permission refusal, fails outright below.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a hidden name of our own from the start.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            const QString candidate = folder + prefix_ + randomSuffix();
            fd_ =
                ::open(native(candidate).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
            if (fd_ >= 0)
                name_ = candidate;
            else if (errno != EEXIST)
                break;
        }
    }
    if (fd_ < 0)
        fail(QStringLiteral("Não foi possível criar um arquivo na pasta %1: %2")
                 .arg(SystemPath::shown(folder), FailureText::system(errno)));
    // The mode asked for, whatever the process's mask let through.
    ::fchmod(fd_, mode);
}

PendingFile::~PendingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!name_.isEmpty())
        ::unlink(native(name_).constData());
}

QString PendingFile::name()
{
    if (!name_.isEmpty())
        return name_;
    // Linking the /proc entry with AT_SYMLINK_FOLLOW gives the unnamed file a name. linkat refuses
    // an existing name, hence the retry on EEXIST.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = folder_ + prefix_ + randomSuffix();
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native(candidate).constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            name_ = candidate;
            return name_;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    fail(QStringLiteral("Não foi possível criar um arquivo na pasta %1: %2")
             .arg(SystemPath::shown(folder_), FailureText::system(error)));
}

void PendingFile::replace(const QString& target)
{
    // fsync puts the data on disk before any name points to it. name() first gives an unnamed file
    // a path, because rename needs one.
    if (::fsync(fd_) != 0 || ::rename(native(name()).constData(), native(target).constData()) != 0)
        fail(QStringLiteral("Não foi possível gravar %1: %2")
                 .arg(SystemPath::shown(target), FailureText::system(errno)));
    // Cleared so the destructor does not unlink what is now the target.
    name_.clear();
    syncFolder();
}

bool PendingFile::place(const QString& target)
{
    if (::fsync(fd_) != 0)
        fail(QStringLiteral("Não foi possível gravar %1: %2")
                 .arg(SystemPath::shown(target), FailureText::system(errno)));
    // A link never takes a name that is in use.
    const QByteArray to = native(target);
    int result;
    if (name_.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        // Without a hidden name, the unnamed file is linked straight to the target. linkat fails
        // with EEXIST when the target exists.
        result = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW);
    } else {
        result = ::renameat2(AT_FDCWD, native(name_).constData(), AT_FDCWD, to.constData(),
                             RENAME_NOREPLACE);
        // EINVAL means the file system lacks RENAME_NOREPLACE. link also fails on an existing
        // target, and leaves the hidden name for the removal below.
        if (result != 0 && errno == EINVAL)
            result = ::link(native(name_).constData(), to.constData());
    }
    if (result != 0) {
        if (errno == EEXIST)
            return false;
        fail(QStringLiteral("Não foi possível gravar %1: %2")
                 .arg(SystemPath::shown(target), FailureText::system(errno)));
    }
    // After a rename the hidden name is already gone; after a link it still exists and is removed.
    if (!name_.isEmpty() && QFile::exists(name_))
        ::unlink(native(name_).constData());
    name_.clear();
    syncFolder();
    return true;
}

bool PendingFile::isLeftover(const QString& fileName, const QString& hiddenPrefix)
{
    // Exactly eight hex digits must follow the prefix: ".X.anterior.1a2b3c4d" matches, while
    // ".X.anterior.1a2b3c4d.destino" does not.
    static const QRegularExpression suffix(QStringLiteral("^[0-9a-f]{8}$"));
    return fileName.startsWith(hiddenPrefix) &&
           suffix.match(fileName.mid(hiddenPrefix.size())).hasMatch();
}

void PendingFile::syncFolder() const
{
    // Syncing the directory makes the renamed or linked entry durable. A folder that cannot be
    // opened is skipped.
    const int dir = ::open(native(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
