// The entry editor panel's bound edits: a value typed for one entry is written to that entry, and
// never to another one the ledger moved to meanwhile.
#include "ScriptedPrompter.h"
#include "WidgetByName.h"
#include "TempDatabase.h"

#include "ledger/Ledger.h"
#include "ledger/ui/LedgerPage.h"
#include "storage/ui/DataControls.h"
#include "ledger/ui/HeaderPanel.h"
#include "shell/Core.h"
#include "grid/ui/DataGrid.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QTest>
#include <QTreeView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

// Each test starts with the window open on March 2009 and the ledger record set on entry 1, so
// that entry is the one the panel's edits are bound to.
class BoundEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entry 1 pays 100 in March 2009 and entry 2 pays 200 in April 2009. The generator at 1
        // gives counterparties appended later codes above 1.
        db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Padaria')",
                 "set generator GEN_FORNECEDOR_ID to 1",
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) "
                 "values (1, 1, 'P', '2009-03-10', 100, 1)",
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) "
                 "values (2, 1, 'P', '2009-04-10', 200, 1)"});
        core = std::make_unique<Core>();
        w = std::make_unique<TfrmPrincipalTesourim>(*core);
        ASSERT_TRUE(w->FormCreate());
        w->core().ledger.selectMonth(SelectedMonth(3, 2009));
        ASSERT_TRUE(w->core().ledger.reload());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Without this the edits would be bound to whichever row the reload left current.
        ASSERT_TRUE(w->core().data.IbLancamentos.locate("CODIGO", 1));
    }
    // The focus and processEvents let focus-in handling run before selectAll, so the typed text
    // replaces the shown value. isModified confirms a pending value that is not yet in the record.
    void type(DbEdit* e, const QString& text)
    {
        e->setFocus();
        QApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, text);
        ASSERT_TRUE(e->isModified());
    }
    // Reads the stored value through the database, so it shows what reached the table, not what an
    // edit displays.
    double pago(int code)
    {
        return db.scalar(QStringLiteral("select VALOR_PAGO from TITULOS where CODIGO=%1").arg(code))
            .toDouble();
    }

    TempDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Core> core;
    std::unique_ptr<TfrmPrincipalTesourim> w;
};

TEST_F(BoundEdits, ClickingTheMonthButtonWritesTheTypedValueFirst)
{
    type(widget<DbEdit>(*w->ledgerPage(), "VALOR_PAGO"), "777");
    // The month button has to write the pending 777 to entry 1 before it moves the ledger to
    // April. Entry 2 keeps its 200.
    QTest::mouseClick(widget<QToolButton>(*w->header(), "cxButton2"), Qt::LeftButton);
    EXPECT_EQ(w->core().ledger.month().label(), "04/2009");
    EXPECT_DOUBLE_EQ(pago(1), 777);
    EXPECT_DOUBLE_EQ(pago(2), 200);
}

TEST_F(BoundEdits, TextTypedForARowTheLedgerLeftIsNotWrittenToTheNextOne)
{
    type(widget<DbEdit>(*w->ledgerPage(), "VALOR_PAGO"), "777");
    // The ledger moves on without the edit losing the focus.
    w->core().ledger.stepMonth(1);
    EXPECT_EQ(w->core().ledger.month().label(), "04/2009");
    // This focus change is the moment the edit would normally write its text. By then the current
    // row is entry 2, so the stale 777 must be dropped and the edit must show entry 2's own value
    // instead.
    widget<DataGrid>(*w->ledgerPage(), "cxGrid")->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w->core().data.IbLancamentos.editing());
    EXPECT_DOUBLE_EQ(pago(2), 200);
    EXPECT_EQ(widget<DbEdit>(*w->ledgerPage(), "VALOR_PAGO")->text(), "R$ 200,00");
}

TEST_F(BoundEdits, EscInOneCellEditorKeepsTheRowsOtherChanges)
{
    DataGrid* grid = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    RecordSet& rs = w->core().data.IbLancamentos;
    const int pagoColumn = grid->column("VALOR_PAGO")->modelColumn();
    const int historicoColumn = grid->column("HISTORICO")->modelColumn();
    const QModelIndex pagoCell = grid->indexOfSourceRow(rs.recNo(), pagoColumn);
    // Setting a cell through the grid's model puts the record set into edit with 555 pending.
    ASSERT_TRUE(grid->view()->model()->setData(pagoCell, 555.0));
    ASSERT_TRUE(rs.editing());

    const QModelIndex historicoCell = grid->indexOfSourceRow(rs.recNo(), historicoColumn);
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(historicoCell);
    grid->view()->edit(historicoCell);
    QApplication::processEvents();
    QWidget* editor = QApplication::focusWidget();
    // Makes sure the Escape goes to a cell editor and not to the view, which could cancel the
    // whole row.
    ASSERT_NE(editor, grid->view());
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(rs.editing());
    EXPECT_DOUBLE_EQ(rs["VALOR_PAGO"].asFloat(), 555);
}

TEST_F(BoundEdits, ChoosingOneOfTwoCounterpartiesOfTheSameNameStoresItsOwnCode)
{
    RecordSet& f = w->core().data.ibFornecedor;
    // Both posts use the same name, so only the code told apart by f["CODIGO"] after the second
    // post identifies the second one.
    for (int i = 0; i < 2; ++i) {
        f.append();
        f["NOME"].setValue(QStringLiteral("Maria Souza"));
        ASSERT_TRUE(f.post());
    }
    const int second = f["CODIGO"].asInteger();
    DbLookupCombo* combo = widget<DbLookupCombo>(*w->ledgerPage(), "LCK_FORNECEDOR");
    // The list follows the counterparties as they are posted.
    const int chosen = combo->indexOfKey(second);
    ASSERT_GE(chosen, 0);
    emit combo->activated(chosen);
    RecordSet& rs = w->core().data.IbLancamentos;
    EXPECT_EQ(rs["FORNECEDOR"].asInteger(), second);
    EXPECT_EQ(combo->currentIndex(), chosen);
    ASSERT_TRUE(rs.post());
    EXPECT_EQ(db.scalar("select FORNECEDOR from TITULOS where CODIGO=1").toInt(), second);
}
