#include "DatabaseFiles.h"
#include "TempDatabase.h"

#include "base/DatabaseError.h"
#include "storage/SchemaLock.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// A copy that finds the lock held waits for it, and gives up in Portuguese when the wait runs
// out; once let go, the lock is free again and nothing of it stays in the database.
TEST(SchemaLock, HeldLockMakesTheNextCopyWaitThenGiveUp)
{
    TempDatabase db;
    {
        const SchemaLock first(db.path());
        QElapsedTimer waited;
        waited.start();
        try {
            const SchemaLock second(db.path(), 2);
            FAIL() << "the second copy took a lock held by the first";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text().toStdString(),
                      "Outra cópia do programa está atualizando o banco de dados e não terminou "
                      "em 2 segundos. Abra o programa de novo em alguns instantes.");
        }
        EXPECT_GE(waited.elapsed(), 1000);  // the engine counts the wait in whole seconds
    }
    EXPECT_NO_THROW(SchemaLock(db.path(), 2));
    EXPECT_EQ(db.scalar("select count(*) from TRAVA_ESQUEMA").toInt(), 0);
}

// A read-only database, which no copy can change, is no reason to stop a start.
TEST(SchemaLock, ReadOnlyDatabaseNeedsNoLock)
{
    TempDatabase db;  // started once: the lock's table is there
    DatabaseFiles::markReadOnly(db.path());
    EXPECT_NO_THROW(SchemaLock(db.path(), 2));
}

// A database that cannot be reached is reported with the engine's text, not as a wait.
TEST(SchemaLock, UnreachableDatabaseIsReportedAsSuch)
{
    try {
        const SchemaLock lock(QStringLiteral("/nonexistent/folder/DIVIDAS.GDB"), 2);
        FAIL() << "a lock was taken on a database that does not exist";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.text().contains(QStringLiteral("Outra cópia"))) << e.text().toStdString();
        EXPECT_FALSE(e.text().isEmpty());
    }
}
