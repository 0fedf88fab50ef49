#include "storage/Database.h"

#include "base/DatabaseError.h"
#include "base/Desktop.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <ibase.h>
#include <unistd.h>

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
}  // namespace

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
    if (!db.open())
        throw DatabaseError(engineText(db.lastError()));
}

void Database::close()
{
    if (!QSqlDatabase::contains(connectionName_))
        return;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isOpen()) {
        transaction_->reset();
        return;
    }
    // The connection is closed whatever the commit says; a failed commit is still reported.
    try {
        if (transaction_->inTransaction())
            transaction_->commit();
    } catch (...) {
        transaction_->reset();
        db.close();
        throw;
    }
    transaction_->reset();
    db.close();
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

void Database::createDatabaseFile(const QString& databaseName)
{
    QString path = databaseName;
    path.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QByteArray sql =
        QStringLiteral(
            "CREATE DATABASE '%1' USER '%2' PASSWORD '%3' "
            "PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252")
            .arg(path, QString::fromLatin1(kUser).toUpper(), QString::fromLatin1(kPassword))
            .toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &handle, &tr, 0, sql.constData(), SQL_DIALECT_V6,
                                   nullptr)) {
        QString text;
        char buffer[1024];
        const ISC_STATUS* pvector = status;
        while (fb_interpret(buffer, sizeof buffer, &pvector)) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += QString::fromLocal8Bit(buffer);
        }
        throw DatabaseError(text.isEmpty() ? QStringLiteral("CREATE DATABASE falhou") : text);
    }
    ISC_STATUS_ARRAY detachStatus{};
    isc_detach_database(detachStatus, &handle);
}

void Transaction::start()
{
    QSqlDatabase db = db_.connection();
    if (!db.transaction())
        throw DatabaseError(engineText(db.lastError()));
    active_ = true;
}

void Transaction::ensureStarted()
{
    if (!active_)
        start();
}

void Transaction::commit()
{
    if (!active_)
        return;
    QSqlDatabase db = db_.connection();
    active_ = false;
    if (!db.commit())
        throw DatabaseError(engineText(db.lastError()));
}

void Transaction::commitRetaining()
{
    commit();
    start();
}

void Transaction::rollback()
{
    if (!active_)
        return;
    QSqlDatabase db = db_.connection();
    active_ = false;
    if (!db.rollback())
        throw DatabaseError(engineText(db.lastError()));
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
