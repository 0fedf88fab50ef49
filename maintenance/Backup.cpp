/*
 * Backs up and restores the local database file as a ZIP archive, or streams a server database's
 * backup into one. generate and restore check their inputs and ask the user through Prompter
 * before they write anything, and most failures end as a notice and a false return. Helpers raise
 * std::runtime_error through fail, and the callers catch it around each risky step. A restore
 * extracts the database entry into a hidden pending file beside the database and checks it with
 * DatabaseCheck. It then keeps or archives the file being replaced before the pending file takes
 * its place, and may leave the safety archive for the caller to write through the kept list.
 * removeLeftovers deletes the pending files and archives that interrupted runs left behind.
 */
#include "maintenance/Backup.h"

#include "base/Desktop.h"
#include "base/Prompter.h"
#include "base/linux/SystemPath.h"
#include "maintenance/DatabaseCheck.h"
#include "maintenance/FailureText.h"
#include "maintenance/PendingFile.h"
#include "maintenance/SafetyArchive.h"
#include "maintenance/ServerBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns a message into a std::runtime_error; the public methods catch it and show its text in a
// notice.
[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QString shown(const QString& path)
{
    return SystemPath::shown(path);
}

QByteArray native(const QString& path)
{
    return SystemPath::bytes(path);
}

// Joins the warning, the path, a rule and the question with "\r\n" between them.
QString replaceQuestion(const QString& path, const QString& ask)
{
    return QStringLiteral("Atenção  arquivo: ") + shown(path) + QStringLiteral("\r\n") +
           QStringLiteral(" Já existe!") + QStringLiteral("\r\n") +
           QStringLiteral(" -------------------") + QStringLiteral("\r\n") + ask;
}

// The file name an entry would get, without the folders stored in its name.
QString bareName(const QString& entry)
{
    // Accepts either separator. With none, lastIndexOf gives -1 and the whole name is kept.
    // "a\\b/DIVIDAS.GDB" gives "DIVIDAS.GDB", and a folder entry such as "dir/" gives an empty
    // name, which restore uses to tell folders apart.
    const int slash =
        std::max(entry.lastIndexOf(QLatin1Char('/')), entry.lastIndexOf(QLatin1Char('\\')));
    return entry.mid(slash + 1);
}

// A name of an archive's entry as the message lists it: long ones shortened in the middle.
QString listedName(const QString& name)
{
    // A name of 100 characters keeps its first 29 and last 29 characters around "…", which gives
    // 59 characters.
    constexpr int kLongest = 60;
    if (name.size() <= kLongest)
        return name;
    return name.left(kLongest / 2 - 1) + QStringLiteral("…") + name.right(kLongest / 2 - 1);
}

// The names of the entries left out, a few at most: the message must fit on the screen.
QString listedEntries(const QStringList& names)
{
    // With 11 names, the first 8 are listed, followed by " e mais 3".
    constexpr int kListed = 8;
    QStringList listed;
    for (int i = 0; i < names.size() && i < kListed; ++i)
        listed << listedName(names[i]);
    QString text = listed.join(QStringLiteral(", "));
    if (names.size() > kListed)
        text += QStringLiteral(" e mais %1").arg(names.size() - kListed);
    return text;
}

QString folderOf(const QString& file)
{
    // Always ends in "/" so that a name can be appended. For a bare "x.zip", the path is "." and
    // the result is "./".
    QString folder = QFileInfo(file).path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Whether a file is owned by this user and a regular file: the only ones tidied away.
bool ownFile(const QString& path)
{
    // lstat does not follow links, so a symbolic link is never counted as a regular file here.
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::getuid();
}

}  // namespace

const char* const Backup::kDatabaseName = "DIVIDAS.GDB";

// The check's time limit starts at DatabaseCheck's default and is a public member.
Backup::Backup(const QString& database, const QString& backupFolder)
    : checkTimeLimitMs(DatabaseCheck::kTimeLimitMs),
      database_(database),
      backupFolder_(backupFolder)
{
}

QString Backup::defaultFolder()
{
    return Desktop::instance().dataFolder() + QStringLiteral("backup/");
}

bool Backup::onServer() const
{
    return ServerBackup::isServer(database_);
}

// The name is "Tesourim", then the day in dateText's "dd MM yyyy" form, then ".zip", in the backup
// folder.
QString Backup::defaultArchive(const QDate& day) const
{
    return backupFolder_ + QStringLiteral("Tesourim") + dateText(day) + QStringLiteral(".zip");
}

// A blank field gives an empty path, an absolute path is used as it stands, and anything else is
// taken as relative to the backup folder.
QString Backup::archivePath(const QString& field) const
{
    if (field.trimmed().isEmpty())
        return QString();
    if (QDir::isAbsolutePath(field))
        return field;
    return backupFolder_ + field;
}

// The slashes become spaces so that the date cannot split a file name into folders.
QString Backup::dateText(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy")).replace(QLatin1Char('/'), QLatin1Char(' '));
}

QString Backup::timeText(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char(' '));
}

QString Backup::safetyArchive(const QString& archiveField)
{
    return archiveField + QStringLiteral(" Original.zip");
}

QString Backup::olderSafetyArchive(const QString& archiveField, const QTime& time)
{
    return SafetyArchive::olderName(safetyArchive(archiveField), time);
}

// For example, "/home/u/DIVIDAS.GDB" gives the entry "home/u/DIVIDAS.GDB", with no leading slash.
QString Backup::entryName(const QString& file)
{
    // The name as a person reads it: a folder named in Latin-1 is not the descriptor it is
    // reached through.
    QString name = QDir::fromNativeSeparators(shown(QFileInfo(file).absoluteFilePath()));
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name;
}

// A missing folder gets its parents created and is then made with mode 0700. An existing directory
// the user owns has any group or other permission bits removed. Anything else, such as a file or
// another user's directory, is left alone.
void Backup::createBackupFolder() const
{
    const QByteArray folder = native(backupFolder_);
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0) {
        QDir().mkpath(QFileInfo(QDir::cleanPath(backupFolder_)).path());
        ::mkdir(folder.constData(), 0700);
    } else if (S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) != 0) {
        // Archives of the user's accounts are the user's alone.
        ::chmod(folder.constData(), 0700);
    }
}

// Neither loop deletes a file unless ownFile holds for it.
void Backup::removeLeftovers() const
{
    // Restores cut short: the hidden file the restored database was written to, under the
    // names this and earlier versions gave it.
    if (!onServer()) {
        const QString folder = folderOf(database_);
        // Pending restores are named "." + database file name + "." + a suffix. For example,
        // ".DIVIDAS.GDB." followed by six letters or digits matches the older naming.
        const QString pending =
            QLatin1Char('.') + QFileInfo(database_).fileName() + QLatin1Char('.');
        static const QRegularExpression older(QStringLiteral("^[A-Za-z0-9]{6}$"));
        const QStringList names = QDir(folder).entryList({pending + QLatin1Char('*')},
                                                         QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            const bool ours = PendingFile::isLeftover(name, pending) ||
                              older.match(name.mid(pending.size())).hasMatch();
            if (ours && ownFile(folder + name))
                ::unlink(native(folder + name).constData());
        }
    }
    // Archives cut short: ours, and the temporary archives libzip wrote for earlier versions
    // ("name.zip.XXXXXX", a ZIP file or still empty).
    static const QRegularExpression libzipTemporary(QStringLiteral("\\.zip\\.[A-Za-z0-9]{6}$"));
    const QStringList names =
        QDir(backupFolder_).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = backupFolder_ + name;
        bool ours = PendingFile::isLeftover(name, ZipArchive::kPendingPrefix);
        // A file with a libzip-style name counts only if it is empty or starts with the ZIP
        // signature. A file that cannot be opened is kept.
        if (!ours && libzipTemporary.match(name).hasMatch()) {
            QFile f(path);
            ours = f.open(QIODevice::ReadOnly) &&
                   (f.size() == 0 || f.read(4) == QByteArrayLiteral("PK\x03\x04"));
        }
        if (ours && ownFile(path))
            ::unlink(native(path).constData());
    }
}

// Server databases keep no safety archives, so the list is empty for them.
QList<KeptDatabase::Entry> Backup::waitingSafetyArchives() const
{
    if (onServer())
        return {};
    return KeptDatabase::waiting(database_, safetyArchive(defaultArchive(QDate::currentDate())));
}

// Resolves the archive from the field, prepares the backup folder, and sends server databases to
// generateFromServer. For a local database it refuses a missing database, an archive path that
// resolves to the database itself, or the replacement of an existing archive the user declines.
bool Backup::generate(const QString& archiveField, const Progress& progress) const
{
    const QString archive = archivePath(archiveField);
    if (archive.isEmpty()) {
        Prompter::instance().notice(QStringLiteral(
            "Informe no campo \"Arquivo Destino ( Backup )\" o arquivo em que a cópia de "
            "segurança será gravada."));
        return false;
    }
    createBackupFolder();
    if (onServer())
        return generateFromServer(archive, progress);
    const QString database = databaseFile();
    if (!QFileInfo(database).isFile()) {
        Prompter::instance().notice(QStringLiteral("Não existe base de dados para copiar:\r") +
                                    shown(database));
        return false;
    }
    // canonicalFilePath is empty for a path that does not exist, so a new archive never matches
    // the existing database.
    if (QFileInfo(archive).canonicalFilePath() == QFileInfo(database).canonicalFilePath()) {
        Prompter::instance().notice(
            QStringLiteral("O arquivo de backup não pode ser a própria base de dados:\r") +
            shown(archive));
        return false;
    }
    if (QFileInfo::exists(archive) &&
        !Prompter::instance().message(
            replaceQuestion(archive, QStringLiteral(" Deseja Substituilo?")),
            MessageKind::Question))
        return false;
    ZipArchive::create(archive, database, entryName(database), {progress});
    Prompter::instance().notice(QStringLiteral("Cópia de segurança terminada com sucesso!\r") +
                                shown(archive));
    return true;
}

bool Backup::generateFromServer(const QString& archive, const Progress& progress) const
{
    if (QFileInfo::exists(archive) &&
        !Prompter::instance().message(
            replaceQuestion(archive, QStringLiteral(" Deseja Substituilo?")),
            MessageKind::Question))
        return false;
    // The server's backup comes here first, into an unnamed file beside the archive, and is
    // archived from there.
    const QString server = database_.trimmed();
    try {
        // The stream goes into a 0600 file in the archive's folder, named with ZipArchive's
        // pending prefix, so removeLeftovers can recognise one that is left behind.
        PendingFile stream(folderOf(archive), ZipArchive::kPendingPrefix, 0600);
        ServerBackup::stream(server, stream.fd());
        ZipArchive::create(archive, stream.fd(), ServerBackup::entryName(server), {progress});
    } catch (const std::runtime_error& e) {
        Prompter::instance().notice(QString::fromUtf8(e.what()) +
                                    QStringLiteral("\rNenhum arquivo foi gravado."));
        return false;
    }
    Prompter::instance().notice(QStringLiteral("Cópia de segurança terminada com sucesso!\r") +
                                shown(archive));
    return true;
}

void Backup::writeSafetyArchive(const QString& file, const QString& safety,
                                const Progress& progress) const
{
    // The descriptor is closed whether or not the archive is written, and any exception passes on
    // to the caller.
    const int fd = ::open(native(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Não foi possível ler %1: %2")
                 .arg(shown(file), FailureText::system(errno)));
    try {
        SafetyArchive::write(safety, fd, entryName(databaseFile()), {progress}, now);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

bool Backup::restore(const QString& chosen, const QString& archiveField, const Progress& progress,
                     QList<KeptDatabase::Entry>* kept) const
{
    // An empty choice throws to the caller instead of showing a notice.
    if (chosen.isEmpty())
        fail(QStringLiteral("Nenhum arquivo de backup selecionado."));
    const QString unchanged = QStringLiteral("\rNada foi alterado.");
    // Server databases are refused before the archive is even opened.
    if (onServer()) {
        Prompter::instance().notice(
            QStringLiteral("O Tesourim não restaura cópias sobre um banco de dados em servidor "
                           "(%1): o servidor não permite trocar com segurança uma base em uso. "
                           "Restaure a cópia no próprio servidor, com o gbak.")
                .arg(database_.trimmed()) +
            unchanged);
        return false;
    }

    // The archive and its database entry are checked before anything is asked or changed.
    std::unique_ptr<ZipArchive> zip;
    try {
        zip = std::make_unique<ZipArchive>(chosen);
    } catch (const std::runtime_error& e) {
        Prompter::instance().notice(QString::fromUtf8(e.what()) + unchanged);
        return false;
    }
    const QStringList entries = zip->entryNames();
    int entry = -1;
    // The loop does not stop at the first match, so the last entry whose bare name matches, in any
    // letter case, wins. With "a/DIVIDAS.GDB" and "dividas.gdb", entry 1 is used.
    for (int i = 0; i < entries.size(); ++i)
        if (bareName(entries[i]).compare(QLatin1String(kDatabaseName), Qt::CaseInsensitive) == 0)
            entry = i;
    if (entry < 0) {
        // Any entry ending in ".fbk" changes the notice to the one about a server copy.
        const bool fromServer =
            std::any_of(entries.begin(), entries.end(), [](const QString& name) {
                return name.endsWith(QLatin1String(".fbk"), Qt::CaseInsensitive);
            });
        Prompter::instance().notice(
            (fromServer ? QStringLiteral("O arquivo %1 é a cópia de um banco de dados de servidor "
                                         "(no formato do gbak), não da base %2: restaure-o no "
                                         "servidor, com o gbak.")
                        : QStringLiteral("O arquivo %1 não contém a base de dados %2."))
                .arg(shown(chosen), QLatin1String(kDatabaseName)) +
            unchanged);
        return false;
    }
    if (zip->entryEncrypted(entry)) {
        Prompter::instance().notice(
            QStringLiteral("O arquivo %1 está protegido por senha (criptografado): o Tesourim "
                           "não restaura cópias criptografadas.")
                .arg(shown(chosen)) +
            unchanged);
        return false;
    }

    const QString database = databaseFile();
    const QFileInfo current(database);
    // A dangling symbolic link also counts as replacing: exists() is false for it, but isSymLink()
    // is true.
    const bool replacing = current.exists() || current.isSymLink();
    // The name is built even from a blank field, but it is used only when replacing, and that case
    // is refused first when the field is blank.
    const QString safety = safetyArchive(archivePath(archiveField));
    if (replacing) {
        if (archivePath(archiveField).isEmpty()) {
            Prompter::instance().notice(
                QStringLiteral("Informe no campo \"Arquivo Destino ( Backup )\" o arquivo em que "
                               "a cópia de segurança da base atual será gravada.") +
                unchanged);
            return false;
        }
        if (!Prompter::instance().message(
                replaceQuestion(
                    database,
                    QStringLiteral(" Deseja Substituilo e Restaurar os dados do Backup?")),
                MessageKind::Question))
            return false;
        createBackupFolder();
    }

    const QString notChanged = QStringLiteral("\rA base de dados não foi alterada.");
    std::unique_ptr<PendingFile> pending;
    try {
        // The pending name uses the same hidden prefix that removeLeftovers looks for, beside the
        // database, with mode 0600.
        pending = std::make_unique<PendingFile>(
            folderOf(database), QLatin1Char('.') + current.fileName() + QLatin1Char('.'), 0600);
        zip->extractTo(entry, pending->fd(), progress);
        // A non-empty refusal aborts the restore before the current database is touched.
        const QString refusal = DatabaseCheck::run(pending->name(), checkTimeLimitMs);
        if (!refusal.isEmpty())
            fail(QStringLiteral("A cópia %1 não pode ser restaurada: %2.")
                     .arg(shown(chosen), refusal));
    } catch (const std::runtime_error& e) {
        Prompter::instance().notice(QString::fromUtf8(e.what()) + notChanged);
        return false;
    }
    // The restored file keeps the permissions of the one it replaces.
    struct stat st {};
    // stat follows links. Without a current file, the pending file keeps mode 0600.
    if (::stat(native(database).constData(), &st) == 0)
        ::fchmod(pending->fd(), st.st_mode & 07777);

    // The file replaced is kept aside for its safety archive, which is written afterwards;
    // where it cannot be, the archive is written before the replacement.
    QString keptFile;
    // keep returns the file it set aside, or an empty string. If the string is empty, the safety
    // archive is written now, before the replacement, and any failure stops the restore with the
    // database unchanged.
    if (replacing) {
        try {
            keptFile = KeptDatabase::keep(database, safety);
            if (keptFile.isEmpty())
                writeSafetyArchive(database, safety, progress);
        } catch (const std::runtime_error& e) {
            Prompter::instance().notice(QString::fromUtf8(e.what()) + notChanged);
            return false;
        }
    }
    pending->replace(database);
    // With a kept list, the caller writes the safety archive later from the entry appended here;
    // without one, it is written now and the kept file is released.
    if (!keptFile.isEmpty()) {
        if (kept) {
            kept->append({keptFile, database, safety});
        } else {
            // Nobody writes it later: written now.
            writeSafetyArchive(keptFile, safety, progress);
            KeptDatabase::release(keptFile);
            keptFile.clear();
        }
    }

    // The wording says the safety archive "foi criado" when it has already been written and "será
    // criado" when a kept file still waits for it.
    QString text = QStringLiteral("Copia restaurada com sucesso!");
    if (replacing)
        text += QStringLiteral(
                    "\r Caso haja problemas com o processo por segurança %1 o "
                    "arquivo:\r")
                    .arg(keptFile.isEmpty() ? QStringLiteral("foi criado")
                                            : QStringLiteral("será criado")) +
                shown(safety) + QStringLiteral("   com a base anterior");
    else
        text += QLatin1Char('\r') + shown(database);
    // Folders stored in the archive are not files left out; everything else was.
    QStringList skipped;
    // Every entry other than the restored one is listed as skipped, except folder entries, whose
    // bare name is empty.
    for (int i = 0; i < entries.size(); ++i)
        if (i != entry && !bareName(entries[i]).isEmpty())
            skipped << entries[i];
    if (!skipped.isEmpty())
        text += QStringLiteral("\r\rItens do backup ignorados (não restaurados): ") +
                listedEntries(skipped);
    Prompter::instance().notice(text);
    return true;
}
