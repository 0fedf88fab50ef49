/*
 * Tests recovery from a lost connection to the database server, which ServerFaults can stop and
 * start. The loss asks once whether to reconnect; when declined, the database stays marked lost
 * and each later guarded action tries to connect, posting the connection notice if it cannot. A
 * reconnection keeps the month shown and the edits in hand: LostEdits checks that an edited row
 * and a new row survive to be posted, and that an edit whose row was deleted meanwhile is dropped
 * with a notice.
 */
#include "ServerFaultsFixture.h"
#include "TestDesktop.h"

#include "base/Guarded.h"
#include "base/IniFile.h"
#include "shell/Core.h"
#include "shell/Reconnection.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "storage/DataModule.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The notice for a failed connection attempt, compared word for word, with a lone CR as its line
// break.
const QString kConnectionMessage = QStringLiteral(
    "Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 ou superior ou o "
    "servidor esta desligado");
// In Portuguese alone: none of the client library's English reaches the user.
const QString kLostQuestion =
    QStringLiteral("A conexão com o servidor do banco de dados foi perdida.\r\rReconectar agora?");
}  // namespace

TEST_F(ServerFaults, AfterALostConnectionTheNextActionConnectsAgain)
{
    QTemporaryDir program;
    TestDesktop::installed().setExecutablePath(program.path() + QStringLiteral("/tesourim"));
    GravarIni(QStringLiteral("logo"), QStringLiteral("server"), name);
    Core core;
    TfrmPrincipalTesourim w(core);
    ASSERT_TRUE(w.FormCreate());
    ASSERT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    // Stepping back a month makes the shown month differ from the default one, so its survival
    // across the reconnection is a real check.
    core.ledger.stepMonth(-1);
    const SelectedMonth shown = core.ledger.month();
    // guarded returns false when the reload fails, so each call stands for one user action.
    auto reload = [&] { return guarded([&] { core.data.IbLancamentos.reopen(); }); };

    // The server goes away: the action fails with a word in Portuguese, and the user declines to
    // connect again at once.
    server.stop();
    EXPECT_FALSE(reload());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages.front(), kLostQuestion);
    EXPECT_TRUE(core.data.IBDatabase.isLost());

    // Still away: the next action tries to connect, says it could not, and is skipped.
    EXPECT_FALSE(reload());
    // The failed attempt reports through a notice; no second question is asked.
    EXPECT_EQ(prompter.notices, QStringList{kConnectionMessage});

    // Back: the next action connects again, on the month that was shown, and runs.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(reload());
    EXPECT_FALSE(core.data.IBDatabase.isLost());
    EXPECT_TRUE(core.data.IbLancamentos.active());
    EXPECT_TRUE(core.ledger.month() == shown);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_EQ(prompter.messages.size(), 1);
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
        // The reconnection reruns the start-up sequence on the month in view and counts any
        // outcome other than NoDatabase as connected.
        reconnection = std::make_unique<Reconnection>(core->data, [this] {
            return core->startup.run(name, core->ledger.month()) !=
                   StartupSequence::Outcome::NoDatabase;
        });
        // The first run, with no month given, must reach Ready before the test row is made.
        ASSERT_EQ(core->startup.run(name), StartupSequence::Outcome::Ready);
        // The supplier row is inserted on a separate connection, so the program's record set is
        // reopened before locate can find it and its key can be kept.
        ASSERT_TRUE(statement(QStringLiteral(
            "INSERT INTO FORNECEDOR (CODIGO, NOME) VALUES (GEN_ID(GEN_FORNECEDOR_ID, 1), "
            "'Antigo')")));
        fornecedor().reopen();
        ASSERT_TRUE(fornecedor().locate(QStringLiteral("NOME"), QStringLiteral("Antigo")));
        key = fornecedor()[QStringLiteral("CODIGO")].value();
    }
    void TearDown() override
    {
        // Reset in this order because the reconnection was built over the core's data module.
        reconnection.reset();
        core.reset();
        TestDesktop::installed().setExecutablePath(QString());
    }

    // On a connection of the test's own.
    bool statement(const QString& sql)
    {
        // A named connection apart from the program's, opened for each call, so the test reads and
        // writes on the server without going through the program's record sets.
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

    server.stop();
    // The prompter answers yes and brings the server back while the question is shown, so the
    // reconnection that follows succeeds.
    prompter.answers = {true};
    prompter.whileAsking = [&] { ASSERT_TRUE(server.start()); };
    // The post itself still fails; only the reconnection after it puts the edits back in hand.
    EXPECT_FALSE(guarded([&] { fornecedor().post(); }));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages.front(), kLostQuestion);

    // Connected again, with both changes in hand as they were typed.
    EXPECT_FALSE(core->data.IBDatabase.isLost());
    EXPECT_EQ(fornecedor().state(), RecordSet::State::Edit);
    EXPECT_EQ(fornecedor()[QStringLiteral("CODIGO")].value(), key);
    EXPECT_EQ(fornecedor()[QStringLiteral("NOME")].value().toString(), QStringLiteral("Novo nome"));
    EXPECT_EQ(banco().state(), RecordSet::State::Insert);
    EXPECT_EQ(banco()[QStringLiteral("BANCO")].value().toString(), QStringLiteral("Banco Novo"));

    // Both rows are posted and committed through the program's transaction, then read back on the
    // test's own connection.
    EXPECT_TRUE(guarded([&] {
        fornecedor().post();
        banco().post();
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
    EXPECT_FALSE(guarded([&] { fornecedor().post(); }));
    EXPECT_EQ(prompter.messages.size(), 1);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(
        statement(QStringLiteral("DELETE FROM FORNECEDOR WHERE CODIGO = %1").arg(key.toInt())));

    // An empty guarded action is enough to run the pending reconnection, which finds the row gone,
    // posts the notice and leaves the record set in Browse.
    EXPECT_TRUE(guarded([] {}));  // the next action connects again
    EXPECT_EQ(prompter.notices,
              QStringList{QString::fromUtf8(
                  "Atenção, o registro que estava sendo alterado não existe mais no banco de "
                  "dados: a alteração não pôde ser recuperada.")});
    EXPECT_EQ(fornecedor().state(), RecordSet::State::Browse);
    // The record set now agrees with the server: no row carries the deleted key.
    EXPECT_FALSE(fornecedor().locate(QStringLiteral("CODIGO"), key));
}
