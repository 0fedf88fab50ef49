/*
 * Checks how the program copes when its database server stops answering, stops listening or is
 * merely slow. The cases use a TCP port that never replies, the PrivateServerTest fixture's
 * `server` (frozen, thawed, stopped and started around the connection string `name`), a real copy
 * of the program sent SIGTERM, a row lock held from a second attachment, and edits in progress
 * when the connection drops. ServerFaults adds a ScriptedPrompter that records what the user is
 * shown and answers questions from its script. SlowServerCalls and LostEdits build their own
 * tables and core objects on top of ServerFaults. Every test that freezes the server calls thaw
 * before it ends.
 */
#include "PrivateServerTest.h"
#include "ScriptedPrompter.h"
#include "TestDesktop.h"

#include "base/DatabaseError.h"
#include "base/Guarded.h"
#include "base/IniFile.h"
#include "shell/Core.h"
#include "shell/Reconnection.h"
#include "shell/ui/MainWindow.h"
#include "storage/DataModule.h"
#include "storage/Database.h"
#include "storage/ServerWatch.h"
#include "storage/DeliveredDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <thread>
#include <unistd.h>

namespace {
// Shown when no connection can be made at all. It is compared whole, so it must match the
// program's text exactly.
const QString kConnectionMessage = QStringLiteral(
    "Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 ou superior ou o "
    "servidor esta desligado");
// kLost begins and kReconnectNow ends the one question asked when an open connection drops. Tests
// check only that prefix and suffix because the engine's own text sits between them.
const QString kLost = QStringLiteral("A conexão com o servidor do banco de dados foi perdida.\r");
const QString kReconnectNow = QStringLiteral("\r\rReconectar agora?");

// Runs `sql` on `db` as the program runs its calls, watched, in a transaction of its own, and
// commits; false with the error as the user reads it when the engine refuses.
bool runStatement(Database& db, const QString& sql, QString* error = nullptr)
{
    db.transaction().start();
    QSqlQuery q(db.connection());
    bool done;
    {
        // The scope keeps the object from db.call() alive across exec alone, so it is gone before
        // the commit or the error formatting runs.
        const auto call = db.call();
        done = q.exec(sql);
    }
    // Only a statement that succeeded is committed. On failure the transaction is left as the
    // engine left it.
    if (done)
        db.transaction().commit();
    else if (error)
        *error = db.error(q.lastError()).text();
    return done;
}
}  // namespace

// The kernel completes the TCP handshake into the listen backlog, but nothing ever reads or
// writes. The client therefore connects and then waits for a database reply that never comes. Port
// 0 lets the system pick a free port, which is read back with serverPort() to build the
// "host/port:path" name.
TEST(SilentPort, ConnectingGivesUpWithinSeconds)
{
    // Accepts connections (the system does, into its backlog) and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    DataModule dm;
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(
        dm.openDatabase(QStringLiteral("127.0.0.1/%1:/dados/DIVIDAS.GDB").arg(silent.serverPort())),
        DatabaseError);
    // The bound of 20000 ms only proves the program gives up on its own, well before the library's
    // much longer limit.
    EXPECT_LT(clock.elapsed(), 20000);  // the client library's own limit is three minutes
}

class ServerFaults : public PrivateServerTest {
protected:
    ScriptedPrompter prompter;
};

TEST_F(ServerFaults, AFrozenServerIsReportedWithinTenSeconds)
{
    DataModule dm;
    // Opening, running the bootstrap and opening ibFornecedor prove the connection works, so the
    // next open is the first call to meet the frozen server.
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
        EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(
            "O servidor do banco de dados não responde: a conexão foi encerrada.\r")))
            << e.text().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 10000);
    // The failure must also mark the connection lost, not just throw; Reconnection relies on that
    // flag later.
    EXPECT_TRUE(dm.IBDatabase.isLost());
    server.thaw();
    dm.closeDatabase();  // nothing to commit over the cut connection, and no error
}

TEST_F(ServerFaults, AfterALostConnectionTheNextActionConnectsAgain)
{
    QTemporaryDir program;
    // Pointing the executable path at a fresh temporary folder makes this test's program folder
    // its own before GravarIni records the server under [logo].
    TestDesktop::installed().setExecutablePath(program.path() + QStringLiteral("/tesourim"));
    GravarIni(QStringLiteral("logo"), QStringLiteral("server"), name);
    Core core;
    TfrmPrincipalTesourim w(core);
    ASSERT_TRUE(w.FormCreate());
    ASSERT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    // Moving one month back makes the final check meaningful. A reconnection that fell back to the
    // current month would fail the comparison with `shown`.
    core.ledger.stepMonth(-1);
    const SelectedMonth shown = core.ledger.month();
    // guarded returns false when the action throws, and the program reports the failure to the
    // prompter. Every step below reads its outcome from this return value and the prompter's
    // lists.
    auto reload = [&] { return guarded([&] { core.data.IbLancamentos.reopen(); }); };

    // The server goes away: the action fails with a word in Portuguese before the engine's, and
    // the user declines to connect again at once.
    server.stop();
    EXPECT_FALSE(reload());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages.front().startsWith(kLost))
        << prompter.messages.front().toStdString();
    EXPECT_TRUE(prompter.messages.front().endsWith(kReconnectNow));
    EXPECT_TRUE(core.data.IBDatabase.isLost());

    // Still away: the next action tries to connect, says it could not, and is skipped.
    EXPECT_FALSE(reload());
    // Exactly one notice, and no second question in `messages`. A retry while the connection is
    // already lost reports the connection failure instead of asking again.
    EXPECT_EQ(prompter.notices, QStringList{kConnectionMessage});

    // Back: the next action connects again, on the month that was shown, and runs.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(reload());
    EXPECT_FALSE(core.data.IBDatabase.isLost());
    EXPECT_TRUE(core.data.IbLancamentos.active());
    EXPECT_TRUE(core.ledger.month() == shown);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    // Still the single message from the first loss. Reconnecting successfully asks nothing
    // further.
    EXPECT_EQ(prompter.messages.size(), 1);
}

TEST_F(ServerFaults, TheProgramEndsPromptlyOnSigtermWhileTheServerIsFrozen)
{
    // The program itself, in a program folder of its own naming the server.
    QTemporaryDir folder;
    const QString program = folder.path() + QStringLiteral("/tesourim");
    // TESOURIM_EXE is the built program; copying it means the INI written beside it in this folder
    // is the one it reads.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESOURIM_EXE), program));
    QFile ini(folder.path() + QStringLiteral("/tesourim.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[logo]\nserver=" + name.toLocal8Bit() + "\n");
    ini.close();
    const QString tmp = folder.path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkdir(tmp));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR and XDG_CONFIG_HOME keep the program's runtime and config files inside the folder,
    // and offscreen needs no display. With XDG_RUNTIME_DIR removed, the test expects the marker
    // under TMPDIR, as built below.
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Up once it holds its single-instance marker and has had time to open the database.
    const QString marker =
        QStringLiteral("%1/tesourim-runtime-%2/TfrmPrincipalTesourim-%2").arg(tmp).arg(::getuid());
    // Up to 300 polls of 100 ms, i.e. 30 s, for the marker to appear.
    for (int i = 0; i < 300 && !QFile::exists(marker); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(marker)) << p.readAll().toStdString();
    QThread::msleep(2000);

    // The freeze comes first and the clock starts just before the signal, so `took` measures only
    // the shutdown against a server that cannot answer.
    server.freeze();
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(p.processId()), SIGTERM);
    const bool ended = p.waitForFinished(20000);
    const qint64 took = clock.elapsed();
    // Thawed before any assertion, so a failing check cannot leave the server frozen for later
    // tests.
    server.thaw();
    // A copy still running after 20 s is killed so no process outlives the test.
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended);
    EXPECT_LT(took, 5000);
    // A normal exit status means the program handled SIGTERM and returned, rather than being ended
    // by the signal.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAll().toStdString();
}

namespace {
// Another user's attachment that changes the one row of table SLOW_ROW and keeps it locked
// until `heldMs` have passed, then lets it go (rolls back).
class RowHolder {
public:
    // The constructor blocks until the thread has attempted the UPDATE. A test therefore starts
    // its own call only once the lock is held, or once the failed attempt has been reported by
    // EXPECT.
    RowHolder(const QString& databaseName, int heldMs)
        : thread_([this, databaseName, heldMs] { hold(databaseName, heldMs); })
    {
        locked_.get_future().wait();
    }
    // Joining waits for the full holding time and the rollback, so the attachment is closed before
    // the test's fixtures go away.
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
            const bool held =
                db.open() && db.transaction() &&
                QSqlQuery(db).exec(QStringLiteral("UPDATE SLOW_ROW SET N = 1 WHERE ID = 1"));
            EXPECT_TRUE(held) << db.lastError().text().toStdString();
            // The promise is set even when `held` is false, so the constructor never waits
            // forever.
            locked_.set_value();
            QThread::msleep(heldMs);
            // Rolling back means the holder's N = 1 never persists; only the test's own update can
            // change N.
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("row-holder"));
    }

    // Declared before thread_ so the promise exists before the thread that sets it is started.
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
        // Each test gets a one-row table, ID 1 with N 0, created on the fixture's own "slow-calls"
        // connection.
        db.open(name);
        exec(QStringLiteral("CREATE TABLE SLOW_ROW (ID INTEGER, N INTEGER)"));
        exec(QStringLiteral("INSERT INTO SLOW_ROW VALUES (1, 0)"));
    }

    bool exec(const QString& sql) { return runStatement(db, sql, &lastError); }

    Database db{QStringLiteral("slow-calls")};
    QString lastError;
};

// The update waits on the lock until the holder rolls back at about 9000 ms. Elapsed time above
// 8000 proves the call was waited out rather than cut off, and N reads back as 2.
TEST_F(SlowServerCalls, AWorkingServerIsWaitedForHoweverLongTheCallTakes)
{
    // The row is held for longer than a frozen server is given; the server keeps answering.
    RowHolder holder(name, 9000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(exec(QStringLiteral("UPDATE SLOW_ROW SET N = 2 WHERE ID = 1")))
        << lastError.toStdString();
    EXPECT_GT(clock.elapsed(), 8000);
    EXPECT_FALSE(db.isLost());
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT N FROM SLOW_ROW")).toInt(), 2);
}

TEST_F(SlowServerCalls, AServerThatFreezesDuringASlowCallIsReportedWithinTenSeconds)
{
    RowHolder holder(name, 8000);
    // The freeze lands at 4500 ms, while the update is still blocked by the holder, which lets go
    // only at 8000 ms.
    std::thread freezer([&] {
        QThread::msleep(4500);  // the server has answered once meanwhile
        server.freeze();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(exec(QStringLiteral("UPDATE SLOW_ROW SET N = 2 WHERE ID = 1")));
    freezer.join();
    // The 14500 ms bound is the freeze time plus ten seconds to notice the server has stopped
    // answering.
    EXPECT_LT(clock.elapsed(), 4500 + 10000);
    EXPECT_TRUE(db.isLost());
    EXPECT_TRUE(lastError.startsWith(
        QString::fromUtf8("O servidor do banco de dados não responde: a conexão foi encerrada.\r")))
        << lastError.toStdString();
    // Thawing here, before `holder` is destroyed at the end of the scope, lets the holder's
    // rollback reach the server so its thread can be joined.
    server.thaw();
}

// The user's changes in hand when the connection is lost wait for the reconnection.
class LostEdits : public ServerFaults {
protected:
    void SetUp() override
    {
        ServerFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TestDesktop::installed().setExecutablePath(program.path() + QStringLiteral("/tesourim"));
        core = std::make_unique<Core>();
        // Reconnecting reruns the startup sequence on the month the ledger shows. Any outcome
        // other than NoDatabase counts as connected.
        reconnection = std::make_unique<Reconnection>(core->data, [this] {
            return core->startup.run(name, core->ledger.month()) !=
                   StartupSequence::Outcome::NoDatabase;
        });
        ASSERT_EQ(core->startup.run(name), StartupSequence::Outcome::Ready);
        // The row is inserted over a separate connection, and ibFornecedor is reopened so it sees
        // it. `key` keeps the row's generated CODIGO.
        ASSERT_TRUE(statement(QStringLiteral(
            "INSERT INTO FORNECEDOR (CODIGO, NOME) VALUES (GEN_ID(GEN_FORNECEDOR_ID, 1), "
            "'Antigo')")));
        fornecedor().reopen();
        ASSERT_TRUE(fornecedor().locate(QStringLiteral("NOME"), QStringLiteral("Antigo")));
        key = fornecedor()[QStringLiteral("CODIGO")].value();
    }
    void TearDown() override
    {
        // Reconnection was built over core->data, so it is destroyed before core.
        reconnection.reset();
        core.reset();
        TestDesktop::installed().setExecutablePath(QString());
    }

    // On a connection of the test's own.
    bool statement(const QString& sql)
    {
        // A new "lost-edits" connection is opened for each call and closed when the Database goes
        // out of scope, so these checks see only committed data.
        Database db(QStringLiteral("lost-edits"));
        db.open(name);
        return runStatement(db, sql);
    }
    QVariant value(const QString& sql)
    {
        Database db(QStringLiteral("lost-edits"));
        db.open(name);
        return db.selectValue(sql);
    }
    RecordSet& fornecedor() { return core->data.ibFornecedor; }
    RecordSet& banco() { return core->data.ibBanco; }

    QTemporaryDir program;
    std::unique_ptr<Core> core;
    std::unique_ptr<Reconnection> reconnection;
    QVariant key;
};

TEST_F(LostEdits, AChangeAndANewRowArePostedAfterReconnectingFromTheMessage)
{
    ASSERT_TRUE(fornecedor().edit());
    fornecedor()[QStringLiteral("NOME")].setValue(QStringLiteral("Novo nome"));
    fornecedor()[QStringLiteral("TELEFONE")].setValue(QStringLiteral("5555"));
    banco().append();
    banco()[QStringLiteral("BANCO")].setValue(QStringLiteral("Banco Novo"));

    // The server stops while both record sets hold unposted changes. The user's yes to the
    // question restarts the server through whileAsking, so the reconnection it triggers succeeds.
    server.stop();
    prompter.answers = {true};
    prompter.whileAsking = [&] { ASSERT_TRUE(server.start()); };
    // The post itself still fails; the point is that the edits survive in the record sets.
    EXPECT_FALSE(guarded([&] { fornecedor().post(); }));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages.front().startsWith(kLost))
        << prompter.messages.front().toStdString();
    EXPECT_TRUE(prompter.messages.front().endsWith(kReconnectNow));

    // Connected again, with both changes in hand as they were typed.
    EXPECT_FALSE(core->data.IBDatabase.isLost());
    EXPECT_EQ(fornecedor().state(), RecordSet::State::Edit);
    EXPECT_EQ(fornecedor()[QStringLiteral("CODIGO")].value(), key);
    EXPECT_EQ(fornecedor()[QStringLiteral("NOME")].value().toString(), QStringLiteral("Novo nome"));
    EXPECT_EQ(banco().state(), RecordSet::State::Insert);
    EXPECT_EQ(banco()[QStringLiteral("BANCO")].value().toString(), QStringLiteral("Banco Novo"));

    EXPECT_TRUE(guarded([&] {
        fornecedor().post();
        banco().post();
        // Both posts share IBTransaction1, and only this commit makes them visible to the test's
        // separate connection below.
        core->data.IBTransaction1.commitRetaining();
    }));
    EXPECT_EQ(value(QStringLiteral("SELECT NOME || '/' || TELEFONE FROM FORNECEDOR WHERE CODIGO = "
                                   "%1")
                        .arg(key.toInt()))
                  .toString(),
              QStringLiteral("Novo nome/5555"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) FROM BANCO WHERE BANCO = 'Banco Novo'")).toInt(), 1);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join("|").toStdString();
}

TEST_F(LostEdits, AChangeWhoseRowWasDeletedMeanwhileIsDroppedWithANotice)
{
    ASSERT_TRUE(fornecedor().edit());
    fornecedor()[QStringLiteral("NOME")].setValue(QStringLiteral("Novo nome"));

    // Declined at the message; meanwhile another user deletes the row.
    server.stop();
    // With no scripted answer the question is declined, so the edit stays pending while the
    // connection is lost.
    EXPECT_FALSE(guarded([&] { fornecedor().post(); }));
    EXPECT_EQ(prompter.messages.size(), 1);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(
        statement(QStringLiteral("DELETE FROM FORNECEDOR WHERE CODIGO = %1").arg(key.toInt())));

    // An empty action is enough: guarded first reconnects, then finds the edited row gone.
    EXPECT_TRUE(guarded([] {}));  // the next action connects again
    EXPECT_EQ(prompter.notices,
              QStringList{QString::fromUtf8(
                  "Atenção, o registro que estava sendo alterado não existe mais no banco de "
                  "dados: a alteração não pôde ser recuperada.")});
    // The edit is dropped and the record set returns to Browse, without the deleted row.
    EXPECT_EQ(fornecedor().state(), RecordSet::State::Browse);
    EXPECT_FALSE(fornecedor().locate(QStringLiteral("CODIGO"), key));
}

TEST_F(ServerFaults, AKnockOnTheServersPortTellsAWorkingServerFromAFrozenOne)
{
    // "127.0.0.1/port:path", and the same server in the other form of address.
    const int colon = name.indexOf(QLatin1Char(':'));
    const QString port =
        name.mid(name.indexOf(QLatin1Char('/')) + 1, colon - name.indexOf(QLatin1Char('/')) - 1);
    const QStringList forms{
        name, QStringLiteral("inet://127.0.0.1:%1/%2").arg(port, name.mid(colon + 1))};
    // The cancel callback: `never` lets a knock run its full time, while the one returning true
    // below stops it at once.
    const auto never = [] { return false; };
    for (const QString& form : forms)
        EXPECT_TRUE(ServerWatch::knock(form, 3000, never)) << form.toStdString();

    server.freeze();
    QElapsedTimer clock;
    clock.start();
    for (const QString& form : forms)
        EXPECT_FALSE(ServerWatch::knock(form, 1000, never)) << form.toStdString();
    // Two knocks of 1000 ms each on a frozen server must both fail, within 4000 ms in total.
    EXPECT_LT(clock.elapsed(), 4000);
    clock.restart();
    EXPECT_FALSE(ServerWatch::knock(name, 60000, [] { return true; }));  // given up at once
    EXPECT_LT(clock.elapsed(), 1000);
    server.thaw();

    server.stop();  // nothing listens on the port
    // With nothing listening, the knock fails even though the port was open before.
    EXPECT_FALSE(ServerWatch::knock(name, 3000, never));
}
