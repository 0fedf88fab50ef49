/*
 * Checks how the program tells a database server that stopped answering from one that is only
 * slow. Opening on a silent port, or opening a record set after a running server is frozen, must
 * fail with DatabaseError within seconds. RowHolder keeps a row locked from a second attachment on
 * its own thread, so a statement on SlowServerCalls' connection has to wait for it. The wait must
 * succeed while the server answers and be reported when the server freezes. ServerWatch::knock is
 * tried on both address forms against a working, a frozen and a stopped server.
 */
#include "ServerFaultsFixture.h"

#include "base/DatabaseError.h"
#include "storage/DataModule.h"
#include "storage/Database.h"
#include "storage/ServerWatch.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <future>
#include <thread>

TEST(SilentPort, ConnectingGivesUpWithinSeconds)
{
    // Accepts connections (the system does, into its backlog) and never answers.
    QTcpServer silent;
    // Port 0 lets the system choose a free port, which serverPort then puts into the
    // "host/port:path" name.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    DataModule dm;
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(
        dm.openDatabase(QStringLiteral("127.0.0.1/%1:/dados/DIVIDAS.GDB").arg(silent.serverPort())),
        DatabaseError);
    EXPECT_LT(clock.elapsed(), 20000);  // the client library's own limit is three minutes
}

TEST_F(ServerFaults, AFrozenServerIsReportedWithinTenSeconds)
{
    DataModule dm;
    dm.openDatabase(name);
    dm.runBootstrap();
    dm.ibFornecedor.open();

    server.freeze();
    QElapsedTimer clock;
    clock.start();
    try {
        dm.IbLancamentos.open();
        ADD_FAILURE() << "no error from a frozen server";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.connectionLost());
        EXPECT_EQ(e.text(),
                  QString::fromUtf8(
                      "O servidor do banco de dados não responde: a conexão foi encerrada."));
    }
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(dm.IBDatabase.isLost());
    server.thaw();
    dm.closeDatabase();  // nothing to commit over the cut connection, and no error
}

namespace {
// Another user's attachment that changes the one row of table SLOW_ROW and keeps it locked
// until `heldMs` have passed, then lets it go (rolls back).
class RowHolder {
public:
    RowHolder(const QString& databaseName, int heldMs)
        : thread_([this, databaseName, heldMs] { hold(databaseName, heldMs); })
    {
        // Blocks until hold() has tried to take the lock; set_value runs whether or not that
        // succeeded, so a failed open does not hang the test.
        locked_.get_future().wait();
    }
    // Joins only after heldMs and the rollback, so a test using a holder lasts at least that long.
    ~RowHolder() { thread_.join(); }

private:
    void hold(const QString& databaseName, int heldMs)
    {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("row-holder"));
            db.setDatabaseName(databaseName);
            db.setUserName(QString::fromLatin1(Database::kUser));
            db.setPassword(QString::fromLatin1(Database::kPassword));
            // Short-circuits: no transaction begins without an open connection, and the update
            // stays uncommitted so its row lock is kept.
            const bool held =
                db.open() && db.transaction() &&
                QSqlQuery(db).exec(QStringLiteral("UPDATE SLOW_ROW SET N = 1 WHERE ID = 1"));
            EXPECT_TRUE(held) << db.lastError().text().toStdString();
            locked_.set_value();
            QThread::msleep(heldMs);
            // Rolling back releases the lock and undoes N = 1.
            db.rollback();
            db.close();
        }
        // Called after the block so that no QSqlDatabase handle to the connection is still alive
        // when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("row-holder"));
    }

    // Declared before thread_, so the promise exists before the thread that sets it starts.
    std::promise<void> locked_;
    std::thread thread_;
};
}  // namespace

class SlowServerCalls : public ServerFaults {
protected:
    void SetUp() override
    {
        ServerFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db.open(name);
        exec(QStringLiteral("CREATE TABLE SLOW_ROW (ID INTEGER, N INTEGER)"));
        exec(QStringLiteral("INSERT INTO SLOW_ROW VALUES (1, 0)"));
    }

    bool exec(const QString& sql) { return runStatement(db, sql, &lastError); }

    Database db{QStringLiteral("slow-calls")};
    QString lastError;
};

TEST_F(SlowServerCalls, AWorkingServerIsWaitedForHoweverLongTheCallTakes)
{
    // The row is held for longer than a frozen server is given; the server keeps answering.
    RowHolder holder(name, 9000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(exec(QStringLiteral("UPDATE SLOW_ROW SET N = 2 WHERE ID = 1")))
        << lastError.toStdString();
    // The update can only finish once the holder rolls back, about 9000 ms after taking the lock,
    // so more than 8000 ms shows it waited instead of being cut off as frozen.
    EXPECT_GT(clock.elapsed(), 8000);
    EXPECT_FALSE(db.isLost());
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT N FROM SLOW_ROW")).toInt(), 2);
}

TEST_F(SlowServerCalls, AServerThatFreezesDuringASlowCallIsReportedWithinTenSeconds)
{
    RowHolder holder(name, 8000);
    std::thread freezer([&] {
        QThread::msleep(4500);  // the server has answered once meanwhile
        server.freeze();
    });
    QElapsedTimer clock;
    clock.start();
    // The update is still waiting on the lock when the freeze comes, so it must fail.
    EXPECT_FALSE(exec(QStringLiteral("UPDATE SLOW_ROW SET N = 2 WHERE ID = 1")));
    freezer.join();
    // The freeze comes at about 4500 ms; from then the report gets the same ten seconds as a
    // frozen server.
    EXPECT_LT(clock.elapsed(), 4500 + 10000);
    EXPECT_TRUE(db.isLost());
    EXPECT_EQ(
        lastError,
        QString::fromUtf8("O servidor do banco de dados não responde: a conexão foi encerrada."));
    server.thaw();
}

TEST_F(ServerFaults, AKnockOnTheServersPortTellsAWorkingServerFromAFrozenOne)
{
    // "127.0.0.1/port:path", and the same server in the other form of address.
    const int colon = name.indexOf(QLatin1Char(':'));
    const QString port =
        name.mid(name.indexOf(QLatin1Char('/')) + 1, colon - name.indexOf(QLatin1Char('/')) - 1);
    const QStringList forms{
        name, QStringLiteral("inet://127.0.0.1:%1/%2").arg(port, name.mid(colon + 1))};
    const auto never = [] { return false; };
    for (const QString& form : forms)
        EXPECT_TRUE(ServerWatch::knock(form, 3000, never)) << form.toStdString();

    server.freeze();
    QElapsedTimer clock;
    clock.start();
    for (const QString& form : forms)
        EXPECT_FALSE(ServerWatch::knock(form, 1000, never)) << form.toStdString();
    EXPECT_LT(clock.elapsed(), 4000);
    clock.restart();
    EXPECT_FALSE(ServerWatch::knock(name, 60000, [] { return true; }));  // given up at once
    EXPECT_LT(clock.elapsed(), 1000);
    server.thaw();

    server.stop();  // nothing listens on the port
    EXPECT_FALSE(ServerWatch::knock(name, 3000, never));
}
