#include "maintenance/Backup.h"

#include "base/DatabaseError.h"
#include "base/Prompter.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(::strerror(code));
}

QString replaceQuestion(const QString& path, const QString& ask)
{
    return QStringLiteral("Atenção  arquivo: ") + path + QStringLiteral("\r\n") +
           QStringLiteral(" Já existe!") + QStringLiteral("\r\n") +
           QStringLiteral(" -------------------") + QStringLiteral("\r\n") + ask;
}

// The file name an entry would get, without the folders stored in its name.
QString bareName(const QString& entry)
{
    const int slash =
        std::max(entry.lastIndexOf(QLatin1Char('/')), entry.lastIndexOf(QLatin1Char('\\')));
    return entry.mid(slash + 1);
}

// The restored database on its way to the database file's place. It is written as an unnamed
// file in the program folder, so a process that dies while writing it leaves nothing behind;
// it gets a hidden name only for the engine's check and the final rename. On file systems
// without unnamed files it is a hidden named file from the start. Whatever is left of it when
// the restore does not end in the rename is removed.
struct PendingDatabase {
    explicit PendingDatabase(const QString& folder) : folder_(folder)
    {
        fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            QByteArray pattern = QFile::encodeName(folder + QStringLiteral(".DIVIDAS.GDB.XXXXXX"));
            fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd >= 0)
                name = QFile::decodeName(pattern);
        }
        if (fd < 0)
            fail(QStringLiteral("Não foi possível criar o arquivo temporário em %1: %2")
                     .arg(folder, systemText(errno)));
    }
    ~PendingDatabase()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(QFile::encodeName(name).constData());
    }
    PendingDatabase(const PendingDatabase&) = delete;
    PendingDatabase& operator=(const PendingDatabase&) = delete;

    // Gives the file a hidden name in the program folder, when it has none yet.
    void giveName()
    {
        if (!name.isEmpty())
            return;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate =
                folder_ + QStringLiteral(".DIVIDAS.GDB.%1")
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                         QFile::encodeName(candidate).constData(), AT_SYMLINK_FOLLOW) == 0) {
                name = candidate;
                return;
            }
            if (errno != EEXIST)
                break;
        }
        fail(QStringLiteral("Não foi possível nomear o arquivo temporário em %1: %2")
                 .arg(folder_, systemText(errno)));
    }

    // Puts the file in place of `target` in one step and makes the change durable.
    void replace(const QString& target)
    {
        if (::fsync(fd) != 0 || ::rename(QFile::encodeName(name).constData(),
                                         QFile::encodeName(target).constData()) != 0)
            fail(QStringLiteral("Não foi possível substituir %1: %2")
                     .arg(target, systemText(errno)));
        name.clear();
        const int dir = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

    int fd = -1;
    QString name;

private:
    QString folder_;
};

// Refuses a file the database engine cannot open, or one cut short: its size must be a whole
// number of pages and hold every page the database's own page list names.
void checkOpensAsDatabase(const QString& file)
{
    Database db(QStringLiteral("restore-check"));
    try {
        db.open(file);
    } catch (const DatabaseError& e) {
        fail(QStringLiteral("A cópia não contém uma base de dados válida:\r%1").arg(e.text()));
    }
    qint64 pageSize = 0, lastPage = -1;
    {
        QSqlQuery q(db.connection());
        if (q.exec(QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE")) && q.next())
            pageSize = q.value(0).toLongLong();
        if (q.exec(QStringLiteral("select max(RDB$PAGE_NUMBER) from RDB$PAGES")) && q.next())
            lastPage = q.value(0).toLongLong();
    }
    db.close();
    const qint64 size = QFileInfo(file).size();
    if (pageSize <= 0 || size % pageSize != 0 || lastPage < 0 || size / pageSize <= lastPage)
        fail(
            QStringLiteral("A cópia não contém uma base de dados válida: a base está incompleta."));
}

}  // namespace

const char* const Backup::kDatabaseName = "DIVIDAS.GDB";

Backup::Backup(const QString& programFolder, const QString& backupFolder)
    : programFolder_(programFolder), backupFolder_(backupFolder)
{
}

QString Backup::defaultArchive(const QDate& day) const
{
    return backupFolder_ + QStringLiteral("Tesourim") + dateText(day) + QStringLiteral(".zip");
}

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
    return archiveField + QStringLiteral(" Original.zip ") + timeText(time) +
           QStringLiteral(".zip");
}

QString Backup::entryName(const QString& file)
{
    QString name = QDir::fromNativeSeparators(QFileInfo(file).absoluteFilePath());
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name;
}

void Backup::createBackupFolder() const
{
    QDir().mkpath(backupFolder_);
}

bool Backup::generate(const QString& archive, const Progress& progress) const
{
    createBackupFolder();
    const QString database = databaseFile();
    if (!QFileInfo(database).isFile()) {
        Prompter::instance().notice(QStringLiteral("Não existe base de dados para copiar:\r") +
                                    database);
        return false;
    }
    if (QFileInfo(archive).canonicalFilePath() == QFileInfo(database).canonicalFilePath()) {
        Prompter::instance().notice(
            QStringLiteral("O arquivo de backup não pode ser a própria base de dados:\r") +
            archive);
        return false;
    }
    if (QFileInfo::exists(archive) &&
        !Prompter::instance().message(
            replaceQuestion(archive, QStringLiteral(" Deseja Substituilo?")),
            MessageKind::Question))
        return false;
    ZipArchive::create(archive, database, entryName(database), progress);
    Prompter::instance().notice(QStringLiteral("Cópia de segurança terminada com sucesso!"));
    return true;
}

bool Backup::restore(const QString& chosen, const QString& archiveField,
                     const Progress& progress) const
{
    if (chosen.isEmpty())
        fail(QStringLiteral("Nenhum arquivo de backup selecionado."));

    // The archive and its database entry are checked before anything is asked or changed.
    std::unique_ptr<ZipArchive> zip;
    try {
        zip = std::make_unique<ZipArchive>(chosen);
    } catch (const std::runtime_error& e) {
        Prompter::instance().notice(QString::fromUtf8(e.what()) +
                                    QStringLiteral("\rNada foi alterado."));
        return false;
    }
    const QStringList entries = zip->entryNames();
    int entry = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (bareName(entries[i]).compare(QLatin1String(kDatabaseName), Qt::CaseInsensitive) == 0)
            entry = i;
    if (entry < 0) {
        Prompter::instance().notice(
            QStringLiteral("O arquivo %1 não contém a base de dados %2.\rNada foi alterado.")
                .arg(chosen, QLatin1String(kDatabaseName)));
        return false;
    }

    const QString database = databaseFile();
    const QFileInfo current(database);
    if (current.exists() || current.isSymLink()) {
        if (!Prompter::instance().message(
                replaceQuestion(
                    database,
                    QStringLiteral(" Deseja Substituilo e Restaurar os dados do Backup?")),
                MessageKind::Question))
            return false;
        createBackupFolder();
        const QString safety = safetyArchive(archiveField);
        if (QFileInfo::exists(safety))
            QFile::rename(safety, olderSafetyArchive(archiveField, now()));
        ZipArchive::create(safety, database, entryName(database), progress);
    }

    PendingDatabase pending(programFolder_);
    try {
        zip->extractTo(entry, pending.fd, progress);
        pending.giveName();
        checkOpensAsDatabase(pending.name);
    } catch (const std::runtime_error& e) {
        Prompter::instance().notice(QString::fromUtf8(e.what()) +
                                    QStringLiteral("\rA base de dados não foi alterada."));
        return false;
    }
    struct stat st;
    if (::stat(QFile::encodeName(database).constData(), &st) == 0)
        ::fchmod(pending.fd, st.st_mode & 07777);
    pending.replace(database);

    QString text = QStringLiteral(
                       "Copia restaurada com sucesso!\r Caso haja problemas com o "
                       "processo por segurança foi criado o arquivo:\r") +
                   archiveField + QStringLiteral(" Original.zip") +
                   QStringLiteral("   com a base anterior");
    // Folders stored in the archive are not files left out; everything else was.
    QStringList skipped;
    for (int i = 0; i < entries.size(); ++i)
        if (i != entry && !bareName(entries[i]).isEmpty())
            skipped << entries[i];
    if (!skipped.isEmpty())
        text += QStringLiteral("\r\rItens do backup ignorados (não restaurados): ") +
                skipped.join(QStringLiteral(", "));
    Prompter::instance().notice(text);
    return true;
}
