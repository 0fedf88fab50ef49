/*
 * Tests how StandardEntries copies the standard entries in TITULOS_FIXOS into a month's TITULOS.
 * It checks dates, amounts, instalment counters, history suffixes, the detection of entries
 * already present, the undo journal, failures part way, and a killed run. The Replication fixture
 * inserts standard entries with fixed. run opens the ledger on a month through
 * LedgerFixture::start, builds a StandardEntries over the data module and ledger, queues one
 * answer for the confirmation question, and calls replicateInto. produced reads one column of the
 * produced entry whose HISTORICO matches a LIKE pattern. The kill test runs its disabled helper in
 * a child process against a temporary database folder and then inspects what was left.
 */
#include "LedgerFixture.h"

#include "ChildTest.h"
#include "TestDesktop.h"
#include "standard/StandardEntries.h"
#include "base/DatabaseError.h"

#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

class Replication : public LedgerFixture {
protected:
    // A null pointer becomes SQL null. lit pastes the text unquoted, for numbers; str quotes it,
    // for text and dates. FORNECEDOR is always 1.
    void fixed(int code, const char* tipo, const char* date, const char* valor,
               const char* historico, const char* parcelas, const char* atual,
               const char* banco = nullptr)
    {
        auto lit = [](const char* v) {
            return v ? QString::fromLatin1(v) : QStringLiteral("null");
        };
        auto str = [](const char* v) {
            return v ? QStringLiteral("'%1'").arg(QString::fromUtf8(v)) : QStringLiteral("null");
        };
        db.exec({QStringLiteral("insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                                "VALOR_PAGO, HISTORICO, PARCELAS, PARCELA_ATUAL, BANCO) values "
                                "(%1, 1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(code)
                     .arg(str(tipo), date ? str(date) : QStringLiteral("null"), lit(valor),
                          str(historico), lit(parcelas), lit(atual), lit(banco))});
    }
    // The answer must be queued before replicateInto asks its question. Passing confirm false
    // answers it with no.
    void run(int month, int year, bool confirm = true)
    {
        start(month, year);
        standard = std::make_unique<StandardEntries>(*dm, *ledger);
        prompter.answers = {confirm};
        standard->replicateInto(ledger->month());
    }
    // Returns the first matching row's value. Callers end their patterns with % to match the
    // suffix the run appends, such as " Ref 3/2009" or " Parc.: 3 de 10".
    QVariant produced(const char* column, const QString& historicoLike)
    {
        return db.scalar(QStringLiteral("select %1 from TITULOS where HISTORICO like '%2'")
                             .arg(QString::fromLatin1(column), historicoLike));
    }
    std::unique_ptr<StandardEntries> standard;
};

TEST_F(Replication, PayEntryOfTheTenth)
{
    // A standard entry on the 10th of an earlier month is produced on the 10th of March. It keeps
    // VALOR_PAGO, gets BANCO 1 although none was given, has EFETIVADO N, and has " Ref 3/2009"
    // appended to its history.
    fixed(1, "P", "2008-11-10", "800", "Aluguel", nullptr, nullptr);
    run(3, 2009);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages.front(),
              QStringLiteral("Atenção esse procedimento ira replicar todas as contas\r da tela ( "
                             "Lançamento Padrão ) \rE lançar para o mês Selecionado: 03/2009\r\r "
                             "Confirma?"));
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 1);
    EXPECT_EQ(produced("DATA", "Aluguel%").toDate(), QDate(2009, 3, 10));
    EXPECT_DOUBLE_EQ(produced("VALOR_PAGO", "Aluguel%").toDouble(), 800);
    EXPECT_TRUE(produced("VALOR_RECEBIDO", "Aluguel%").isNull());
    EXPECT_EQ(produced("BANCO", "Aluguel%").toInt(), 1);
    EXPECT_EQ(produced("EFETIVADO", "Aluguel%").toString(), "N");
    EXPECT_EQ(produced("HISTORICO", "Aluguel%").toString(), "Aluguel Ref 3/2009");
    // After the run the ledger's controls are enabled again and the open ledger already lists the
    // new entry.
    EXPECT_FALSE(dm->IbLancamentos.controlsDisabled());
    EXPECT_EQ(dm->IbLancamentos.recordCount(), 1);  // shown in the open ledger
}

TEST_F(Replication, InstalmentsReceiveAmountsAndBank)
{
    // Geladeira, at instalment 2 of 10, produces instalment 3 and its counter steps to 3. Sofá is
    // already at 10 of 10, so it gets no instalment text and its counter stays 10. Salário is of
    // type R, so its amount goes to VALOR_RECEBIDO with its own bank 2.
    fixed(1, "P", "2009-01-05", "150", "Geladeira", "10", "2");
    fixed(2, "P", "2009-01-06", "90", "Sofá", "10", "10");
    fixed(3, "R", "2009-01-07", "500", "Salário", nullptr, nullptr, "2");
    fixed(4, "P", "2009-01-08", nullptr, "Sem valor", "3", nullptr);
    run(3, 2009);
    EXPECT_EQ(produced("HISTORICO", "Geladeira%").toString(),
              "Geladeira Ref 3/2009 Parc.: 3 de 10");
    EXPECT_EQ(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO=1").toInt(), 3);
    EXPECT_EQ(produced("HISTORICO", "Sof%").toString(), QStringLiteral("Sofá Ref 3/2009"));
    EXPECT_EQ(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO=2").toInt(), 10);
    EXPECT_DOUBLE_EQ(produced("VALOR_RECEBIDO", "Sal%").toDouble(), 500);
    EXPECT_TRUE(produced("VALOR_PAGO", "Sal%").isNull());
    EXPECT_EQ(produced("BANCO", "Sal%").toInt(), 2);
    // An empty counter counts as 0; no amount means no amount.
    EXPECT_EQ(produced("HISTORICO", "Sem valor%").toString(), "Sem valor Ref 3/2009 Parc.: 1 de 3");
    EXPECT_TRUE(produced("VALOR_PAGO", "Sem valor%").isNull());
}

TEST_F(Replication, DaysTheTargetMonthLacksFallOnItsLastDay)
{
    // A 31st falls on 30 April, and a missing date also takes the target month's last day. dueDate
    // keeps 29 February in a leap target year (2012), moves it to the 28th in 2009, and gives an
    // invalid date the month's last day.
    fixed(1, "P", "2009-01-31", "10", "Condomínio", nullptr, nullptr);
    fixed(2, "P", "2008-02-29", "20", "Seguro", nullptr, nullptr);
    fixed(3, "P", nullptr, "30", "Sem data", nullptr, nullptr);
    run(4, 2009);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 3);
    EXPECT_EQ(produced("DATA", "Condom%").toDate(), QDate(2009, 4, 30));
    EXPECT_EQ(produced("DATA", "Sem data%").toDate(), QDate(2009, 4, 30));
    EXPECT_EQ(StandardEntries::dueDate(QDate(2008, 2, 29), 2, 2009), QDate(2009, 2, 28));
    EXPECT_EQ(StandardEntries::dueDate(QDate(2008, 2, 29), 2, 2012), QDate(2012, 2, 29));
    EXPECT_EQ(StandardEntries::dueDate(QDate(), 2, 2009), QDate(2009, 2, 28));
}

TEST_F(Replication, CancelProducesNothingAndASecondRunIntoTheMonthSkipsWhatIsThere)
{
    fixed(1, "P", "2009-01-05", "150", "Geladeira", "10", "2");
    // Answering no writes nothing and still re-enables the controls. The StandardEntries object is
    // reused by the later calls, and each call asks the question again, which gives four messages
    // in all.
    run(3, 2009, false);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
    EXPECT_FALSE(dm->IbLancamentos.controlsDisabled());
    prompter.answers = {true};
    EXPECT_EQ(standard->replicateInto(ledger->month()), 1);
    EXPECT_TRUE(prompter.notices.isEmpty());
    fixed(2, "P", "2009-01-06", "20", "Luz", nullptr, nullptr);
    // The reopen makes the run see the standard entry just inserted. Only the new one is written,
    // and the notice counts the one already present against both.
    dm->ibLancFixo.reopen();
    prompter.answers = {true};
    EXPECT_EQ(standard->replicateInto(ledger->month()), 1);
    EXPECT_EQ(prompter.notices.value(0),
              QStringLiteral("1 dos 2 lançamentos padrão já estava lançado em 03/2009 e não foi "
                             "lançado de novo."));
    prompter.answers = {true};
    EXPECT_EQ(standard->replicateInto(ledger->month()), 0);
    EXPECT_EQ(prompter.notices.value(1),
              QStringLiteral("Todos os 2 lançamentos padrão já estavam lançados em 03/2009: nada "
                             "foi lançado."));
    // One entry each, the counter moved once; the question stays as it was.
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 2);
    EXPECT_EQ(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO=1").toInt(), 3);
    EXPECT_EQ(prompter.messages.size(), 4);
    // ORIGEM_FIXO and ORIGEM_MES mark each produced entry with its standard entry and its month as
    // one number, 200903 for 03/2009. This mark is what later runs check against.
    EXPECT_EQ(db.scalar("select list(ORIGEM_FIXO || '@' || ORIGEM_MES) from (select * from "
                        "TITULOS order by ORIGEM_FIXO)")
                  .toString(),
              "1@200903,2@200903");
    // Another month gets its own.
    prompter.answers = {true};
    // In April neither standard entry has an entry yet, so both are produced.
    ledger->selectMonth(SelectedMonth(4, 2009));
    EXPECT_EQ(standard->replicateInto(ledger->month()), 2);
}

TEST_F(Replication, EntriesProducedBeforeTheLinkAreRecognisedByTheirHistory)
{
    // Entries without the ORIGEM mark are recognised by counterparty, type and the history with
    // this month's exact suffix. Rows 1 and 2 match standard entries 1 and 2; rows 3 to 6 differ
    // in month, trailing text, counterparty or history. One existing entry stands for a single
    // standard entry only, so the duplicate Escola (3) is still produced, along with 4 and 5.
    fixed(1, "P", "2009-01-05", "150", "Geladeira", "10", "3");
    fixed(2, "P", "2009-01-06", "80", "Escola", nullptr, nullptr);
    fixed(3, "P", "2009-01-06", "80", "Escola", nullptr, nullptr);  // the same bill twice
    fixed(4, "R", "2009-01-07", "500", "Salário", nullptr, nullptr);
    fixed(5, "P", "2009-01-08", "40", "Gás", nullptr, nullptr);
    // The generator is moved past the hand-written codes 1 to 6, so the entries the run produces
    // cannot collide with them.
    db.exec({"set generator GEN_TITULOS_ID to 100"});
    // What earlier runs wrote into 03/2009, and entries that only look alike.
    for (const char* row :
         {"(1, 1, 'P', '2009-03-05', 'Geladeira Ref 3/2009 Parc.: 3 de 10')",
          "(2, 1, 'P', '2009-03-06', 'Escola Ref 3/2009')",
          "(3, 1, 'P', '2009-02-06', 'Escola Ref 2/2009')",         // another month
          "(4, 1, 'R', '2009-03-07', 'Salário Ref 3/20091')",       // no mark of this month
          "(5, 2, 'R', '2009-03-07', 'Salário Ref 3/2009')",        // another counterparty
          "(6, 1, 'P', '2009-03-08', 'Gás encanado Ref 3/2009')"})  // another history
        db.exec({QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                                "HISTORICO) values ") +
                 QString::fromUtf8(row)});
    start(3, 2009);
    standard = std::make_unique<StandardEntries>(*dm, *ledger);
    EXPECT_EQ(standard->alreadyIn(ledger->month()), (QSet<int>{1, 2}));
    prompter.answers = {true};
    EXPECT_EQ(standard->replicateInto(ledger->month()), 3);
    // Geladeira was recognised and not produced again, so its counter stays at 3.
    EXPECT_EQ(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO=1").toInt(), 3);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where ORIGEM_FIXO in (3, 4, 5)").toInt(), 3);
}

TEST_F(Replication, ADeletedEntryIsProducedAgainAndARunIsUndoneWhole)
{
    fixed(1, "P", "2009-01-05", "150", "Geladeira", "10", "2");
    fixed(2, "R", "2009-01-06", "500", "Salário", nullptr, nullptr);
    run(3, 2009);
    // The first run is recorded as one undo action named after the month and its number of
    // entries.
    const std::optional<UndoAction> a = dm->undoJournal.newest();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->caption(), "Novo Mês 03/2009 (2 lançamentos)");

    // After the Salário entry is deleted, a new run produces only that entry again and does not
    // step Geladeira's counter a second time.
    db.exec({"delete from TITULOS where ORIGEM_FIXO = 2"});
    prompter.answers = {true};
    EXPECT_EQ(standard->replicateInto(ledger->month()), 1);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where ORIGEM_FIXO = 2").toInt(), 1);
    EXPECT_EQ(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO=1").toInt(), 3);

    // The newest run goes back, then the first one, counter step included.
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 1);
    // The first run's entry 2 is gone already: its undo is refused and changes nothing.
    int changed = 0;
    // The first run's undo finds one of its entries already gone, so it reports Changed with
    // changed set to 1 and leaves the counter untouched at 3.
    EXPECT_EQ(dm->undoJournal.undoNewest(&changed), UndoJournal::Outcome::Changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO=1").toInt(), 3);
}

TEST_F(Replication, FailurePartWayLeavesNoPendingEntryAndTheDisplayOn)
{
    fixed(1, "P", "2009-01-05", "150", "Primeiro", nullptr, nullptr);
    fixed(2, "P", "2009-01-06", "10", "Segundo", nullptr, nullptr);
    start(3, 2009);
    standard = std::make_unique<StandardEntries>(*dm, *ledger);
    // The database refuses the second entry.
    dm->IbLancamentos.beforePost = [inner = dm->IbLancamentos.beforePost](RecordSet& rs) {
        if (rs["HISTORICO"].asString().startsWith("Segundo"))
            throw DatabaseError("falha simulada");
        inner(rs);
    };
    prompter.answers = {true};
    // The error reaches the caller, yet one entry remains. The ledger is back in Browse with its
    // controls on and shows that entry.
    EXPECT_THROW(standard->replicateInto(ledger->month()), DatabaseError);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 1);
    EXPECT_EQ(dm->IbLancamentos.state(), RecordSet::State::Browse);
    EXPECT_FALSE(dm->IbLancamentos.controlsDisabled());
    EXPECT_EQ(dm->IbLancamentos.recordCount(), 1);
}

TEST_F(Replication, RemainingAmountOfAnInstalmentPlan)
{
    // calc_parcelatotal shows (PARCELAS − PARCELA_ATUAL) × VALOR_PAGO as currency. A gives 9 × 150
    // = R$ 1.350,00; B, with no counter, shows nothing; C, whose counter is past its plan, gives
    // (2 − 5) × 10 = −R$ 30,00.
    fixed(1, "P", "2009-01-05", "150", "A", "12", "3");
    fixed(2, "P", "2009-01-05", "150", "B", "12", nullptr);
    fixed(3, "P", "2009-01-05", "10", "C", "2", "5");
    start(3, 2009);
    standard = std::make_unique<StandardEntries>(*dm, *ledger);
    RecordSet& rs = dm->ibLancFixo;
    QMap<QString, QString> shown;
    for (int i = 0; i < rs.recordCount(); ++i)
        shown[rs.valueAt(i, rs["HISTORICO"]).toString()] =
            rs.displayTextAt(i, rs["calc_parcelatotal"]);
    EXPECT_EQ(shown["A"], "R$ 1.350,00");
    EXPECT_EQ(shown["B"], "");
    EXPECT_EQ(shown["C"], "-R$ 30,00");
    // A newly appended standard entry defaults to EFETIVADO N and to today's date.
    rs.append();
    EXPECT_EQ(rs["EFETIVADO"].asString(), "N");
    EXPECT_EQ(rs["DATA"].asDate(), QDate::currentDate());
    rs.cancel();
}

TEST_F(Replication, AnUnfinishedStandardEntryStopsTheRunAndKeepsWhatWasTyped)
{
    fixed(1, "P", "2009-01-05", "150", "Primeiro", nullptr, nullptr);
    start(3, 2009);
    standard = std::make_unique<StandardEntries>(*dm, *ledger);
    RecordSet& fixo = dm->ibLancFixo;
    // The appended record has no counterparty, so the run stops before writing anything. The
    // record stays in edit with its typed history, and the ledger's controls come back on.
    fixo.append();
    fixo["HISTORICO"].setValue(QStringLiteral("Ainda digitando"));  // no counterparty yet
    prompter.answers = {true};
    EXPECT_EQ(standard->replicateInto(ledger->month()), 0);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
    EXPECT_TRUE(fixo.editing());
    EXPECT_EQ(fixo["HISTORICO"].asString(), "Ainda digitando");
    EXPECT_FALSE(dm->IbLancamentos.controlsDisabled());
}

// Runs in a child process only: "Novo Mês" into 03/2009, killed as the third entry is about to
// be written, after its standard entry's counter step.
TEST(ReplicationKillChild, DISABLED_DieBeforeTheThirdEntry)
{
    // This test runs only when the parent sets TESOURIM_CHILD_FOLDER. Setting the executable path
    // to that folder lets openDatabase with an empty name use the parent's temporary database.
    const QString folder = qEnvironmentVariable("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of ReplicationKill";
    TestDesktop::installed().setExecutablePath(folder + QStringLiteral("/tesourim"));
    ScriptedPrompter prompter;
    prompter.answers = {true};
    DataModule dm;
    dm.openDatabase(QString());
    Ledger ledger(dm);
    dm.ibFornecedor.open();
    dm.ibLancFixo.open();
    ledger.selectMonth(SelectedMonth(3, 2009));
    ASSERT_TRUE(ledger.reload());
    StandardEntries standard(dm, ledger);
    const auto rules = dm.IbLancamentos.beforePost;
    int posts = 0;
    // The third post kills the process with SIGKILL before the rules run, so no cleanup or
    // rollback code in this process gets a chance to run.
    dm.IbLancamentos.beforePost = [&](RecordSet& rs) {
        if (++posts == 3)
            ::kill(::getpid(), SIGKILL);
        rules(rs);
    };
    standard.replicateInto(ledger.month());
    // This line is reached only if the run ended without the third post.
    ADD_FAILURE() << "the run was not killed";
}

TEST(ReplicationKill, AKilledRunLeavesNothingAndNoCounterAdvanced)
{
    TempDatabase db;
    db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Loja')"});
    // Five standard entries, each at instalment 4 of 10, all for March.
    for (int code = 1; code <= 5; ++code)
        db.exec({QStringLiteral("insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                                "VALOR_PAGO, HISTORICO, PARCELAS, PARCELA_ATUAL) values (%1, 1, "
                                "'P', '2009-01-10', 100, 'Carne %1', 10, 4)")
                     .arg(code)});
    const ChildTestResult r =
        runChildTest(QStringLiteral("ReplicationKillChild.DISABLED_DieBeforeTheThirdEntry"),
                     {{QStringLiteral("TESOURIM_CHILD_FOLDER"), db.folder()}});
    ASSERT_TRUE(r.finished);
    // CrashExit shows the child really died from the kill rather than finishing normally.
    ASSERT_EQ(r.status, QProcess::CrashExit) << r.output.toStdString();

    // The run is committed once: nothing of it stays, and no counter moved without its entry.
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
    // Each counter must equal 4 plus the number of entries for it. Since no entry survives, each
    // counter must still be 4, and the sum below, 5 × 4 = 20, checks the same thing.
    for (int code = 1; code <= 5; ++code) {
        const int entries =
            db.scalar(QStringLiteral("select count(*) from TITULOS where HISTORICO = 'Carne %1 "
                                     "Ref 3/2009 Parc.: 5 de 10'")
                          .arg(code))
                .toInt();
        const int counter =
            db.scalar(QStringLiteral("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO = %1")
                          .arg(code))
                .toInt();
        EXPECT_EQ(counter, 4 + entries) << code;
    }
    // No undo lines from the killed run remain either.
    EXPECT_EQ(db.scalar("select count(*) from DESFAZER_LINHA").toInt(), 0);
    EXPECT_EQ(db.scalar("select sum(PARCELA_ATUAL) from TITULOS_FIXOS").toInt(), 20);
}

TEST_F(Replication, ADeletedStandardEntryComesBackWithItsPlan)
{
    fixed(1, "P", "2009-01-05", "150", "Geladeira", "10", "2", "3");
    start(3, 2009);
    standard = std::make_unique<StandardEntries>(*dm, *ledger);
    // The columns are joined into one string, so a single comparison shows the restored row is
    // identical, plan, counter and bank included.
    const QString row =
        "select CODIGO || FORNECEDOR || TIPO || DATA || VALOR_PAGO || HISTORICO "
        "|| PARCELAS || PARCELA_ATUAL || BANCO from TITULOS_FIXOS";
    const QString before = db.scalar(row).toString();
    // Removing a standard entry records an undo action named after its history, and undoing it
    // brings the row back.
    ASSERT_TRUE(dm->ibLancFixo.remove());
    EXPECT_EQ(db.scalar("select count(*) from TITULOS_FIXOS").toInt(), 0);
    EXPECT_EQ(dm->undoJournal.newest()->caption(), "Apagar lançamento padrão Geladeira");
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(db.scalar(row).toString(), before);
}
