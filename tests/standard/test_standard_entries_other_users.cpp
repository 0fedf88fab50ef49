#include "TwoUsersFixture.h"

#include "ledger/Ledger.h"
#include "standard/StandardEntries.h"

#include <gtest/gtest.h>

#include <memory>

// "Novo Mês" run by two copies of the program on one server at the same moment.
class ReplicationOtherUsers : public TwoUsersTest {
protected:
    struct Copy {
        explicit Copy(DataModule& dm) : ledger(dm), standard(dm, ledger)
        {
            dm.ibFornecedor.open();
            dm.ibLancFixo.open();
            ledger.selectMonth(SelectedMonth(4, 2024));
            ledger.reload();
        }
        Ledger ledger;
        StandardEntries standard;
    };
};

// A has read which standard entries April holds and begins; B replicates the whole month and
// commits before A writes its first entry. Each entry is produced once and the counter stepped
// once; A is told that both were there already.
TEST_F(ReplicationOtherUsers, TwoCopiesReplicatingOneMonthProduceEachEntryOnce)
{
    exec(
        {"insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
         "PARCELAS, PARCELA_ATUAL) values (1, 1, 'P', '2024-01-10', 300, 'Sofá', 12, 1)",
         "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO) "
         "values (2, 2, 'P', '2024-01-15', 100, 'Internet')"});
    Copy copyA(a), copyB(b);
    bool bRan = false;
    a.ibLancFixo.beforeEdit = [&](RecordSet&) {
        if (bRan)
            return;
        bRan = true;
        prompter.answers = {true};
        EXPECT_EQ(copyB.standard.replicateInto(copyB.ledger.month()), 2);
    };
    prompter.answers = {true};
    EXPECT_EQ(copyA.standard.replicateInto(copyA.ledger.month()), 0);
    ASSERT_TRUE(bRan);

    EXPECT_EQ(scalar("select count(*) from TITULOS where ORIGEM_MES = 202404").toInt(), 2);
    EXPECT_EQ(
        scalar("select count(*) from TITULOS where HISTORICO containing 'Parc.: 2 de 12'").toInt(),
        1);
    EXPECT_EQ(scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO = 1").toInt(), 2);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_EQ(prompter.notices.front(),
              "Todos os 2 lançamentos padrão já estavam lançados em 04/2024: nada foi lançado.");
    // A shows what B wrote, and a later post of A on the standard entry works.
    EXPECT_EQ(copyA.ledger.month().label(), "04/2024");
    EXPECT_EQ(a.IbLancamentos.recordCount(), 2);
    ASSERT_TRUE(a.ibLancFixo.locate("CODIGO", 1));
    EXPECT_EQ(a.ibLancFixo["PARCELA_ATUAL"].asInteger(), 2);
    a.ibLancFixo.beforeEdit = nullptr;
    ASSERT_TRUE(a.ibLancFixo.edit());
    a.ibLancFixo["HISTORICO"].setValue(QStringLiteral("Sofá novo"));
    EXPECT_TRUE(a.ibLancFixo.post());
    EXPECT_TRUE(prompter.messages.filter("outro usuário").isEmpty());
}
