/*
 * Hands each row of a select to a callback. It reads the rows directly when DirectSelect is usable
 * and supports the statement, and otherwise through a forward-only driver query that first makes
 * sure the shared transaction is running.
 */
#include "storage/StatementRows.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/DirectSelect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace StatementRows {

void each(Database& db, const QString& statement, const std::function<void(const Row&)>& take)
{
    if (DirectSelect::usable(db)) {
        DirectSelect direct(db, statement);
        if (direct.supported()) {
            // The row reader refers to `direct` and is valid only during the call to `take`.
            const Row row = [&direct](int column) { return direct.value(column); };
            while (direct.next())
                take(row);
            return;
        }
    }
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    const auto call = db.call();
    db.transaction().ensureStarted();
    if (!q.exec(statement))
        throw db.error(q.lastError());
    const Row row = [&q](int column) { return q.value(column); };
    while (q.next())
        take(row);
    // next() also stops on a failed fetch; this check tells that apart from the last row.
    if (q.lastError().isValid())
        throw db.error(q.lastError());
}

}  // namespace StatementRows
