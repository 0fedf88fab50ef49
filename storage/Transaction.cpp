/*
 * Begins, commits and rolls back the shared transaction on the database's driver connection, and
 * keeps track of whether one is active and whether it has written.
 */
#include "storage/Transaction.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"

#include <QSqlDatabase>
#include <QSqlError>

void Transaction::start()
{
    QSqlDatabase db = db_.connection();
    const auto call = db_.call();
    if (!db.transaction())
        throw db_.error(db.lastError());
    active_ = true;
    wrote_ = false;
    // The serial moves only after a begin that succeeded, because a failure throws first.
    ++serial_;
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
    // The flags are cleared before the commit is attempted, so after a failure no transaction
    // counts as active and the next ensureStarted begins a fresh one.
    active_ = wrote_ = false;
    const auto call = db_.call();
    if (!db.commit())
        throw db_.error(db.lastError());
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
    active_ = wrote_ = false;
    const auto call = db_.call();
    if (!db.rollback())
        throw db_.error(db.lastError());
}
