#include "LedgerFixture.h"

#include <gtest/gtest.h>

// An entry deleted on the ledger goes into the undo journal under its counterparty and date, and
// comes back whole, with the same key.
TEST_F(LedgerFixture, ADeletedEntryIsJournalledAndComesBackWhole)
{
    entry(1, "P", "2009-03-05", "120.37", nullptr, "20.1", "N");
    entry(2, "R", "2009-03-06", nullptr, "80", nullptr, "N", 2);
    db.exec(
        {"update TITULOS set HISTORICO = 'Aluguel de março', DATA_LIQUIDACAO = '2009-03-07' "
         "where CODIGO = 1"});
    start(3, 2009);
    const QString row =
        "select CODIGO || FORNECEDOR || TIPO || DATA || VALOR_PAGO || "
        "VALOR_INTEGRALIZADO || HISTORICO || EFETIVADO || BANCO || "
        "DATA_LIQUIDACAO from TITULOS where CODIGO = 1";
    const QString before = db.scalar(row).toString();
    RecordSet& rs = dm->IbLancamentos;
    ASSERT_TRUE(rs.locate("CODIGO", 1));
    ASSERT_TRUE(rs.remove());
    EXPECT_TRUE(db.scalar(row).isNull());
    const std::optional<UndoAction> a = dm->undoJournal.newest();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->caption(), QStringLiteral("Apagar lançamento Imobiliária Sol 05/03/2009"));
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(db.scalar(row).toString(), before);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 2);
}
