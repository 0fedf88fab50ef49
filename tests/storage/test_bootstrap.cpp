/*
 * Checks the schema step that DataModule::runBootstrap runs on a database. Each test prepares a
 * TempDatabase, often by running statements on it, calls the step through a fresh DataModule
 * opened with an empty name, and then reads the engine's catalogue and rows back through the
 * TempDatabase. The cases cover a delivered database being upgraded, a second run that leaves
 * every count unchanged, the schema lock taken only when something is missing, seeds that are
 * never repeated, columns added back empty, a refused statement raised as DatabaseError, the
 * statement-import tables and the answers of CriarTabela and CriarCampo. A last pair runs a
 * disabled test in a child process under a file-size limit and checks that its folder is left
 * empty.
 */
#include "ScriptedPrompter.h"
#include "TempDatabase.h"
#include "TestDesktop.h"
#include "ChildTest.h"

#include "storage/Bootstrap.h"
#include "storage/DataModule.h"
#include "base/DatabaseError.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Reads the first column of the query's single row as an integer, so the query is expected to be a
// count or another scalar.
int count(const TempDatabase& db, const QString& query)
{
    return db.scalar(query).toInt();
}

// Looks the column up in the engine's catalogue instead of selecting it, so a missing column gives
// false rather than an error. The names are compared as stored, in upper case and without padding.
bool hasColumn(const TempDatabase& db, const QString& table, const QString& column)
{
    return count(db, QStringLiteral("select count(*) from RDB$RELATION_FIELDS where "
                                    "RDB$RELATION_NAME='%1' and RDB$FIELD_NAME='%2'")
                         .arg(table, column)) == 1;
}

// Uses a DataModule of its own that is destroyed on return. Every check after it therefore reads
// through the TempDatabase's connection, which has to reach the same file as the empty name opens.
void bootstrap()
{
    DataModule dm;
    dm.openDatabase(QString());
    dm.runBootstrap();
}

}  // namespace

TEST(Bootstrap, FirstStartUpgradesDeliveredDatabase)
{
    // Built with false, unlike the default that a later test marks as already bootstrapped, so the
    // step meets these tables for the first time. The three rows inserted first let the checks
    // below show what happens to existing data.
    TempDatabase db(false);
    db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Imobiliária São João')",
             "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO) "
             "values (1, 1, 'P', '2009-03-10', 800)",
             "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO) "
             "values (1, 1, 'P', '2009-01-10', 800)"});
    // Everything after this line checks the step's result: the new tables, the added columns, the
    // expression index, the monthly totals, the seeded accounts and counterparty, and the values
    // filled into old rows.
    bootstrap();

    // Counts each new table's row in RDB$RELATIONS, so a table that was not made reads 0, and the
    // streamed name shows which one failed.
    for (const char* t : {"USUARIO", "BANCO", "LEMBRETE", "DESFAZER", "DESFAZER_LINHA"})
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from RDB$RELATIONS where "
                                           "RDB$RELATION_NAME='%1'")
                                .arg(t)),
                  1)
            << t;
    EXPECT_TRUE(hasColumn(db, "TITULOS", "BANCO"));
    EXPECT_TRUE(hasColumn(db, "TITULOS_FIXOS", "BANCO"));
    EXPECT_TRUE(hasColumn(db, "TITULOS_FIXOS", "PARCELAS"));
    EXPECT_TRUE(hasColumn(db, "TITULOS_FIXOS", "PARCELA_ATUAL"));
    EXPECT_TRUE(hasColumn(db, "FORNECEDOR", "CNPJ_CPF"));
    EXPECT_TRUE(hasColumn(db, "TITULOS", "ORIGEM_FIXO"));
    EXPECT_TRUE(hasColumn(db, "TITULOS", "ORIGEM_MES"));
    EXPECT_TRUE(hasColumn(db, "TITULOS", "DATA_LIQUIDACAO"));
    // The open entries' index is an expression index over the due date.
    EXPECT_EQ(db.scalar("select trim(RDB$EXPRESSION_SOURCE) from RDB$INDICES "
                        "where RDB$INDEX_NAME='IX_TITULOS_ABERTO'")
                  .toString(),
              "(IIF(EFETIVADO = 'S', NULL, DATA))");
    // The open entries' totals by month start from the entries already there, and follow them.
    EXPECT_EQ(db.scalar("select list(MES || RECEBER || QUANTIDADE || '/' || CENTAVOS) from "
                        "ABERTOS_MES")
                  .toString(),
              "200903N1/80000");
    // ABERTOS_MES starts as 200903N1/80000: month 200903, not a receivable, one entry, and 800.00
    // held as 80000 cents. Marking 300 of that entry as settled has to change the total to 500.00,
    // which is 50000 cents, so the totals follow updates as well as the rows that were already
    // there.
    db.exec({"update TITULOS set VALOR_INTEGRALIZADO = 300 where CODIGO = 1"});
    EXPECT_EQ(
        db.scalar("select sum(QUANTIDADE) || '/' || sum(CENTAVOS) from ABERTOS_MES").toString(),
        "1/50000");

    // The three seeded accounts take codes 1 to 3. They are listed in code order, so the expected
    // text fixes both the codes and the names.
    EXPECT_EQ(
        db.scalar("select list(CD_BANCO || '=' || BANCO, ';') from "
                  "(select CD_BANCO, BANCO from BANCO order by CD_BANCO)")
            .toString(),
        "1=CAIXA - DINHEIRO;2=BANCO - Coloque seu Banco Aqui;3=CARTAO - Coloque seu Banco Aqui");
    EXPECT_EQ(db.scalar("select NOME from FORNECEDOR where CODIGO=9999").toString(), "MOV BANCOS");
    // The existing ledger entry is given the first account. The row in TITULOS_FIXOS, checked
    // next, keeps null in both BANCO and PARCELAS.
    EXPECT_EQ(db.scalar("select BANCO from TITULOS where CODIGO=1").toInt(), 1);
    EXPECT_TRUE(db.scalar("select BANCO from TITULOS_FIXOS where CODIGO=1").isNull());
    EXPECT_TRUE(db.scalar("select PARCELAS from TITULOS_FIXOS where CODIGO=1").isNull());
    // Accented texts survive the WIN1252 database.
    EXPECT_EQ(db.scalar("select NOME from FORNECEDOR where CODIGO=1").toString(),
              QStringLiteral("Imobiliária São João"));
    // The first account the user adds gets code 5.
    EXPECT_EQ(db.scalar("select GEN_ID(GEN_BANCO_ID, 1) from RDB$DATABASE").toInt(), 5);
}

TEST(Bootstrap, SecondStartChangesNothing)
{
    TempDatabase db;  // already bootstrapped once
    // Joins the column count, the account and counterparty rows, the index and generator counts
    // and the account generator's current value into one string. Any table, column, seed row,
    // index or generator step added by a second run changes the string.
    const QString snapshot =
        "select (select count(*) from RDB$RELATION_FIELDS) || '/' || (select count(*) from BANCO)"
        " || '/' || (select count(*) from FORNECEDOR) || '/' || (select count(*) from RDB$INDICES)"
        " || '/' || (select count(*) from RDB$GENERATORS) || '/' || gen_id(GEN_BANCO_ID, 0) "
        "from RDB$DATABASE";
    const QString before = db.scalar(snapshot).toString();
    // Runs on a database that has already been through the step once, so the string taken before
    // must still match afterwards.
    bootstrap();
    EXPECT_EQ(db.scalar(snapshot).toString(), before);
}

// The step takes its lock (whose table is dropped here, so that taking it shows) only when it
// finds something to make, and then makes it as it was meant: a plain index of the name of a
// unique one is made again unique.
TEST(Bootstrap, LockIsTakenOnlyWhenSomethingIsMissing)
{
    // Each case lists the statements that remove or spoil one object, and says whether the step
    // must then take its lock.
    struct Case {
        QStringList change;
        bool locks;
    };
    // Gives four digits: the index IX_TITULOS_BANCO exists, the trigger TIPO_CHANGES exists,
    // IX_TITULOS_ORIGEM has the unique flag 1, and FORNECEDOR has CNPJ_CPF. Each case must end at
    // 1111.
    const QString made =
        "select (select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IX_TITULOS_BANCO') || "
        "(select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TIPO_CHANGES') || "
        "(select RDB$UNIQUE_FLAG from RDB$INDICES where RDB$INDEX_NAME = 'IX_TITULOS_ORIGEM') || "
        "(select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FORNECEDOR' and "
        "RDB$FIELD_NAME = 'CNPJ_CPF') from RDB$DATABASE";
    // The first case changes nothing and so expects no lock. The last one drops IX_TITULOS_ORIGEM
    // and creates it again as a plain index, which the step has to notice and make unique again.
    for (const Case& c :
         {Case{{}, false}, Case{{"drop index IX_TITULOS_BANCO"}, true},
          Case{{"drop trigger TIPO_CHANGES"}, true},
          Case{{"alter table FORNECEDOR drop CNPJ_CPF"}, true},
          Case{{"drop index IX_TITULOS_ORIGEM",
                "create index IX_TITULOS_ORIGEM on TITULOS (ORIGEM_MES, ORIGEM_FIXO)"},
               true}}) {
        TempDatabase db;
        // The lock table is dropped before the case's own statements, so it exists after the step
        // only if the step made it again while taking the lock.
        db.exec(QStringList{"drop table TRAVA_ESQUEMA"} + c.change);
        bootstrap();
        const QString label = c.change.join("; ");
        EXPECT_EQ(count(db,
                        "select count(*) from RDB$RELATIONS where "
                        "RDB$RELATION_NAME = 'TRAVA_ESQUEMA'"),
                  c.locks ? 1 : 0)
            << label.toStdString();
        // The spoiled object is back in every case, including the one that ran without the lock.
        EXPECT_EQ(db.scalar(made).toString(), "1111") << label.toStdString();
    }
}

TEST(Bootstrap, ExistingAccountsAreNeverSeededAgain)
{
    TempDatabase db;
    // Removes the seeded accounts and the counterparty with code 9999 from a database that has
    // already been through the step.
    db.exec({"delete from BANCO", "delete from FORNECEDOR where CODIGO=9999"});
    bootstrap();
    // No account is seeded again, and FORNECEDOR stays empty, so the counterparty is not written
    // again either.
    EXPECT_EQ(count(db, "select count(*) from BANCO"), 0);
    EXPECT_EQ(count(db, "select count(*) from FORNECEDOR"), 0);
}

TEST(Bootstrap, MissingColumnsAreAddedWithNulls)
{
    TempDatabase db;
    db.exec({"insert into FORNECEDOR (CODIGO, NOME, CNPJ_CPF) values (7, 'Ana', '1')",
             "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, PARCELAS, PARCELA_ATUAL) "
             "values (3, 7, 'P', 10, 2)"});
    // The rows are inserted while the columns still exist and then the columns are dropped, so
    // adding them back shows what existing rows receive.
    db.exec({"alter table TITULOS_FIXOS drop PARCELAS",
             "alter table TITULOS_FIXOS drop PARCELA_ATUAL",
             "alter table FORNECEDOR drop CNPJ_CPF"});
    ASSERT_FALSE(hasColumn(db, "FORNECEDOR", "CNPJ_CPF"));
    // Rows 3 and 7 are still there after the step, and only the re-added columns read null.
    bootstrap();
    EXPECT_TRUE(db.scalar("select PARCELAS from TITULOS_FIXOS where CODIGO=3").isNull());
    EXPECT_TRUE(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO=3").isNull());
    EXPECT_TRUE(db.scalar("select CNPJ_CPF from FORNECEDOR where CODIGO=7").isNull());
    EXPECT_EQ(db.scalar("select NOME from FORNECEDOR where CODIGO=7").toString(), "Ana");
}

TEST(Bootstrap, RefusedStatementIsReportedAndEarlierWorkStays)
{
    // A database that has not been through the step, with only the generator in place. The comment
    // below says why CREATE GENERATOR is then refused.
    TempDatabase db(false);
    // The account generator exists while the account table does not: CREATE GENERATOR fails.
    db.exec({"create generator GEN_BANCO_ID"});
    DataModule dm;
    dm.openDatabase(QString());
    try {
        dm.runBootstrap();
        // Reached only if runBootstrap returns normally, which marks the test as failed.
        FAIL() << "the refused statement was swallowed";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains("GEN_BANCO_ID")) << e.text().toStdString();
    }
    // Closes the module's connection before the checks read through the TempDatabase.
    dm.IBDatabase.close();
    // Table and columns created before the refusal stay; no seed row was written.
    EXPECT_TRUE(hasColumn(db, "BANCO", "CD_BANCO"));
    EXPECT_TRUE(hasColumn(db, "TITULOS", "BANCO"));
    // The refusal came after BANCO and TITULOS.BANCO were made but before any account was seeded,
    // so the new table is empty.
    EXPECT_EQ(count(db, "select count(*) from BANCO"), 0);
}

// The statement import's tables come with their generators and keys, on a delivered database as
// on one already in use; bank texts keep every character, one line key is taken once per account.
TEST(Bootstrap, StatementImportTables)
{
    // false runs the step on a delivered database. true runs it on one that has already been
    // through the step, after two of its tables and one of its generators are dropped here.
    for (const bool upToDate : {false, true}) {
        TempDatabase db(upToDate);
        if (upToDate)
            db.exec({"drop table EXTRATO_LINHA", "drop table REGRA_TEXTO",
                     "drop generator GEN_EXTRATO_LINHA_ID"});
        bootstrap();
        // CONTA_EXTRATO, REGRA_TEXTO and EXTRATO_PERFIL_CSV are checked by a column of their own,
        // and the other tables by ID.
        for (const char* t : {"EXTRATO_IMPORTACAO", "EXTRATO_LINHA", "CONTA_EXTRATO", "REGRA_TEXTO",
                              "EXTRATO_PERFIL_CSV"})
            EXPECT_TRUE(hasColumn(db, t,
                                  t == std::string("CONTA_EXTRATO")        ? "CD_BANCO"
                                  : t == std::string("REGRA_TEXTO")        ? "VEZES"
                                  : t == std::string("EXTRATO_PERFIL_CSV") ? "MAPEAMENTO"
                                                                           : "ID"))
                << t;
        // Each generator steps once. A sum of 2 means both return 1, so both start at zero,
        // including GEN_EXTRATO_IMPORTACAO_ID, which is kept in the true round.
        EXPECT_EQ(db.scalar("select gen_id(GEN_EXTRATO_IMPORTACAO_ID, 1) + "
                            "gen_id(GEN_EXTRATO_LINHA_ID, 1) from RDB$DATABASE")
                      .toInt(),
                  2)
            << upToDate;
        // The texts contain an emoji and Ł, so TEXTO and TEXTO_NORMAL must store characters beyond
        // the database's WIN1252. Row 2 repeats key 'a' under account 6, which is allowed.
        db.exec(
            {"insert into EXTRATO_LINHA (ID, CD_BANCO, CHAVE, TEXTO) values "
             "(1, 5, 'a', 'PIX 🍕 ŁUKASZ')",
             "insert into EXTRATO_LINHA (ID, CD_BANCO, CHAVE) values (2, 6, 'a')",
             "insert into CONTA_EXTRATO (BANKID, BRANCHID, ACCTID, CD_BANCO) values "
             "('0341', '', '56789-0', 5)",
             "insert into REGRA_TEXTO (TEXTO_NORMAL, FORNECEDOR, TIPO, VEZES) values "
             "('JOÃO 🍕', 7, 'P', 1)"});
        EXPECT_EQ(db.scalar("select TEXTO from EXTRATO_LINHA where ID = 1").toString(),
                  QStringLiteral("PIX 🍕 ŁUKASZ"));
        // Key 'a' under account 5 a second time is refused, so the key is unique per account and
        // not across the table.
        EXPECT_ANY_THROW(
            db.exec({"insert into EXTRATO_LINHA (ID, CD_BANCO, CHAVE) values (3, 5, 'a')"}))
            << "one key once per account";
        // The same bank, branch and account number is refused even when CD_BANCO is left out.
        EXPECT_ANY_THROW(
            db.exec({"insert into CONTA_EXTRATO (BANKID, BRANCHID, ACCTID) values "
                     "('0341', '', '56789-0')"}));
        // A second rule with the same normalised text and counterparty is refused.
        EXPECT_ANY_THROW(
            db.exec({"insert into REGRA_TEXTO (TEXTO_NORMAL, FORNECEDOR) values "
                     "('JOÃO 🍕', 7)"}));
    }
}

TEST(Bootstrap, CriarTabelaAndCriarCampoAnswerWhetherTheyCreated)
{
    TempDatabase db;
    DataModule dm;
    dm.openDatabase(QString());
    // Calls the step's helpers directly on the module's connection and statement, without running
    // the whole step.
    Bootstrap b(dm.IBDatabase, dm.ibSQLExec);
    // BANCO already exists, so the answer is false and the table is left as it was.
    EXPECT_FALSE(b.CriarTabela("BANCO", "CREATE TABLE BANCO (X INTEGER)"));
    EXPECT_TRUE(b.CriarTabela("EXTRA", "CREATE TABLE EXTRA (X INTEGER)"));
    // X was made together with EXTRA, so adding it again gives false.
    EXPECT_FALSE(b.CriarCampo("EXTRA", "X", "INTEGER"));
    // The type text carries spaces around it and the column is still added.
    EXPECT_TRUE(b.CriarCampo("EXTRA", "Y", " VARCHAR(35) "));
    dm.IBDatabase.close();
    // Read after the module's connection is closed, through the TempDatabase.
    EXPECT_TRUE(hasColumn(db, "EXTRA", "Y"));
}

// Runs in a child process only: the first start in a program folder on a disk that fills up
// while the database is being made (a file-size limit stands in for the full disk).
TEST(FullDiskChild, DISABLED_FirstStart)
{
    // Set only by the parent test below. Without it, a run that names this test directly skips
    // instead of working in the current folder.
    const QString folder = qEnvironmentVariable("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of FullDisk";
    // The program path points into the temporary folder, so the database that the first start
    // creates is made there.
    TestDesktop::installed().setExecutablePath(folder + QStringLiteral("/tesourim"));
    // The limit comes in bytes from the parent, as text. The soft and hard limits are both set to
    // it, so the child cannot raise it again.
    const rlim_t limit = qEnvironmentVariable("TESOURIM_CHILD_FILE_LIMIT").toULongLong();
    const struct rlimit rl = {limit, limit};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &rl), 0);
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    DataModule dm;
    // Opening with an empty name on a first start creates the database, and the file limit has to
    // make that fail as DatabaseError.
    EXPECT_THROW(dm.openDatabase(QString()), DatabaseError);
}

TEST(FullDisk, FirstStartLeavesNoUnfinishedDatabaseBehind)
{
    // Full while the engine writes the new file's first pages, and while its tables are made.
    // (The engine's own lock files, of about a megabyte, must still fit.)
    for (const char* limit : {"1100000", "1400000"}) {
        // A new empty folder for each limit. It is the folder whose files are listed at the end.
        QTemporaryDir folder;
        // Runs the disabled test in a child process with the folder and the limit in its
        // environment, so the limit and the ignored signal never reach this process.
        const ChildTestResult r = runChildTest(
            QStringLiteral("FullDiskChild.DISABLED_FirstStart"),
            {{QStringLiteral("TESOURIM_CHILD_FOLDER"), folder.path()},
             {QStringLiteral("TESOURIM_CHILD_FILE_LIMIT"), QString::fromLatin1(limit)}});
        // The child has to end by itself. Otherwise the folder check below would mean nothing.
        ASSERT_TRUE(r.finished) << limit;
        // Exit code 0 means the child's expectation of a DatabaseError held. On failure, its
        // output is shown with the limit.
        EXPECT_EQ(r.exitCode, 0) << limit << r.output.toStdString();
        // No file of any kind is left, so a database that could not be finished is removed instead
        // of being kept for the next start.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList()) << limit;
    }
}
