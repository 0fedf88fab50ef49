/*
 * Builds and handles database files for tests. It creates a delivered or empty database and runs
 * statements into it, and it marks a file read-only through gfix. It also gives the text of a
 * connect trigger that never ends, and runs a block that never ends on a given connection handle.
 * A failed statement or gfix run throws DatabaseError with the statement or the tool's output.
 */
#include "DatabaseFiles.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/DeliveredDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <ibase.h>

namespace DatabaseFiles {

void make(const QString& path, bool delivered, const QStringList& statements)
{
    if (delivered)
        createDeliveredDatabase(path);
    else
        Database::createDatabaseFile(path);
    if (!statements.isEmpty())
        run(path, statements);
}

void run(const QString& path, const QStringList& statements)
{
    // A fresh UUID in the connection name keeps each call's connection apart from any other open
    // one.
    Database db(QStringLiteral("files-") + QUuid::createUuid().toString());
    db.open(path);
    // All statements share one transaction. A failing one throws before the commit, so none of
    // them are committed.
    db.transaction().start();
    for (const QString& s : statements) {
        QSqlQuery q(db.connection());
        if (!q.exec(s))
            throw DatabaseError(s + QStringLiteral(": ") + q.lastError().text());
    }
    db.transaction().commit();
}

void markReadOnly(const QString& path)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"),
               {QStringLiteral("-mode"), QStringLiteral("read_only"), path, QStringLiteral("-user"),
                QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                QString::fromLatin1(Database::kPassword)});
    if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
        throw DatabaseError(QStringLiteral("gfix: ") + QString::fromLocal8Bit(gfix.readAll()));
}

QString endlessConnectTrigger()
{
    return QStringLiteral(
        "CREATE TRIGGER SEMPRE ACTIVE ON CONNECT AS DECLARE I INTEGER = 0; "
        "BEGIN WHILE (1 = 1) DO I = I + 1; END");
}

void runUntilCancelled(unsigned handle)
{
    isc_db_handle h = handle;
    isc_tr_handle tr = 0;
    ISC_STATUS_ARRAY status{};
    // If no transaction can be started, the function returns without running anything.
    if (isc_start_transaction(status, &tr, 1, &h, 0, nullptr))
        return;
    const char* sql =
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (1 = 1) DO I = I + 1; END";
    // This call returns only when the endless block is stopped from outside. The rollback's status
    // is then ignored.
    isc_dsql_execute_immediate(status, &h, &tr, 0, sql, SQL_DIALECT_V6, nullptr);
    ISC_STATUS_ARRAY ignored{};
    isc_rollback_transaction(ignored, &tr);
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace DatabaseFiles
