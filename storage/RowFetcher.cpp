/*
 * Runs a forward-only prepared select, touches every column of every row, and returns only how
 * many rows came back.
 */
#include "storage/RowFetcher.h"

#include "storage/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

qint64 RowFetcher::fetchAll(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    q.exec();
    const int columns = q.record().count();
    qint64 n = 0;
    // Volatile, so each value read is stored and not dropped as unused.
    volatile int sink = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            sink = sink + q.value(c).typeId();
        ++n;
    }
    return n;
}
