#pragma once
#include "DataModuleFixture.h"
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "storage/DataModule.h"
#include "storage/DeliveredDatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

// Two users of one database on the test run's Firebird server: two data modules, each with its
// own connection and shared transaction, as two copies of the program have. The database is
// bootstrapped and filled with the small ledger before either opens its record sets.
class TwoUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TESOURIM_TEST_SERVER"))
            GTEST_SKIP() << "no test server configured (TESOURIM_TEST_SERVER)";
        const QString prefix = testServerPrefix();
        ASSERT_FALSE(prefix.isEmpty()) << "the test server does not answer on port 3050";
        file = newTestServerFile();
        name = prefix + file;
        createDeliveredDatabase(name);
        a.openDatabase(name);
        a.runBootstrap();
        exec(smallLedger());
        b.openDatabase(name);
    }
    void TearDown() override
    {
        a.closeDatabase();
        b.closeDatabase();
        if (!file.isEmpty())
            QFile::remove(file);
    }

    // Runs statements on a connection of its own (a third user) and commits them.
    void exec(const QStringList& statements)
    {
        Database db(QStringLiteral("third-user"));
        db.open(name);
        QSqlQuery q(db.connection());
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
    }
    QVariant scalar(const QString& query)
    {
        Database db(QStringLiteral("third-user"));
        db.open(name);
        QSqlQuery q(db.connection());
        if (!q.exec(query) || !q.next())
            return QVariant();
        return q.value(0);
    }

    QString file, name;
    ScriptedPrompter prompter;
    DataModule a{QStringLiteral("userA")};
    DataModule b{QStringLiteral("userB")};
};
