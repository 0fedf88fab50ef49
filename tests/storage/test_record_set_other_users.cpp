#include "TwoUsersFixture.h"

#include "base/DatabaseError.h"
#include "storage/Columns.h"

#include <gtest/gtest.h>

#include <functional>

// What a record set does when another user changed or deleted the row it is posting, on a real
// server with two connections.
class RecordSetOtherUsers : public TwoUsersTest {
protected:
    void SetUp() override
    {
        TwoUsersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(
            {"insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO) "
             "values (1, 1, 'P', '2024-01-10', 100, 'Internet')",
             "delete from USUARIO",
             "insert into USUARIO (CODIGO, NOME, SENHA, ATIVAR_CONTROLE_USUARIO) values (1, "
             "'Ana', 'x', 0)"});
        for (DataModule* dm : {&a, &b})
            for (RecordSet* rs : {&dm->ibFornecedor, &dm->ibLancFixo, &dm->IbLancamentos,
                                  &dm->ibconfig, &dm->ibBanco})
                rs->open();
    }
    // B edits `field` of the row keyed `key` and posts.
    bool postB(RecordSet& rs, const QString& keyField, int key, const QString& field,
               const QVariant& value)
    {
        EXPECT_TRUE(rs.locate(keyField, key));
        EXPECT_TRUE(rs.edit());
        rs[field].setValue(value);
        return rs.post();
    }
};

// A third user changes one column; B, on a transaction begun after that change (as after any
// post of its own), changes another one of the same row.
TEST_F(RecordSetOtherUsers, APostOverAChangedRowAsksAndShowsTheStoredValues)
{
    struct Case {
        RecordSet DataModule::*rs;
        const char* change;  // the other user's statement
        QString keyField, field, changedField;
        QVariant typed, stored;
        const char* sentence;
    };
    const Case cases[] = {
        {&DataModule::IbLancamentos,
         "update TITULOS set HISTORICO = 'Aluguel março' where CODIGO = 1", "CODIGO", "VALOR_PAGO",
         "HISTORICO", 2000.0, "Aluguel março",
         "Este lançamento foi alterado por outro usuário depois que você o abriu."},
        {&DataModule::ibLancFixo, "update TITULOS_FIXOS set VALOR_PAGO = 120 where CODIGO = 1",
         "CODIGO", "HISTORICO", "VALOR_PAGO", "Internet fibra", 120.0,
         "Este lançamento padrão foi alterado por outro usuário depois que você o abriu."},
        {&DataModule::ibFornecedor, "update FORNECEDOR set TELEFONE = '5555' where CODIGO = 2",
         "CODIGO", "NOME", "TELEFONE", "Bruno Lima Jr", "5555",
         "Este fornecedor/cliente foi alterado por outro usuário depois que você o abriu."},
        {&DataModule::ibBanco, "update BANCO set LIMITE = 500 where CD_BANCO = 2", "CD_BANCO",
         "BANCO", "LIMITE", "Banco Azul", 500.0,
         "Esta conta foi alterada por outro usuário depois que você a abriu."},
        {&DataModule::ibconfig, "update USUARIO set EMAIL = 'ana@x.br' where CODIGO = 1", "CODIGO",
         "NOME", "EMAIL", "Ana Souza", "ana@x.br",
         "Este perfil de usuário foi alterado por outro usuário depois que você o abriu."},
    };
    for (const Case& c : cases) {
        RecordSet& rs = b.*c.rs;
        SCOPED_TRACE(rs.name().toStdString());
        exec({QString::fromUtf8(c.change)});
        b.IBTransaction1.commitRetaining();
        prompter.messages.clear();
        prompter.notices.clear();
        prompter.answers = {false};  // see the stored values
        const int key = c.keyField == "CD_BANCO" ? 2 : (rs.name() == "ibFornecedor" ? 2 : 1);

        EXPECT_FALSE(postB(rs, c.keyField, key, c.field, c.typed));

        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_TRUE(prompter.messages.front().startsWith(QString::fromUtf8(c.sentence)))
            << prompter.messages.front().toStdString();
        EXPECT_FALSE(rs.editing());
        EXPECT_EQ(rs[c.changedField].value(), c.stored);  // the stored row is shown
        EXPECT_EQ(rs.setAside().value(c.field), c.typed);
        EXPECT_EQ(prompter.notices.size(), 1);
        // Nothing of B's was written.
        const QString table = rs.modifySql().section(' ', 1, 1);
        EXPECT_NE(scalar(QStringLiteral("select %1 from %2 where %3 = %4")
                             .arg(c.field, table, c.keyField)
                             .arg(key)),
                  c.typed);
    }
}

// B's transaction began before the other user's commit: the engine reports an update conflict.
// The user reads the program's sentence, not the engine's; writing over works, and so does the
// next post.
TEST_F(RecordSetOtherUsers, AnEngineConflictAsksInPortugueseAndTheNextPostWorks)
{
    RecordSet& rs = b.IbLancamentos;
    b.IBTransaction1.ensureStarted();  // as after B's last post, which commits retaining
    ASSERT_TRUE(a.IbLancamentos.locate(Titulos::CODIGO, 1));
    ASSERT_TRUE(a.IbLancamentos.edit());
    a.IbLancamentos[Titulos::HISTORICO].setValue(QStringLiteral("Aluguel março"));
    ASSERT_TRUE(a.IbLancamentos.post());
    a.IBTransaction1.commitRetaining();

    prompter.answers = {true};  // write over
    ASSERT_TRUE(postB(rs, Titulos::CODIGO, 1, Titulos::VALOR_PAGO, 2000.0));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages.front().startsWith(
        "Este lançamento foi alterado por outro usuário depois que você o abriu."));
    EXPECT_TRUE(prompter.messages.front().contains("2.000,00"))
        << prompter.messages.front().toStdString();
    EXPECT_FALSE(prompter.messages.front().contains("conflict"));
    b.IBTransaction1.commitRetaining();
    EXPECT_DOUBLE_EQ(scalar("select VALOR_PAGO from TITULOS where CODIGO = 1").toDouble(), 2000);
    EXPECT_EQ(scalar("select HISTORICO from TITULOS where CODIGO = 1").toString(), "Aluguel");

    ASSERT_TRUE(postB(rs, Titulos::CODIGO, 3, Titulos::VALOR_PAGO, 95.0));
    b.IBTransaction1.commitRetaining();
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_DOUBLE_EQ(scalar("select VALOR_PAGO from TITULOS where CODIGO = 3").toDouble(), 95);
}

// A row deleted by the other user: B may add it again with what was typed, or let it go.
TEST_F(RecordSetOtherUsers, APostOverADeletedRowOffersToAddItAgain)
{
    RecordSet& rs = b.IbLancamentos;
    for (int key : {1, 3}) {
        ASSERT_TRUE(a.IbLancamentos.locate(Titulos::CODIGO, key));
        ASSERT_TRUE(a.IbLancamentos.remove());
    }
    prompter.answers = {true, false};
    EXPECT_TRUE(postB(rs, Titulos::CODIGO, 1, Titulos::VALOR_PAGO, 2000.0));
    EXPECT_FALSE(postB(rs, Titulos::CODIGO, 3, Titulos::VALOR_PAGO, 95.0));
    b.IBTransaction1.commitRetaining();

    ASSERT_EQ(prompter.messages.size(), 2);
    for (const QString& m : prompter.messages)
        EXPECT_TRUE(m.startsWith(
            "Este lançamento foi excluído por outro usuário depois que você o abriu."));
    EXPECT_DOUBLE_EQ(scalar("select VALOR_PAGO from TITULOS where CODIGO = 1").toDouble(), 2000);
    EXPECT_EQ(scalar("select count(*) from TITULOS where CODIGO = 3").toInt(), 0);
    EXPECT_FALSE(rs.locate(Titulos::CODIGO, 3));
    EXPECT_EQ(rs.recordCount(), 2);
}

// A run over many rows (off) is told by an exception and keeps its transaction.
TEST_F(RecordSetOtherUsers, WithoutAskingAConflictThrows)
{
    exec({"update TITULOS set HISTORICO = 'Outro' where CODIGO = 1"});
    b.IBTransaction1.commitRetaining();
    b.IbLancamentos.setAskOnConflict(false);
    try {
        postB(b.IbLancamentos, Titulos::CODIGO, 1, Titulos::VALOR_PAGO, 1.0);
        ADD_FAILURE() << "no exception";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.cause(), DatabaseError::Cause::Conflict);
    }
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// B deletes a row that a third user changed after B's transaction began: nothing is deleted, B
// is told in Portuguese and sees the stored values, and B's next delete works.
TEST_F(RecordSetOtherUsers, ADeleteOverAChangedRowIsRefusedInPortugueseAndTheNextOneWorks)
{
    RecordSet& rs = b.IbLancamentos;
    b.IBTransaction1.ensureStarted();
    ASSERT_TRUE(a.IbLancamentos.locate(Titulos::CODIGO, 1));
    ASSERT_TRUE(a.IbLancamentos.edit());
    a.IbLancamentos[Titulos::HISTORICO].setValue(QStringLiteral("Aluguel março"));
    ASSERT_TRUE(a.IbLancamentos.post());
    a.IBTransaction1.commitRetaining();

    ASSERT_TRUE(rs.locate(Titulos::CODIGO, 1));
    EXPECT_FALSE(rs.remove());
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices.front().startsWith(
        "Este lançamento foi alterado por outro usuário depois que você o abriu."))
        << prompter.notices.front().toStdString();
    EXPECT_FALSE(prompter.notices.front().contains("conflict"));
    EXPECT_EQ(scalar("select count(*) from TITULOS where CODIGO = 1").toInt(), 1);
    ASSERT_TRUE(rs.locate(Titulos::CODIGO, 1));
    EXPECT_EQ(rs[Titulos::HISTORICO].asString(), "Aluguel março");

    EXPECT_TRUE(rs.remove());
    EXPECT_EQ(scalar("select count(*) from TITULOS where CODIGO = 1").toInt(), 0);
    EXPECT_FALSE(rs.locate(Titulos::CODIGO, 1));
}

// A run over many rows (asking off) is told by an exception, without engine English.
TEST_F(RecordSetOtherUsers, WithoutAskingAConflictingDeleteThrows)
{
    b.IBTransaction1.ensureStarted();
    exec({"update TITULOS set HISTORICO = 'Outro' where CODIGO = 1"});
    b.IbLancamentos.setAskOnConflict(false);
    ASSERT_TRUE(b.IbLancamentos.locate(Titulos::CODIGO, 1));
    try {
        b.IbLancamentos.remove();
        ADD_FAILURE() << "no exception";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.cause(), DatabaseError::Cause::Conflict);
        EXPECT_FALSE(e.text().contains("conflict")) << e.text().toStdString();
    }
    EXPECT_TRUE(prompter.notices.isEmpty());
}
