#include "storage/SchemaLock.h"

#include "base/DatabaseError.h"
#include "storage/ClientStatus.h"
#include "storage/Database.h"

#include <QByteArray>
#include <QThread>

#include <ibase.h>

#include <type_traits>

namespace {

static_assert(std::is_same_v<isc_db_handle, unsigned> && std::is_same_v<isc_tr_handle, unsigned>,
              "the client library's handles are plain numbers");

// Whether the engine's status names the error `code`, first or among the ones that follow.
bool names(const ISC_STATUS* status, ISC_STATUS code)
{
    for (int i = 0; status[i] != isc_arg_end;) {
        if (status[i] == isc_arg_gds && status[i + 1] == code)
            return true;
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// Starts a read-write transaction; `waitSeconds` > 0 makes it wait that long at most for a
// row another transaction holds.
bool startTransaction(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr, int waitSeconds)
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(isc_tpb_write));
    tpb.append(char(isc_tpb_concurrency));
    tpb.append(char(isc_tpb_wait));
    if (waitSeconds > 0) {
        tpb.append(char(isc_tpb_lock_timeout));
        tpb.append(char(4));
        for (int i = 0; i < 4; ++i)
            tpb.append(char((waitSeconds >> (8 * i)) & 0xff));
    }
    *tr = 0;
    return isc_start_transaction(status, tr, 1, db, short(tpb.size()), tpb.constData()) == 0;
}

bool executeImmediate(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr, const char* sql)
{
    return isc_dsql_execute_immediate(status, db, tr, 0, sql, SQL_DIALECT_V6, nullptr) == 0;
}

// The lock's table, unless the database has it. Another copy making it at the same moment makes
// this statement fail; the insert that follows tells whether the table is there.
void makeTable(isc_db_handle* db)
{
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (!startTransaction(status, db, &tr, 0))
        return;
    if (executeImmediate(status, db, &tr,
                         "EXECUTE BLOCK AS BEGIN IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS "
                         "WHERE RDB$RELATION_NAME = 'TRAVA_ESQUEMA')) THEN EXECUTE STATEMENT "
                         "'CREATE TABLE TRAVA_ESQUEMA (ID INTEGER NOT NULL PRIMARY KEY)'; END")) {
        if (isc_commit_transaction(status, &tr) == 0)
            return;
    }
    ISC_STATUS_ARRAY ignored{};
    if (tr)
        isc_rollback_transaction(ignored, &tr);
}

}  // namespace

SchemaLock::SchemaLock(const QString& databaseName, int waitSeconds)
{
    QString error;
    attachment_ = Database::attachBeside(databaseName, &error);
    if (!attachment_)
        throw DatabaseError(error);
    isc_db_handle* db = &attachment_;
    isc_tr_handle* tr = &transaction_;
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        makeTable(db);
        ISC_STATUS_ARRAY status{};
        if (startTransaction(status, db, tr, waitSeconds) &&
            executeImmediate(status, db, tr,
                             "UPDATE OR INSERT INTO TRAVA_ESQUEMA (ID) VALUES (1) MATCHING (ID)"))
            return;
        // The row is never committed: a key violation means that the wait for another copy's
        // uncommitted row ran out (the engine reports that wait as the violation it spares).
        const bool waitRanOut = names(status, isc_lock_timeout) ||
                                names(status, isc_unique_key_violation) ||
                                names(status, isc_no_dup);
        const bool noTable = names(status, isc_dsql_relation_err);
        const QString text = clientStatusText(status);
        if (*tr) {
            ISC_STATUS_ARRAY ignored{};
            isc_rollback_transaction(ignored, tr);
        }
        if (names(status, isc_read_only_database)) {
            // No copy can change a read-only database's schema: there is nothing to keep apart.
            release();
            return;
        }
        if (noTable && attempt < kAttempts) {
            // The other copy's table was not there yet, nor this one's.
            QThread::msleep(100 * attempt);
            continue;
        }
        release();
        if (waitRanOut)
            throw DatabaseError(
                QStringLiteral("Outra cópia do programa está atualizando o banco de dados e não "
                               "terminou em %1 segundos. Abra o programa de novo em alguns "
                               "instantes.")
                    .arg(waitSeconds));
        throw DatabaseError(text);
    }
}

SchemaLock::~SchemaLock()
{
    release();
}

void SchemaLock::release()
{
    ISC_STATUS_ARRAY status{};
    if (transaction_)
        isc_rollback_transaction(status, &transaction_);
    transaction_ = 0;
    Database::detachBeside(attachment_);
    attachment_ = 0;
}
