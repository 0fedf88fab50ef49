#include "DataModuleFixture.h"

#include "storage/Columns.h"
#include "storage/RecordSet.h"

// The day an entry was really paid is written by the statement import alone: the ledger and the
// account statement read every column of the entries, yet neither shows the payment date nor
// touches it when an entry is edited.
TEST_F(DataModuleTest, PaymentDateStaysOutOfTheRecordSets)
{
    open(smallLedger());
    db.exec({"update TITULOS set DATA_LIQUIDACAO = '2024-03-07' where CODIGO = 1"});
    openRecordSets();
    for (RecordSet* rs : {&dm.IbLancamentos, &dm.ibBancoLancamento}) {
        EXPECT_EQ(rs->findField(Titulos::DATA_LIQUIDACAO), nullptr) << qPrintable(rs->name());
        EXPECT_FALSE(rs->modifySql().contains(Titulos::DATA_LIQUIDACAO));
        EXPECT_FALSE(rs->insertSql().contains(Titulos::DATA_LIQUIDACAO));
    }
    RecordSet& ledger = dm.IbLancamentos;
    ASSERT_TRUE(ledger.locate(Titulos::CODIGO, 1));
    ledger.edit();
    ledger[Titulos::HISTORICO].setValue(QStringLiteral("Aluguel de março"));
    ledger[Titulos::EFETIVADO].setValue(QStringLiteral("S"));
    ledger.post();
    dm.IBDatabase.transaction().commitRetaining();
    EXPECT_EQ(scalar("select HISTORICO from TITULOS where CODIGO = 1").toString(),
              QStringLiteral("Aluguel de março"));
    EXPECT_EQ(scalar("select DATA_LIQUIDACAO from TITULOS where CODIGO = 1").toDate(),
              QDate(2024, 3, 7));
    ledger.append();
    ledger[Titulos::FORNECEDOR].setValue(2);
    ledger[Titulos::VALOR_PAGO].setValue(10.0);
    ledger.post();
    dm.IBDatabase.transaction().commitRetaining();
    EXPECT_EQ(count("select count(*) from TITULOS where DATA_LIQUIDACAO is null"), 3);
}
