#include "TwoUsersFixture.h"

#include "ledger/Ledger.h"
#include "storage/Columns.h"

#include <gtest/gtest.h>

// "Marcar tudo Liquidado" in one copy of the program while another changes an entry it shows:
// the other user's change is never written over, whether it was committed before the settling
// copy's transaction began (seen when the stored rows are read) or while it ran (the engine's
// conflict, after which the run starts again over the stored rows).
class BulkSettlementOtherUsers : public TwoUsersTest {};

TEST_F(BulkSettlementOtherUsers, AnEntryAnotherUserChangedIsLeftAsStored)
{
    const struct {
        const char* name;
        bool newTransaction;  // the settling copy commits after the other user's change
    } cases[] = {{"changed before the settling transaction", true},
                 {"changed during the settling transaction", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(
            {"update TITULOS set EFETIVADO = 'N', VALOR_PAGO = 89.9, VALOR_INTEGRALIZADO = null "
             "where CODIGO = 3",
             "update TITULOS set EFETIVADO = 'N', VALOR_INTEGRALIZADO = null where CODIGO = 1"});
        for (DataModule* user : {&a, &b})
            if (user->IBTransaction1.inTransaction())
                user->IBTransaction1.commitRetaining();  // each sees the entries as set up
        Ledger ledger(a);
        a.ibFornecedor.open();
        ledger.selectMonth(SelectedMonth(3, 2024));
        ASSERT_TRUE(ledger.reload());
        // B raises the light bill A shows as 89,90.
        b.IBTransaction1.ensureStarted();
        QSqlQuery q(b.IBDatabase.connection());
        ASSERT_TRUE(q.exec("update TITULOS set VALOR_PAGO = 95.4 where CODIGO = 3"));
        b.IBTransaction1.commitRetaining();
        if (c.newTransaction)
            a.IBTransaction1.commitRetaining();

        prompter.answers = {true};
        prompter.notices.clear();
        ledger.settleAll();
        // Entry 1 settled by the rules; entry 3 as B stored it, open, and shown so.
        EXPECT_EQ(scalar("select EFETIVADO from TITULOS where CODIGO = 1").toString().trimmed(),
                  "S");
        EXPECT_DOUBLE_EQ(
            scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO = 1").toDouble(), 1234.5);
        EXPECT_EQ(scalar("select EFETIVADO from TITULOS where CODIGO = 3").toString().trimmed(),
                  "N");
        EXPECT_DOUBLE_EQ(scalar("select VALOR_PAGO from TITULOS where CODIGO = 3").toDouble(),
                         95.4);
        EXPECT_TRUE(scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO = 3").isNull());
        ASSERT_EQ(prompter.notices.size(), 1u);
        EXPECT_EQ(prompter.notices.front(),
                  QStringLiteral("Um lançamento foi alterado por outro usuário depois que você o "
                                 "abriu e não foi marcado.\r\rOs valores gravados estão na tela."));
        ASSERT_TRUE(a.IbLancamentos.locate(Titulos::CODIGO, 3));
        EXPECT_DOUBLE_EQ(a.IbLancamentos[Titulos::VALOR_PAGO].asFloat(), 95.4);
        EXPECT_EQ(a.IbLancamentos[Titulos::EFETIVADO].asString(), "N");
        // The run is one action of the journal, without the entry left alone.
        const std::optional<UndoAction> action = a.undoJournal.newest();
        ASSERT_TRUE(action);
        EXPECT_EQ(action->entries, 1);
    }
}
