#pragma once
#include "PrivateServerTest.h"
#include "ScriptedPrompter.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/DeliveredDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Runs `sql` on `db` as the program runs its calls, watched, in a transaction of its own, and
// commits; false with the error as the user reads it when the engine refuses.
inline bool runStatement(Database& db, const QString& sql, QString* error = nullptr)
{
    db.transaction().start();
    QSqlQuery q(db.connection());
    bool done;
    {
        const auto call = db.call();
        done = q.exec(sql);
    }
    if (done)
        db.transaction().commit();
    else if (error)
        *error = db.error(q.lastError()).text();
    return done;
}

class ServerFaults : public PrivateServerTest {
protected:
    ScriptedPrompter prompter;
};
