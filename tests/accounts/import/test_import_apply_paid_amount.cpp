// "Atualizar o valor do título para o valor pago" and "Quitar com desconto": a bill paid with
// interest or in part settled at the amount the bank paid, through the same "Aplicar" (the entry
// rules, one undoable action).
#include "ImportFixture.h"

#include "accounts/import/ImportApply.h"
#include "storage/UndoJournal.h"

class ImportApplyPaidAmountTest : public ImportFixture {};

TEST_F(ImportApplyPaidAmountTest, BillTakesTheAmountPaidAndTheUndoGivesItsOwnBack)
{
    const struct {
        const char* text;    // the bank's line
        const char* amount;  // TRNAMT
        int entry;
        const char* choice;  // the row menu's item
        const char* after;   // VALOR_PAGO|VALOR_INTEGRALIZADO|EFETIVADO|BANCO|HISTORICO
    } cases[] = {
        // The electricity bill of 180,00 paid a week late with 4,02 of interest: no JUROS/MULTA
        // entry, the bill itself becomes 184,02.
        {"PAGTO BOLETO CEMIG", "-184.02", 2, "Atualizar o valor do título para o valor pago",
         "184.02|184.02|S|5|Luz (valor original R$ 180,00)"},
        // The condominium of 850,00 paid with 50,00 off: settled at 800,00, nothing left open.
        {"PAGTO BOLETO CONDOMINIO ED SOL", "-800.00", 1, "Quitar com desconto",
         "800.00|800.00|S|5|Condomínio dezembro (valor original R$ 850,00)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList before = entries();
        const QByteArray file =
            (QStringLiteral("OFXHEADER:100\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                            "<CURDEF>BRL<BANKACCTFROM><BANKID>0341<BRANCHID>1234<ACCTID>56789-0"
                            "</BANKACCTFROM><BANKTRANLIST><DTSTART>20261201<DTEND>20261212\r\n") +
             line("DEBIT", "20261210", c.amount, "P1", QString::fromUtf8(c.text)) +
             QStringLiteral("</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n"))
                .toUtf8();
        ImportSession session(dm->IBDatabase);
        ASSERT_TRUE(session.readBytes(QStringLiteral("/tmp/extrato.ofx"), file, options()));
        ASSERT_TRUE(session.prepare(5)) << session.problem().toStdString();
        ReviewModel& review = *session.review();
        ASSERT_EQ(review.row(0).current.entry, c.entry);
        ASSERT_EQ(review.paidAmountChoice(0), QString::fromUtf8(c.choice));
        ASSERT_TRUE(review.toggleAtPaidAmount(0));
        EXPECT_TRUE(review.row(0).ticked);
        EXPECT_EQ(review.group(0), ReviewModel::Group::Settlements);

        ImportApply apply(*dm, *ledger, *accounts);
        const ImportApply::Result r = apply.apply(review, session.source(), session.input());
        ASSERT_TRUE(r.applied) << r.message.toStdString();
        EXPECT_EQ(
            db.scalar(QStringLiteral(
                          "select cast(VALOR_PAGO as numeric(15, 2)) || '|' || "
                          "cast(VALOR_INTEGRALIZADO as numeric(15, 2)) || '|' || EFETIVADO "
                          "|| '|' || BANCO || '|' || HISTORICO from TITULOS where CODIGO = %1")
                          .arg(c.entry))
                .toString(),
            QString::fromUtf8(c.after));
        EXPECT_EQ(int(entries().size()), int(before.size())) << "no JUROS/MULTA entry";
        EXPECT_EQ(db.scalar("select SITUACAO || '|' || cast(ANTES_VALOR as numeric(15, 2)) "
                            "from EXTRATO_LINHA")
                      .toString(),
                  c.entry == 2 ? QStringLiteral("Q|180.00") : QStringLiteral("Q|850.00"));

        EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
        EXPECT_EQ(entries(), before);
    }
}
