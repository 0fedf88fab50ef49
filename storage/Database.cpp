#include "storage/Database.h"

#include "base/DatabaseError.h"
#include "base/Desktop.h"
#include "storage/ClientStatus.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <QSqlQuery>

#include <ibase.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

const char* const Database::kUser = "sysdba";
const char* const Database::kPassword = "masterkey";

namespace {
QString engineText(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

// The client library's texts for a connection that broke under a call.
bool meansConnectionLost(const QString& text)
{
    static const char* const texts[] = {
        "Error reading data from the connection",
        "Error writing data to the connection",
        "connection lost",
        "Connection shutdown",
        "Unable to complete network request",
        "connection rejected by remote interface",
    };
    for (const char* t : texts)
        if (text.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    return false;
}
}  // namespace

bool Database::isLost() const
{
    return lost_ || (watch_ && watch_->cut());
}

namespace {

// The engine names these causes in its text (the SQL codes -913, -901 and -803 gather others
// too).
DatabaseError::Cause causeOf(const QString& engineText)
{
    for (const char* conflict :
         {"update conflicts with concurrent update", "deadlock", "lock conflict on no wait"})
        if (engineText.contains(QLatin1String(conflict), Qt::CaseInsensitive))
            return DatabaseError::Cause::Conflict;
    if (engineText.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"),
                            Qt::CaseInsensitive) ||
        engineText.contains(QLatin1String("attempt to store duplicate value"), Qt::CaseInsensitive))
        return DatabaseError::Cause::DuplicateKey;
    return DatabaseError::Cause::Other;
}

}  // namespace

DatabaseError Database::error(const QSqlError& e)
{
    const QString text = engineText(e);
    // A lost connection is told in Portuguese alone: the client library's English adds nothing
    // the user can act on.
    if (watch_ && watch_->cut()) {
        lost_ = true;
        return DatabaseError(
            QStringLiteral("O servidor do banco de dados não responde: a conexão foi encerrada."),
            true);
    }
    if (ServerWatch::isRemote(name_) && meansConnectionLost(text)) {
        lost_ = true;
        return DatabaseError(
            QStringLiteral("A conexão com o servidor do banco de dados foi perdida."), true);
    }
    return DatabaseError(text, false, causeOf(text));
}

void Database::prepareEngineEnvironment()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    // Debian's shared lock folder is writable for root and the firebird group only; an ordinary
    // desktop user's embedded engine keeps its lock files in a private folder of that user, the
    // same one every time so that two copies of the program see each other's locks.
    if (::access("/tmp/firebird", W_OK | X_OK) == 0)
        return;
    const QString folder = Desktop::instance().engineLockFolder();
    if (!folder.isEmpty())
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

Database::Database(const QString& connectionName)
    : connectionName_(connectionName), transaction_(new Transaction(*this))
{
}

Database::~Database()
{
    try {
        close();
    } catch (const std::exception&) {
        // The connection is gone (server down, attachment killed): nothing is left to commit.
    }
    delete transaction_;
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

void Database::open(const QString& databaseName)
{
    close();
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName_);
    if (!db.isValid())
        throw DatabaseError(QStringLiteral("O driver do Firebird (QIBASE) não está instalado."));
    name_ = databaseName;
    db.setDatabaseName(databaseName);
    db.setUserName(QString::fromLatin1(kUser));
    db.setPassword(QString::fromLatin1(kPassword));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    const bool remote = ServerWatch::isRemote(databaseName);
    // The client library waits minutes for a server that accepts the connection but does not
    // answer; a first connection with a time limit tells such a server apart at once.
    QString silent;
    if (remote && !ServerWatch::answers(databaseName, ServerWatch::kConnectTimeoutSeconds, &silent))
        throw DatabaseError(silent);
    if (!remote)
        sizeCache(databaseName);
    if (!db.open())
        throw DatabaseError(engineText(db.lastError()));
    // A lost connection stays lost until another is open: until then the program keeps trying.
    lost_ = false;
    if (remote) {
        // The driver hands out the client library's attachment handle, a plain number.
        const QVariant h = db.driver()->handle();
        if (h.isValid() && h.metaType().sizeOf() == int(sizeof(isc_db_handle)))
            watch_ = std::make_unique<ServerWatch>(
                databaseName, unsigned(*static_cast<const isc_db_handle*>(h.constData())));
    }
}

void Database::close()
{
    detachReading();
    if (!QSqlDatabase::contains(connectionName_))
        return;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isOpen()) {
        transaction_->reset();
        watch_.reset();
        return;
    }
    // The connection is closed whatever the commit says; a failed commit is still reported.
    // Over a lost connection nothing can be committed any more. The watch stays on until the
    // connection is closed, since closing waits for the server as well.
    auto closeConnection = [&] {
        const bool pending = transaction_->inTransaction();
        transaction_->reset();
        {
            const auto closing = call();
            // The driver keeps the transaction of a lost connection until it is ended, and would
            // refuse to begin one on the next connection: it is rolled back (in vain) first.
            if (pending && isLost())
                db.rollback();
            db.close();
        }
        watch_.reset();
    };
    try {
        if (transaction_->inTransaction() && !isLost())
            transaction_->commit();
    } catch (...) {
        closeConnection();
        throw;
    }
    closeConnection();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(connectionName_) &&
           QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(connectionName_, false);
}

namespace {
constexpr int kEngineDefaultPages = 2048;

// Attaches as the program's user with the given extra parameter items; 0 when refused, with
// the engine's text in `error` when asked for.
isc_db_handle attach(const QString& path, const QByteArray& items = {}, QString* error = nullptr)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    for (const char* const* p : {&Database::kUser, &Database::kPassword}) {
        dpb.append(char(p == &Database::kUser ? isc_dpb_user_name : isc_dpb_password));
        dpb.append(char(std::strlen(*p)));
        dpb.append(*p);
    }
    dpb.append(items);
    const QByteArray name = QFile::encodeName(path);
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    if (isc_attach_database(status, short(name.size()), name.constData(), &handle,
                            short(dpb.size()), dpb.constData())) {
        if (error)
            *error = clientStatusText(status);
        return 0;
    }
    return handle;
}

void detach(isc_db_handle handle)
{
    ISC_STATUS_ARRAY status{};
    isc_detach_database(status, &handle);
}
}  // namespace

int Database::cachePagesFor(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kEngineDefaultPages;
    // The header page gives the page size right after its 16-byte page header.
    const QByteArray head = file.read(18);
    int pageSize = 8192;
    if (head.size() == 18) {
        const int stored = int(quint8(head[16])) | int(quint8(head[17])) << 8;
        if (stored >= 1024 && stored <= 32768 && (stored & (stored - 1)) == 0)
            pageSize = stored;
    }
    const qint64 bytes = std::min(file.size(), kMaxCacheBytes);
    return std::max(kEngineDefaultPages, int(bytes / pageSize));
}

int Database::storedCachePages(const QString& path)
{
    isc_db_handle handle = attach(path);
    if (!handle)
        return -1;
    const char item = isc_info_set_page_buffers;
    char answer[32]{};
    ISC_STATUS_ARRAY status{};
    int pages = -1;
    if (isc_database_info(status, &handle, 1, &item, short(sizeof answer), answer) == 0 &&
        answer[0] == item) {
        const short length = short(isc_vax_integer(answer + 1, 2));
        pages = int(isc_vax_integer(answer + 3, length));
    }
    detach(handle);
    return pages;
}

void Database::sizeCache(const QString& path)
{
    // Files the engine's default cache holds whole are left as they are.
    if (!QFileInfo(path).isWritable())
        return;
    const int wanted = cachePagesFor(path);
    if (wanted <= kEngineDefaultPages)
        return;
    const int stored = storedCachePages(path);
    if (stored < 0)
        return;
    // Small changes of the file's size leave the header alone.
    const int now = stored == 0 ? kEngineDefaultPages : stored;
    if (std::abs(now - wanted) <= wanted / 8)
        return;
    QByteArray item;
    item.append(char(isc_dpb_set_page_buffers));
    item.append(char(4));
    for (int i = 0; i < 4; ++i)
        item.append(char((wanted >> (8 * i)) & 0xff));
    if (const isc_db_handle handle = attach(path, item))
        detach(handle);
}

static_assert(sizeof(isc_db_handle) == sizeof(unsigned), "the reading attachment's handle");

unsigned Database::attachBeside(const QString& databaseName, QString* error)
{
    return attach(databaseName, {}, error);
}

void Database::detachBeside(unsigned handle)
{
    if (handle)
        detach(handle);
}

unsigned Database::readingAttachment()
{
    if (!reading_ && isOpen() && !ServerWatch::isRemote(name_)) {
        QByteArray item;
        item.append(char(isc_dpb_lc_ctype));
        item.append(char(4));
        item.append("NONE");
        reading_ = attach(name_, item);
    }
    return reading_;
}

void Database::detachReading()
{
    if (reading_)
        detach(std::exchange(reading_, 0u));
}

void Database::createDatabaseFile(const QString& databaseName, const char* characterSet)
{
    QString path = databaseName;
    path.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QByteArray sql =
        QStringLiteral(
            "CREATE DATABASE '%1' USER '%2' PASSWORD '%3' "
            "PAGE_SIZE 8192 DEFAULT CHARACTER SET %4")
            .arg(path, QString::fromLatin1(kUser).toUpper(), QString::fromLatin1(kPassword),
                 QString::fromLatin1(characterSet))
            .toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &handle, &tr, 0, sql.constData(), SQL_DIALECT_V6,
                                   nullptr)) {
        const QString text = clientStatusText(status);
        throw DatabaseError(text.isEmpty() ? QStringLiteral("CREATE DATABASE falhou") : text);
    }
    ISC_STATUS_ARRAY detachStatus{};
    isc_detach_database(detachStatus, &handle);
}

QVariant Database::selectValue(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError(engineText(q.lastError()));
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw DatabaseError(engineText(q.lastError()));
    return q.next() ? q.value(0) : QVariant();
}

bool Database::heldByAnotherProgram(const QString& engineText)
{
    return engineText.contains(QLatin1String("already opened with engine instance"),
                               Qt::CaseInsensitive) ||
           engineText.contains(QLatin1String("\"lock\" operation"), Qt::CaseInsensitive);
}
