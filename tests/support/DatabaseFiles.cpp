#include "DatabaseFiles.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/DeliveredDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstring>
#include <ibase.h>

namespace DatabaseFiles {

void make(const QString& path, bool delivered, const QStringList& statements)
{
    if (delivered)
        createDeliveredDatabase(path);
    else
        Database::createDatabaseFile(path);
    if (statements.isEmpty())
        return;
    Database db(QStringLiteral("files-") + QUuid::createUuid().toString());
    db.open(path);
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
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    for (const auto& [item, value] :
         {std::pair<char, QByteArray>{char(isc_dpb_user_name), QByteArray(Database::kUser)},
          {char(isc_dpb_password), QByteArray(Database::kPassword)}}) {
        dpb.append(item);
        dpb.append(char(value.size()));
        dpb.append(value);
    }
    dpb.append(char(isc_dpb_set_db_readonly));
    dpb.append(char(1));
    dpb.append(char(1));
    const QByteArray name = QFile::encodeName(path);
    ISC_STATUS_ARRAY status{};
    isc_db_handle h = 0;
    if (isc_attach_database(status, 0, name.constData(), &h, short(dpb.size()), dpb.constData()))
        throw DatabaseError(QStringLiteral("read-only mark refused"));
    isc_detach_database(status, &h);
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
    if (isc_start_transaction(status, &tr, 1, &h, 0, nullptr))
        return;
    const char* sql =
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (1 = 1) DO I = I + 1; END";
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
