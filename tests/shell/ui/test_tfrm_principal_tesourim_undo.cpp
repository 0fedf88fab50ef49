// "Desfazer" in the "Arquivo" menu and Ctrl+Z: the menu names the last mass change or delete,
// Ctrl+Z where no editor takes it takes it back after a question, the pages show the result, a
// change made since refuses it, and the journal outlives the window.
#include "PagesFixture.h"
#include "WidgetByName.h"

#include <QAbstractItemView>
#include <QMenu>

namespace {
QStringList undoRows()
{
    QStringList rows = ledgerRows();
    rows << "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO, PARCELAS, PARCELA_ATUAL) values (1, 1, 'P', '2024-01-10', 150, "
            "'Geladeira', 'N', 12, 3)"
         << "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO) values (2, 2, 'R', '2024-01-15', 900, 'Aulas', 'N')";
    return rows;
}
}  // namespace

class UndoTest : public PagesTest {
protected:
    // The text of "Desfazer …" as the opened "Arquivo" menu shows it.
    QString menuCaption()
    {
        auto* menu = widget<QMenu>(*w, "Arquivo1");
        menu->popup(w->mapToGlobal(QPoint(10, 10)));
        QTest::qWait(20);
        const QString text = menu->actions().front()->text();
        const bool enabled = menu->actions().front()->isEnabled();
        menu->hide();
        QTest::qWait(20);
        return enabled ? text : QStringLiteral("(off) ") + text;
    }
    void ctrlZ(QWidget* on)
    {
        on->setFocus();
        QTest::keyClick(on, Qt::Key_Z, Qt::ControlModifier);
    }
    int entriesOfMay()
    {
        return db
            .scalar(
                "select count(*) from TITULOS where DATA between '2024-05-01' and "
                "'2024-05-31'")
            .toInt();
    }
};

TEST_F(UndoTest, CtrlZTakesBackTheNewMonthTheMenuNames)
{
    start(undoRows());
    showPage(w->ledgerPage());
    w->activateWindow();
    selectMonth(5, 2024);
    EXPECT_EQ(menuCaption(), "(off) Desfazer");
    prompter.answers = {true};
    QTest::mouseClick(widget<LinkLabel>(*w->header(), "cxLabel2"), Qt::LeftButton);
    ASSERT_EQ(entriesOfMay(), 2);
    EXPECT_EQ(menuCaption(), "Desfazer Novo Mês 05/2024 (2 lançamentos)");

    // An open cell editor keeps Ctrl+Z for its own text.
    DataGrid* grid = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    QAbstractItemView* view = grid->view();
    const QModelIndex history = grid->indexOfSourceRow(0, modelColumn(grid, "HISTORICO"));
    view->setCurrentIndex(history);
    view->edit(history);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, view);
    prompter.messages.clear();
    ctrlZ(editor);
    EXPECT_TRUE(prompter.messages.isEmpty());
    QTest::keyClick(editor, Qt::Key_Escape);
    w->core().data.IbLancamentos.cancel();

    // On the grid it asks, then takes the whole run back: entries, counter, totals.
    const QString balance = widget<QPlainTextEdit>(*w->ledgerPage(), "memSaldo")->toPlainText();
    prompter.answers = {true};
    ctrlZ(view);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.messages.front(),
              "Desfazer Novo Mês 05/2024 (2 lançamentos)?\rTodos os registros dessa ação voltam "
              "a ser como eram antes dela.\r\r Confirma?");
    EXPECT_EQ(entriesOfMay(), 0);
    EXPECT_EQ(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO = 1").toInt(), 3);
    EXPECT_EQ(w->core().data.IbLancamentos.recordCount(), 0);
    EXPECT_NE(widget<QPlainTextEdit>(*w->ledgerPage(), "memSaldo")->toPlainText(), balance);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_EQ(menuCaption(), "(off) Desfazer");
}

TEST_F(UndoTest, AnEntryChangedSinceRefusesTheUndoAndTheJournalOutlivesTheWindow)
{
    start(undoRows());
    showPage(w->ledgerPage());
    w->activateWindow();
    selectMonth(5, 2024);
    prompter.answers = {true};
    QTest::mouseClick(widget<LinkLabel>(*w->header(), "cxLabel2"), Qt::LeftButton);
    ASSERT_EQ(entriesOfMay(), 2);

    // The program closes and starts again: the menu still names the run.
    w.reset();
    core.reset();
    start();
    showPage(w->ledgerPage());
    selectMonth(5, 2024);
    EXPECT_EQ(menuCaption(), "Desfazer Novo Mês 05/2024 (2 lançamentos)");

    // One of its entries is settled since.
    RecordSet& lanc = w->core().data.IbLancamentos;
    ASSERT_TRUE(lanc.locate("VALOR_PAGO", 150.0));
    ASSERT_TRUE(lanc.edit());
    lanc["EFETIVADO"].setValue(QStringLiteral("S"));
    ASSERT_TRUE(lanc.post());
    prompter.notices.clear();
    prompter.answers = {true};
    ctrlZ(widget<DataGrid>(*w->ledgerPage(), "cxGrid")->view());
    EXPECT_EQ(prompter.notices,
              QStringList{"Não foi possível desfazer Novo Mês 05/2024 (2 lançamentos): 1 dos "
                          "registros dessa ação foi alterado depois dela.\rNada foi alterado."});
    EXPECT_EQ(entriesOfMay(), 2);
    EXPECT_EQ(db.scalar("select PARCELA_ATUAL from TITULOS_FIXOS where CODIGO = 1").toInt(), 4);
    EXPECT_EQ(menuCaption(), "Desfazer Novo Mês 05/2024 (2 lançamentos)");
}
