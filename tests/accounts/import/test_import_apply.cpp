// "Aplicar" of a reviewed statement: what each kind of line writes through the ledger, the lines
// remembered so that the same file does nothing the second time, the refusal when an entry
// changed during the review, and the import taken back whole by the undo journal.
#include "ImportFixture.h"

#include "accounts/import/ImportApply.h"
#include "storage/UndoJournal.h"

class ImportApplyTest : public ImportFixture {
protected:
    // Reads the statement, reviews it as a user would (Enter on the late bill, the PIX given to
    // counterparty 2, the card purchase ignored) and applies it.
    ImportApply::Result importOnce(ImportSession& session, const QByteArray& bytes)
    {
        EXPECT_TRUE(session.readBytes(QStringLiteral("/tmp/extrato_dez.ofx"), bytes, options()));
        EXPECT_EQ(session.findAccount().account, 5);
        EXPECT_TRUE(session.prepare(5)) << session.problem().toStdString();
        ReviewModel& review = *session.review();
        review.acceptAndNext(rowOf(review, QStringLiteral("PAGTO BOLETO CEMIG")));
        // The PIX is the fourth line.
        EXPECT_TRUE(review.setCounterparty(3, 2));
        EXPECT_TRUE(review.ignore(rowOf(review, QStringLiteral("COMPRA CARTAO LOJA"))));
        ImportApply apply(*dm, *ledger, *accounts);
        return apply.apply(review, session.source(), session.input());
    }
};

TEST_F(ImportApplyTest, WritesEachKindOfLineThroughTheLedgerAndUndoesAsOneAction)
{
    const QStringList before = entries();
    ImportSession session(dm->IBDatabase);
    const ImportApply::Result r = importOnce(session, statement());
    ASSERT_TRUE(r.applied) << r.message.toStdString();
    EXPECT_EQ(r.lines, 5);

    // The bills are settled on the imported account with the bank's date; the interest is an
    // entry of its own; the fee and the PIX are new settled entries on the account.
    struct Expected {
        const char* query;
        const char* value;
    } const expected[] = {
        {"select EFETIVADO || '|' || cast(VALOR_INTEGRALIZADO as numeric(15, 2)) || '|' || BANCO "
         "|| '|' || DATA_LIQUIDACAO "
         "from TITULOS where CODIGO = 1",
         "S|850.00|5|2026-12-07"},
        {"select EFETIVADO || '|' || BANCO || '|' || DATA_LIQUIDACAO from TITULOS where CODIGO = 2",
         "S|5|2026-12-10"},
        {"select cast(VALOR_PAGO as numeric(15, 2)) || '|' || FORNECEDOR || '|' || EFETIVADO || "
         "'|' || BANCO from TITULOS "
         "where HISTORICO = 'JUROS/MULTA - Luz'",
         "4.02|11|S|5"},
        {"select cast(VALOR_PAGO as numeric(15, 2)) || '|' || FORNECEDOR || '|' || BANCO from "
         "TITULOS where HISTORICO = "
         "'TARIFAS PAGAS'",
         "12.50|9999|5"},
        {"select cast(VALOR_RECEBIDO as numeric(15, 2)) || '|' || FORNECEDOR || '|' || TIPO || '|' "
         "|| EFETIVADO || '|' || "
         "HISTORICO from TITULOS where DATA = '2026-12-11'",
         "500.00|2|R|S|PIX RECEBIDO JOAO SILVA"},
        {"select list(SITUACAO, '') from (select SITUACAO from EXTRATO_LINHA order by DATA, "
         "VALOR_CENTAVOS)",
         "QQTIN"},
        {"select count(*) from TITULOS", "5"},
        {"select TEXTO_NORMAL || '|' || FORNECEDOR || '|' || VEZES from REGRA_TEXTO where "
         "FORNECEDOR = 2",
         "JOAO SILVA|2|1"},
        {"select CD_BANCO from CONTA_EXTRATO where ACCTID = '56789-0'", "5"},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(db.scalar(QString::fromLatin1(e.query)).toString().toStdString(), e.value)
            << e.query;

    // The same file again: every line was imported, nothing to do.
    ImportSession again(dm->IBDatabase);
    ASSERT_TRUE(again.readBytes(QStringLiteral("/tmp/extrato_dez.ofx"), statement(), options()));
    EXPECT_FALSE(again.prepare(5));
    EXPECT_TRUE(again.problem().startsWith(
        QStringLiteral("Todas as 5 linhas deste arquivo já foram importadas em")))
        << again.problem().toStdString();

    // One action of the undo journal takes all of it back; the rule learned stays.
    const std::optional<UndoAction> action = dm->undoJournal.newest();
    ASSERT_TRUE(action);
    EXPECT_EQ(QStringLiteral("Desfazer ") + action->caption(),
              QStringLiteral("Desfazer importação de extrato_dez.ofx (5 linhas)"));
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(db.scalar("select count(*) from EXTRATO_LINHA").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from EXTRATO_IMPORTACAO").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from REGRA_TEXTO").toInt(), 3);
}

TEST_F(ImportApplyTest, UndoIsRefusedOnceAnEntryOfTheImportChanged)
{
    ImportSession session(dm->IBDatabase);
    ASSERT_TRUE(importOnce(session, statement()).applied);
    db.exec({"update TITULOS set HISTORICO = 'mudou' where CODIGO = 1"});
    dm->IBTransaction1.commitRetaining();
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Changed);
    EXPECT_EQ(db.scalar("select count(*) from EXTRATO_LINHA").toInt(), 5);
}

TEST_F(ImportApplyTest, AnEntryChangedDuringTheReviewStopsTheWholeImport)
{
    const QStringList before = entries();
    ImportSession session(dm->IBDatabase);
    ASSERT_TRUE(session.readBytes(QStringLiteral("/tmp/extrato_dez.ofx"), statement(), options()));
    ASSERT_TRUE(session.prepare(5));
    ReviewModel& review = *session.review();
    const int condo = rowOf(review, QStringLiteral("PAGTO BOLETO CONDOMINIO ED SOL"));
    ASSERT_TRUE(review.row(condo).ticked);
    db.exec({"update TITULOS set VALOR_PAGO = 900 where CODIGO = 1"});
    const QStringList changed = entries();

    ImportApply apply(*dm, *ledger, *accounts);
    const ImportApply::Result r = apply.apply(review, session.source(), session.input());
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.message, QStringLiteral("O título 'Condominio Ed Sol 07/12' foi alterado ou "
                                        "apagado enquanto você conferia; a linha voltou para "
                                        "'Precisa de atenção'."));
    EXPECT_NE(changed, before);
    EXPECT_EQ(entries(), changed);
    EXPECT_EQ(db.scalar("select count(*) from EXTRATO_LINHA").toInt(), 0);
    EXPECT_EQ(review.group(condo), ReviewModel::Group::NeedsAttention);
    EXPECT_FALSE(review.row(condo).ticked);
    EXPECT_EQ(review.row(condo).current.kind, Matcher::Kind::New);
}

TEST_F(ImportApplyTest, TextOutsideTheDatabaseCharacterSetIsKeptWholeBesideTheEntry)
{
    const QString pix = QString::fromUtf8("PIX RECEBIDO 🍕 ŁUKASZ");
    ImportSession session(dm->IBDatabase);
    const ImportApply::Result r = importOnce(session, statement(pix));
    ASSERT_TRUE(r.applied) << r.message.toStdString();
    EXPECT_TRUE(r.textReplaced);
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where DATA = '2026-12-11'").toString(),
              QStringLiteral("PIX RECEBIDO ? ?UKASZ"));
    EXPECT_EQ(db.scalar("select TEXTO from EXTRATO_LINHA where VALOR_CENTAVOS = 50000").toString(),
              pix);
}
