// The bank accounts' page in the main window: the current account's statement and the links to
// the transfer and fee dialogs.
#include "PagesFixture.h"
#include "WidgetByName.h"

namespace {
// March 2024 on the cash box (1): a settled payment, an open receipt and a payment settled in
// part; one entry of the same month on account 2 and one of April on the cash box.
QStringList statementRows()
{
    return {
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
        "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Bruno Lima')",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "HISTORICO, EFETIVADO, BANCO) values (1, 1, 'P', '2024-03-05', 100, 100, 'Aluguel', "
        "'S', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, HISTORICO, "
        "EFETIVADO, BANCO) values (2, 2, 'R', '2024-03-10', 250, 'Consultoria', 'N', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "HISTORICO, EFETIVADO, BANCO) values (3, 1, 'P', '2024-03-20', 40.5, 20, 'Luz', 'N', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (4, 2, 'P', '2024-03-12', 999, 'Parcela do financiamento da casa própria "
        "com a construtora', 'N', 2)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (5, 1, 'P', '2024-04-02', 777, 'Abril', 'N', 1)",
        "set generator GEN_TITULOS_ID to 5",
    };
}

// The statement's rows by their histories, sorted.
QStringList historiesOf(RecordSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << rs.valueAt(r, rs["HISTORICO"]).toString();
    out.sort();
    return out;
}
}  // namespace

TEST_F(PagesTest, SelectingAnotherAccountRebuildsTheStatementAndFitsItsColumns)
{
    start(statementRows());
    showPage(w->bankPage());
    DataGrid* grid = widget<DataGrid>(*w->bankPage(), "cxGrid1");
    // Still on the current month: nothing of 2024 is listed.
    selectMonth(3, 2024);
    EXPECT_TRUE(statement().isEmpty());

    const int historico = modelColumn(grid, "HISTORICO");
    grid->header()->resizeSection(historico, 10);
    pickAccount(1);
    EXPECT_EQ(historiesOf(statement()),
              QStringList{"Parcela do financiamento da casa própria com a construtora"});
    // The columns follow the new rows: the long history is shown whole (and takes the free width).
    EXPECT_GE(grid->header()->sectionSize(historico), grid->bestFitWidth(historico));
    EXPECT_GT(grid->header()->sectionSize(historico),
              grid->view()->fontMetrics().horizontalAdvance("Parcela do financiamento"));

    pickAccount(0);
    EXPECT_EQ(historiesOf(statement()), QStringList({"Aluguel", "Consultoria", "Luz"}));
    EXPECT_EQ(grid->view()->model()->rowCount(), 3);

    // An account without entries.
    pickAccount(2);
    EXPECT_TRUE(statement().isEmpty());
    EXPECT_EQ(grid->view()->model()->rowCount(), 0);
}

TEST_F(PagesTest, StatementSumsItsRowsAndRefusesEveryChange)
{
    start(statementRows());
    showPage(w->bankPage());
    selectMonth(3, 2024);
    pickAccount(1);
    pickAccount(0);
    DataGrid* grid = widget<DataGrid>(*w->bankPage(), "cxGrid1");
    ASSERT_EQ(statement().recordCount(), 3);
    EXPECT_EQ(grid->footerText(modelColumn(grid, "VALOR_PAGO")), "R$ 140,50");
    EXPECT_EQ(grid->footerText(modelColumn(grid, "VALOR_RECEBIDO")), "R$ 250,00");
    EXPECT_EQ(grid->footerText(modelColumn(grid, "VALOR_INTEGRALIZADO")), "R$ 120,00");
    EXPECT_EQ(grid->footerText(modelColumn(grid, "HISTORICO")), "");
    EXPECT_TRUE(grid->footer()->isVisible());

    ASSERT_TRUE(statement().locate("HISTORICO", "Consultoria"));
    const int open = statement().recNo();
    const int efet = modelColumn(grid, "EFETIVADO");
    QAbstractItemModel* model = grid->view()->model();
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(grid->indexOfSourceRow(open, efet));
    EXPECT_FALSE(model->setData(grid->indexOfSourceRow(open, efet), "S"));
    EXPECT_FALSE(
        model->setData(grid->indexOfSourceRow(open, modelColumn(grid, "HISTORICO")), "Mudou"));
    QTest::keyClick(grid->view(), Qt::Key_Space);
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid->view(), Qt::Key_F2);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(statement().state(), RecordSet::State::Browse);
    EXPECT_EQ(statement().recordCount(), 3);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 5);
    EXPECT_EQ(db.scalar("select EFETIVADO from TITULOS where CODIGO = 2").toString(), "N");

    // Typing looks the rows up by the current column; whole rows are selected.
    EXPECT_TRUE(grid->incrementalSearch());
    EXPECT_TRUE(grid->rowSelectOnly());
    EXPECT_TRUE(grid->hidesSelectionWithoutFocus());
    EXPECT_EQ(grid->gridLineColor(), QColor(Qt::blue));
}

TEST_F(PagesTest, BankLinksOpenTheTransferAndFeeDialogs)
{
    start();
    showPage(w->bankPage());
    const std::pair<LinkLabel*, const char*> links[] = {
        {widget<LinkLabel>(*w->bankPage(), "cxLabel9"), "Tfrmtransferenci"},
        {widget<LinkLabel>(*w->bankPage(), "cxLabel11"), "TfrmTarifa"},
    };
    for (const auto& [link, dialog] : links) {
        SCOPED_TRACE(link->text().toStdString());
        QString opened;
        // The dialog is modal: look at it from the event loop it runs, then close it.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_EQ(opened.toStdString(), dialog);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
}

// A cell takes no more than its column holds: the ninth character of an account number is not
// typed, and what is stored is what was shown.
TEST_F(PagesTest, AnAccountNumberCellStopsAtTheColumnsSize)
{
    start();
    BankPage* page = w->bankPage();
    showPage(page);
    DataGrid* grid = widget<DataGrid>(*page, "cxGrid3");
    QTreeView* view = grid->view();
    const QModelIndex number = grid->indexOfSourceRow(0, modelColumn(grid, "NUMEROCONTA"));
    view->setCurrentIndex(number);
    view->setFocus();
    view->edit(number);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "1234567-8");
    const QString shown = editor->text();
    EXPECT_EQ(shown, "1234567-");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(view->model()->submit());
    EXPECT_EQ(db.scalar("select NUMEROCONTA from BANCO where CD_BANCO = 1").toString(), shown);
}
