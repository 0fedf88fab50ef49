#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "storage/DataModule.h"
#include "storage/DeliveredDatabase.h"

#include <QFile>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <thread>

// The schema step of a start while another copy of the program, starting at the same moment on
// the same server database, makes part of it first.
TEST(BootstrapOtherUsers, WhatAnotherCopyMakesMeanwhileIsWaitedForAndSkipped)
{
    if (qEnvironmentVariableIsEmpty("TESOURIM_TEST_SERVER"))
        GTEST_SKIP() << "no test server configured (TESOURIM_TEST_SERVER)";
    const QString prefix = testServerPrefix();
    ASSERT_FALSE(prefix.isEmpty()) << "the test server does not answer on port 3050";
    const QString file = testServerFolder() + QStringLiteral("/tesourim-%1.fdb").arg(
                                                  QUuid::createUuid().toString(QUuid::Id128));
    const QString name = prefix + file;
    createDeliveredDatabase(name);
    ScriptedPrompter prompter;

    // The other copy makes the reminders' table in a transaction it commits a moment later.
    QSemaphore made;
    bool otherCommitted = false;
    std::thread other([&] {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"),
                                                       QStringLiteral("other-copy"));
            c.setDatabaseName(name);
            c.setUserName(QString::fromLatin1(Database::kUser));
            c.setPassword(QString::fromLatin1(Database::kPassword));
            if (c.open() && c.transaction()) {
                QSqlQuery q(c);
                q.exec(QStringLiteral("CREATE TABLE LEMBRETE (TITULO INTEGER NOT NULL PRIMARY "
                                      "KEY, ADIADO_ATE DATE, SILENCIADO CHAR(1), VENC_VISTO DATE, "
                                      "VALOR_VISTO DOUBLE PRECISION, ALTERADO_EM TIMESTAMP)"));
                made.release();
                QThread::msleep(1500);
                otherCommitted = c.commit();
                c.close();
            } else {
                made.release();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-copy"));
    });
    made.acquire();
    {
        DataModule dm;
        dm.openDatabase(name);
        EXPECT_NO_THROW(dm.runBootstrap());
        dm.closeDatabase();
    }
    other.join();
    EXPECT_TRUE(otherCommitted);
    {
        Database db(QStringLiteral("check"));
        db.open(name);
        EXPECT_EQ(db.selectValue(QStringLiteral("select count(*) from RDB$RELATIONS where "
                                                "RDB$RELATION_NAME = 'LEMBRETE'"))
                      .toInt(),
                  1);
        EXPECT_EQ(db.selectValue(QStringLiteral("select count(*) from RDB$INDICES where "
                                                "RDB$INDEX_NAME = 'IX_TITULOS_ORIGEM'"))
                      .toInt(),
                  1);
    }
    QFile::remove(file);
}
