/*
 * Tests Accounts against the database and record sets of LedgerFixture. It checks the statement
 * record set following the ledger's month condition and the selected account, and the code a new
 * account gets. It checks that transfers and fees are written as settled entries, and that refused
 * or failing operations leave no row and no record set in edit state. Accounts deleted since the
 * lists were read are rejected at write time. Deletes that would orphan entries are refused with
 * counts, while the others go through and are undone through the journal. Each test calls open()
 * before touching Accounts.
 */
#include "LedgerFixture.h"

#include "accounts/Accounts.h"
#include "base/Abort.h"
#include "base/DatabaseError.h"

#include <gtest/gtest.h>

class AccountsTest : public LedgerFixture {
protected:
    // Starts the ledger on the given month, builds Accounts over the fixture's data module and
    // ledger, then opens the record sets the tests read: config, accounts, the accounts lookup
    // list and the statement.
    void open(int month = 3, int year = 2009)
    {
        start(month, year);
        accounts = std::make_unique<Accounts>(*dm, *ledger);
        dm->ibconfig.open();
        dm->ibBanco.open();
        dm->ibBancoLCK.open();
        dm->ibBancoLancamento.open();
    }
    // Adds VALOR_PAGO and VALOR_RECEBIDO of each statement row. The tests fill only one of the two
    // and a null reads as 0, so each row yields its amount, which the tests use as that entry's
    // identity.
    QSet<int> statementCodes()
    {
        QSet<int> codes;
        RecordSet& st = dm->ibBancoLancamento;
        for (int i = 0; i < st.recordCount(); ++i)
            codes.insert(st.valueAt(i, st["VALOR_PAGO"]).toInt() +
                         st.valueAt(i, st["VALOR_RECEBIDO"]).toInt());
        return codes;
    }
    // Reads one column of TITULOS under a raw where clause. Each caller's clause selects a single
    // row.
    QVariant row(const QString& where, const char* column)
    {
        return db.scalar(QStringLiteral("select %1 from TITULOS where %2")
                             .arg(QString::fromLatin1(column), where));
    }
    std::unique_ptr<Accounts> accounts;
};

// Entries 11 and 22 are March on account 1, 33 is April on account 1, and 44 is March on account
// 2. So March on account 1 shows {11, 22}.
TEST_F(AccountsTest, StatementFollowsTheLedgerConditionOfTheMomentTheAccountChanged)
{
    // Amounts double as identities here.
    db.exec(
        {"insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) "
         "values (1, 1, 'P', '2009-03-05', 11, 1)",
         "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, "
         "VALOR_INTEGRALIZADO, EFETIVADO, BANCO) values (2, 1, 'R', '2009-03-06', 22, 22, 'S', 1)",
         "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) "
         "values (3, 1, 'P', '2009-04-05', 33, 1)",
         "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) "
         "values (4, 1, 'P', '2009-03-07', 44, 2)"});
    open(3, 2009);
    EXPECT_EQ(dm->ibBancoLancamento.sql(),
              QStringList({"select * from TITULOS ", ledger->condition() + " and ",
                           "  BANCO =:\"CD_BANCO\" "}));
    EXPECT_EQ(statementCodes(), QSet<int>({11, 22}));

    // A month step leaves the statement on March until another account is selected.
    ledger->stepMonth(1);
    // Reopening after the month step still applies the March condition, because the condition is
    // taken when the account changes.
    dm->ibBancoLancamento.close();
    dm->ibBancoLancamento.open();
    EXPECT_EQ(statementCodes(), QSet<int>({11, 22}));
    // Moving to account 2 applies the now-April condition, so its March entry 44 does not show.
    // Coming back to account 1 shows only April's 33.
    dm->ibBanco.next();
    EXPECT_EQ(statementCodes(), QSet<int>());
    dm->ibBanco.first();
    EXPECT_EQ(statementCodes(), QSet<int>({33}));

    // "Mostrar Tudo": every entry of the account.
    ledger->filter().showAll = true;
    ledger->reload();
    dm->ibBanco.next();
    dm->ibBanco.first();
    EXPECT_EQ(dm->ibBancoLancamento.sql().at(1), " where ");
    EXPECT_EQ(statementCodes(), QSet<int>({11, 22, 33}));
}

TEST_F(AccountsTest, NewAccountGetsCodeFiveAndIsOfferedAtOnce)
{
    open();
    RecordSet& banco = dm->ibBanco;
    // Before the post the new account already has code 5, and its statement is empty.
    banco.append();
    EXPECT_EQ(banco["CD_BANCO"].asInteger(), 5);
    EXPECT_TRUE(dm->ibBancoLancamento.isEmpty());
    banco["BANCO"].setValue(QStringLiteral("Banco do Povo"));
    ASSERT_TRUE(banco.post());
    EXPECT_EQ(db.scalar("select BANCO from BANCO where CD_BANCO=5").toString(), "Banco do Povo");
    // The posted account appears in the lookup list without reopening it, and a transfer to code 5
    // is accepted right away.
    EXPECT_EQ(dm->ibBancoLCK.lookup("CD_BANCO", 5, "BANCO").toString(), "Banco do Povo");
    // ... and a transfer into it is accepted at once.
    EXPECT_TRUE(accounts->transfer(1, 5, QDate(2009, 3, 10), 50));
}

TEST_F(AccountsTest, TransferWritesTwoSettledEntries)
{
    open();
    // A transfer writes two rows. The payment (P) is on the source account and names the
    // destination. The receipt (R) is on the destination and names the source. Both are booked on
    // counterparty 9999, settled, with the full amount integrated.
    ASSERT_TRUE(accounts->transfer(1, 2, QDate(2009, 3, 10), 100));
    const QString out = "TIPO='P'";
    const QString in = "TIPO='R'";
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 2);
    EXPECT_DOUBLE_EQ(row(out, "VALOR_PAGO").toDouble(), 100);
    EXPECT_TRUE(row(out, "VALOR_RECEBIDO").isNull());
    EXPECT_EQ(row(out, "HISTORICO").toString(), "- TRANSF Dest:BANCO - Coloque seu Banco Aqui");
    EXPECT_EQ(row(out, "BANCO").toInt(), 1);
    EXPECT_DOUBLE_EQ(row(in, "VALOR_RECEBIDO").toDouble(), 100);
    EXPECT_TRUE(row(in, "VALOR_PAGO").isNull());
    EXPECT_EQ(row(in, "HISTORICO").toString(), "+ TRANSF Origem:CAIXA - DINHEIRO");
    EXPECT_EQ(row(in, "BANCO").toInt(), 2);
    for (const QString& w : {out, in}) {
        EXPECT_EQ(row(w, "DATA").toDate(), QDate(2009, 3, 10));
        EXPECT_EQ(row(w, "FORNECEDOR").toInt(), 9999);
        EXPECT_EQ(row(w, "EFETIVADO").toString(), "S");
        EXPECT_DOUBLE_EQ(row(w, "VALOR_INTEGRALIZADO").toDouble(), 100);
    }
    // The balance already counts them; the cash box statement shows the payment.
    EXPECT_EQ(ledger->balance().last(), " =       R$ 0,00 -> Efetivado:       R$ 0,00");
    EXPECT_EQ(dm->ibBancoLancamento.recordCount(), 1);
}

TEST_F(AccountsTest, RefusedTransfersWriteNothing)
{
    open();
    // A transfer onto the same account is refused with a notice. Source 0 with no destination and
    // a destination code that does not exist are refused as well.
    EXPECT_FALSE(accounts->transfer(2, 2, QDate(2009, 3, 10), 100));
    EXPECT_EQ(prompter.notices.last(),
              "Atenção o banco de origem deve ser diferente do de destino!");
    EXPECT_FALSE(accounts->transfer(0, QVariant(), QDate(2009, 3, 10), 100));
    EXPECT_FALSE(accounts->transfer(1, 77, QDate(2009, 3, 10), 100));
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);

    // The receipt entry fails in the database: the payment is taken back too.
    dm->IbLancamentos.beforePost = [inner = dm->IbLancamentos.beforePost](RecordSet& rs) {
        inner(rs);
        if (rs["TIPO"].asString() == "R")
            throw DatabaseError("falha simulada");
    };
    // The error reaches the caller, yet no row stays in TITULOS and the entries record set is
    // neither holding a row nor left editing.
    EXPECT_THROW(accounts->transfer(1, 2, QDate(2009, 3, 10), 100), DatabaseError);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
    EXPECT_EQ(dm->IbLancamentos.recordCount(), 0);
    EXPECT_FALSE(dm->IbLancamentos.editing());
}

// The lists the dialogs offer were read earlier; what counts is the database at the moment of
// writing, whether the account went by this program's own page or by another copy.
TEST_F(AccountsTest, AccountsDeletedSinceTheListsWereReadTakeNoMoney)
{
    open();
    // Positions the lookup list on account 2 before it is deleted directly in the database, so the
    // list still offers it.
    ASSERT_TRUE(dm->ibBancoLCK.locate("CD_BANCO", 2));
    db.exec({"delete from BANCO where CD_BANCO = 2",
             "insert into BANCO (CD_BANCO, BANCO) values (7, 'Poupança')"});
    // The check is made against the database: the deleted account is refused as source and as
    // destination. The refusal refreshes the lookup list, which then drops code 2.
    EXPECT_FALSE(accounts->transfer(1, 2, QDate(2009, 3, 10), 100));
    EXPECT_FALSE(accounts->transfer(2, 1, QDate(2009, 3, 10), 100));
    EXPECT_EQ(prompter.notices.last(),
              "Escolha o banco de origem e o banco de destino do dinheiro entre os bancos "
              "cadastrados.");
    EXPECT_FALSE(dm->ibBancoLCK.locate("CD_BANCO", 2));

    ASSERT_TRUE(dm->ibBanco.locate("CD_BANCO", 1));
    db.exec({"delete from BANCO where CD_BANCO = 1"});
    // The current account of the accounts record set is deleted behind it, so the fee is refused
    // and nothing is written.
    EXPECT_FALSE(accounts->bookFee(0, QDate(2009, 3, 5), 12.5));
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);

    // Deleted on the accounts page: gone from the list at once.
    ASSERT_TRUE(dm->ibBanco.locate("CD_BANCO", 7));
    ASSERT_TRUE(dm->ibBancoLCK.locate("CD_BANCO", 7));
    // A delete made through the accounts record set removes the account from the lookup list at
    // once.
    ASSERT_TRUE(dm->ibBanco.remove());
    EXPECT_FALSE(dm->ibBancoLCK.locate("CD_BANCO", 7));
}

TEST_F(AccountsTest, FeesOnTheCurrentAccount)
{
    open();
    ASSERT_TRUE(dm->ibBanco.locate("CD_BANCO", 2));
    // Fee kind 0 books a payment "TARIFAS PAGAS" on the current account (2 here) to counterparty
    // 9999, settled. Kind 1 books a receipt "TARIFAS RECEBIDAS".
    ASSERT_TRUE(accounts->bookFee(0, QDate(2009, 3, 5), 12.5));
    EXPECT_EQ(row("HISTORICO='TARIFAS PAGAS'", "TIPO").toString(), "P");
    EXPECT_DOUBLE_EQ(row("HISTORICO='TARIFAS PAGAS'", "VALOR_PAGO").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(row("HISTORICO='TARIFAS PAGAS'", "VALOR_INTEGRALIZADO").toDouble(), 12.5);
    EXPECT_EQ(row("HISTORICO='TARIFAS PAGAS'", "EFETIVADO").toString(), "S");
    EXPECT_EQ(row("HISTORICO='TARIFAS PAGAS'", "FORNECEDOR").toInt(), 9999);
    EXPECT_EQ(row("HISTORICO='TARIFAS PAGAS'", "BANCO").toInt(), 2);
    EXPECT_EQ(dm->ibBancoLancamento.recordCount(), 1);

    ASSERT_TRUE(accounts->bookFee(1, QDate(2009, 3, 6), 3.2));
    EXPECT_DOUBLE_EQ(row("HISTORICO='TARIFAS RECEBIDAS'", "VALOR_RECEBIDO").toDouble(), 3.2);
    EXPECT_EQ(row("HISTORICO='TARIFAS RECEBIDAS'", "TIPO").toString(), "R");

    // A zero fee is accepted and written as a row with VALOR_PAGO 0.
    ASSERT_TRUE(accounts->bookFee(0, QDate::currentDate(), 0));
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where VALOR_PAGO = 0").toInt(), 1);

    // The program refuses to delete accounts in use: gone behind its back.
    db.exec({"delete from BANCO"});
    // With every account deleted and the record set reopened empty, a fee has no account and is
    // refused. The count stays at the three rows written above.
    dm->ibBanco.reopen();
    ASSERT_TRUE(dm->ibBanco.isEmpty());
    EXPECT_FALSE(accounts->bookFee(0, QDate::currentDate(), 5));
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 3);
}

TEST_F(AccountsTest, CounterpartiesAreCommittedAfterAPost)
{
    open();
    RecordSet& f = dm->ibFornecedor;
    f.append();
    f["NOME"].setValue(QStringLiteral("Padaria Pão Quente"));
    ASSERT_TRUE(f.post());
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where NOME='Padaria Pão Quente'").toInt(),
              1);
    // Counterparty 9999 is still found after the new counterparty's post.
    EXPECT_TRUE(f.locate("CODIGO", 9999));
}

TEST_F(AccountsTest, AFeeTheDatabaseRefusesLeavesNothingPending)
{
    open();
    // Makes every entry post fail, so the single fee row cannot be written.
    dm->IbLancamentos.beforePost = [inner = dm->IbLancamentos.beforePost](RecordSet& rs) {
        inner(rs);
        throw DatabaseError("falha simulada");
    };
    EXPECT_THROW(accounts->bookFee(0, QDate(2009, 3, 5), 7), DatabaseError);
    // After the throw the entries record set is out of edit state and holds no row.
    EXPECT_FALSE(dm->IbLancamentos.editing());
    EXPECT_EQ(dm->IbLancamentos.recordCount(), 0);
}

TEST_F(AccountsTest, ANewAccountShowsAnEmptyStatementAndCancelGoesBack)
{
    db.exec(
        {"insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) "
         "values (1, 1, 'P', '2009-03-05', 11, 1)"});
    open(3, 2009);
    ASSERT_EQ(dm->ibBancoLancamento.recordCount(), 1);
    // While a new account is being inserted its statement is empty. Cancel returns to account 1
    // with its one entry.
    dm->ibBanco.insert();
    EXPECT_TRUE(dm->ibBancoLancamento.isEmpty());
    dm->ibBanco.cancel();
    EXPECT_EQ(dm->ibBanco["CD_BANCO"].asInteger(), 1);
    EXPECT_EQ(dm->ibBancoLancamento.recordCount(), 1);
}

// Deleting a counterparty, an account or an entry type that entries or standard entries still
// name is refused with the counts, and so is deleting the two the program books on; deleting
// what nothing names goes through and can be undone.
TEST_F(AccountsTest, DeletesThatWouldOrphanEntriesAreRefusedTheOthersCanBeUndone)
{
    // Counterparty 1 gets two entries and one standard entry, account 2 two entries, account 3 one
    // standard entry, and type X one entry. Counterparty 2 and the new account 7 are named by
    // nothing, and their extra columns make the restore check below meaningful.
    db.exec(
        {"insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) values (1, "
         "1, 'P', '2009-03-05', 11, 2)",
         "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) values (2, "
         "1, 'X', '2009-03-06', 12, 2)",
         "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) "
         "values (1, 1, 'P', '2009-01-05', 10, 3)",
         "update FORNECEDOR set TELEFONE = '(11) 5555-0000', TAXA_JUROS = 1.75 where "
         "CODIGO = 2",
         "insert into BANCO (CD_BANCO, BANCO, AGENCIA, NUMEROCONTA, SALDOINICIAL) values (7, "
         "'Poupança', '0123', '1234567', 10.25)"});
    open();
    struct Case {
        RecordSet& rs;
        const char* key;
        int code;
        const char* message;
    } refused[] = {
        {dm->ibFornecedor, "CODIGO", 1,
         "Não é possível apagar o fornecedor/cliente \"Imobiliária Sol\": 2 lançamentos e 1 "
         "lançamento padrão ainda o usam.\rNada foi apagado."},
        {dm->ibFornecedor, "CODIGO", 9999,
         "O fornecedor/cliente 9999 \"MOV BANCOS\" não pode ser apagado: as transferências e as "
         "tarifas bancárias são lançadas nele."},
        {dm->ibBanco, "CD_BANCO", 1,
         "A conta 1 \"CAIXA - DINHEIRO\" não pode ser apagada: todo lançamento novo começa "
         "nela."},
        {dm->ibBanco, "CD_BANCO", 2,
         "Não é possível apagar a conta \"BANCO - Coloque seu Banco Aqui\": 2 lançamentos ainda "
         "a usam.\rNada foi apagado."},
        {dm->ibBanco, "CD_BANCO", 3,
         "Não é possível apagar a conta \"CARTAO - Coloque seu Banco Aqui\": 1 lançamento "
         "padrão ainda a usa.\rNada foi apagado."},
    };
    // Each refused delete shows exactly one notice, with the counts or the reason, and leaves the
    // record set on the same row.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        prompter.notices.clear();
        ASSERT_TRUE(c.rs.locate(QString::fromLatin1(c.key), c.code));
        EXPECT_FALSE(c.rs.remove());
        EXPECT_EQ(prompter.notices, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(c.rs.locate(QString::fromLatin1(c.key), c.code));
    }
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR").toInt(), 3);
    EXPECT_EQ(db.scalar("select count(*) from BANCO").toInt(), 4);
    // Refused deletes leave nothing to undo.
    EXPECT_FALSE(dm->undoJournal.newest());
    dm->ibTipos.open();
    ASSERT_TRUE(dm->ibTipos.locate("CODIGO", "X"));
    // The entry-type guard signals refusal by throwing Abort from the before-delete handler.
    EXPECT_THROW(accounts->ibTiposBeforeDelete(dm->ibTipos), Abort);
    EXPECT_EQ(prompter.notices.last(),
              "Não é possível apagar o tipo \"Outros\": 1 lançamento ainda o usa.\rNada foi "
              "apagado.");

    // Concatenates the row's columns into one string, which is empty once the row is gone.
    // Comparing it before and after the undo checks every column.
    auto image = [this](const char* sql) { return db.scalar(QString::fromLatin1(sql)).toString(); };
    const char* const counterparty =
        "select CODIGO || NOME || TELEFONE || TAXA_JUROS from FORNECEDOR where CODIGO = 2";
    const char* const account =
        "select CD_BANCO || BANCO || AGENCIA || NUMEROCONTA || "
        "SALDOINICIAL from BANCO where CD_BANCO = 7";
    const QString counterpartyBefore = image(counterparty), accountBefore = image(account);
    ASSERT_TRUE(dm->ibFornecedor.locate("CODIGO", 2));
    EXPECT_TRUE(dm->ibFornecedor.remove());
    ASSERT_TRUE(dm->ibBanco.locate("CD_BANCO", 7));
    EXPECT_TRUE(dm->ibBanco.remove());
    EXPECT_TRUE(image(counterparty).isEmpty());
    EXPECT_TRUE(image(account).isEmpty());
    // The journal holds the deletes newest first: the account deleted last is undone first, then
    // the counterparty, each with its exact column values.
    EXPECT_EQ(dm->undoJournal.newest()->caption(), QStringLiteral("Apagar conta Poupança"));
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(image(account), accountBefore);
    EXPECT_EQ(dm->undoJournal.newest()->caption(), "Apagar fornecedor/cliente Empresa XPTO");
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(image(counterparty), counterpartyBefore);
}
