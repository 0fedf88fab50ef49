// Deleting on the "Fornecedor/Cliente" page: a counterparty that entries still name stays, with a
// message that says why; one that nothing names goes, and "Desfazer" brings it back to the list.
#include "PagesFixture.h"
#include "WidgetByName.h"

// Deleting here takes the same two paths as any delete: an entry still names counterparty 1, so it
// is refused with a notice, while counterparty 3 is named by nothing and goes, and can be undone.
TEST_F(PagesTest, ACounterpartyInUseIsNotDeletedOneUnusedIsAndComesBack)
{
    QStringList rows = ledgerRows();
    // The extra counterparty carries a phone so that the check after undo proves the row comes
    // back with its fields, not just its name.
    rows << "insert into FORNECEDOR (CODIGO, NOME, TELEFONE) values (3, 'Carla Dias', '555-0101')";
    start(rows);
    CounterpartyPage* page = w->counterpartyPage();
    showPage(page);
    auto* navigator = widget<RecordNavigator>(*page, "DBNavigator2");
    const DataGrid* grid = widget<DataGrid>(*page, "cxGrid2");
    RecordSet& fornecedor = w->core().data.ibFornecedor;
    // The count before any delete; every later count is compared against it.
    const int listed = fornecedor.recordCount();

    ASSERT_TRUE(fornecedor.locate("CODIGO", 1));
    // Queues one yes, so any confirmation the delete asks for is accepted.
    prompter.answers = {true};
    QTest::mouseClick(navigator->button(RecordNavigator::Delete), Qt::LeftButton);
    // The refusal arrives as a notice, not an error; "\r" separates its two lines.
    EXPECT_EQ(prompter.notices,
              QStringList{"Não é possível apagar o fornecedor/cliente \"Ana Souza\": 3 lançamentos "
                          "ainda o usam.\rNada foi apagado."});
    EXPECT_EQ(fornecedor.recordCount(), listed);
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 1").toInt(), 1);

    ASSERT_TRUE(fornecedor.locate("CODIGO", 3));
    prompter.answers = {true};
    QTest::mouseClick(navigator->button(RecordNavigator::Delete), Qt::LeftButton);
    EXPECT_EQ(fornecedor.recordCount(), listed - 1);
    EXPECT_EQ(grid->view()->model()->rowCount(), listed - 1);
    EXPECT_EQ(w->undoCaption(), "Desfazer Apagar fornecedor/cliente Carla Dias");

    // Undo asks too; once it is done, the caption loses the action's name and reads plain
    // "Desfazer".
    prompter.answers = {true};
    w->Desfazer1Click();
    EXPECT_EQ(fornecedor.recordCount(), listed);
    ASSERT_TRUE(fornecedor.locate("CODIGO", 3));
    EXPECT_EQ(fornecedor["TELEFONE"].asString(), "555-0101");
    EXPECT_EQ(grid->view()->model()->rowCount(), listed);
    EXPECT_EQ(w->undoCaption(), "Desfazer");
}
