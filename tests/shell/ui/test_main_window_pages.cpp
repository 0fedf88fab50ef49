// The main window's list pages over a real database: the ledger, the standard entries, the bank
// accounts with the current account's statement and the counterparties.
#include "LedgerRowsFixture.h"

#include "accounts/ui/BankPage.h"
#include "accounts/ui/CounterpartyPage.h"
#include "ledger/Ledger.h"
#include "ledger/ui/LedgerPage.h"
#include "grid/ui/DataGrid.h"
#include "base/ui/LinkLabel.h"
#include "ledger/ui/HeaderPanel.h"
#include "shell/Core.h"
#include "shell/ui/MainWindow.h"
#include "storage/ui/RecordNavigator.h"
#include "standard/ui/StandardPage.h"
#include "base/ui/PageTabBar.h"
#include "ledger/ui/HeaderPanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// The tooltip each of the three Imprimir links must show.
const char* const kPrintHint = "Abre o Gerenciador de impressão com base nos dados na tela";

// Gives the field names of the grid's columns in column order; captionsOf gives their captions the
// same way.
QStringList fieldsOf(const DataGrid* g)
{
    QStringList out;
    for (int i = 0; i < g->columnCount(); ++i)
        out << g->columnAt(i)->field();
    return out;
}

QStringList captionsOf(const DataGrid* g)
{
    QStringList out;
    for (int i = 0; i < g->columnCount(); ++i)
        out << g->columnAt(i)->caption();
    return out;
}

// Gives the texts of the navigator's buttons that are not hidden, in the order of
// RecordNavigator::Button.
QStringList shownButtons(const RecordNavigator* n)
{
    QStringList out;
    for (int b = 0; b < RecordNavigator::kButtonCount; ++b)
        if (!n->button(RecordNavigator::Button(b))->isHidden())
            out << n->button(RecordNavigator::Button(b))->text();
    return out;
}

// Gives the model column of the grid column bound to field; column() must find that field.
int modelColumn(const DataGrid* g, const char* field)
{
    return g->column(QString::fromLatin1(field))->modelColumn();
}

// Addresses a cell by its row in the record set rather than its place in the view, and returns its
// displayed text.
QString cellText(const DataGrid* g, int sourceRow, const char* field)
{
    return g->indexOfSourceRow(sourceRow, modelColumn(g, field)).data().toString();
}

}  // namespace

// Each test fills a TempDatabase, then builds Core and the main window over it; the prompter
// collects what the window says and answers its questions.
class PagesTest : public ::testing::Test {
protected:
    // Fills the database, then builds and initialises the main window over it.
    void start(const QStringList& rows = {})
    {
        if (!rows.isEmpty())
            db.exec(rows);
        // Filling comes first, so everything the window reads on creation already includes the
        // rows.
        core = std::make_unique<Core>();
        w = std::make_unique<TfrmPrincipalTesourim>(*core);
        ASSERT_TRUE(w->FormCreate());
        ASSERT_FALSE(w->initialisationStopped()) << prompter.errors.join("|").toStdString();
    }
    // Works on a month of the past: the ledger, and the statement from the next account change.
    void selectMonth(int month, int year)
    {
        w->core().ledger.selectMonth(SelectedMonth(month, year));
        // reload() reads the ledger for the new month, and the assertion stops the test if it
        // fails.
        ASSERT_TRUE(w->core().ledger.reload());
    }
    void showPage(QWidget* page)
    {
        // The size is set before the page is chosen and shown, and the exposure wait gives the
        // layout real geometry before widths are measured.
        w->resize(1280, 800);
        w->cxpagecontrol2->setCurrentWidget(page);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // Makes the account of a row of the accounts grid the current one, as a click on it would.
    void pickAccount(int row)
    {
        DataGrid* accounts = w->bankPage()->cxGrid3;
        // Setting the view's current index does what a click does. The assertion checks that
        // ibBanco moved to that row, which the statement follows.
        accounts->view()->setCurrentIndex(accounts->indexOfSourceRow(row, 0));
        ASSERT_EQ(w->core().data.ibBanco.recNo(), row);
    }
    RecordSet& statement() { return w->core().data.ibBancoLancamento; }

    TempDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<Core> core;
    std::unique_ptr<TfrmPrincipalTesourim> w;
};

TEST_F(PagesTest, GridsShowTheirColumnsInOrderAndNavigatorsTheirFiveButtons)
{
    start();
    const LedgerPage* ledger = w->ledgerPage();
    const StandardPage* standard = w->standardPage();
    const BankPage* bank = w->bankPage();
    const CounterpartyPage* counterparty = w->counterpartyPage();
    struct Case {
        const char* name;
        const DataGrid* grid;
        QStringList fields;
        QStringList captions;
        bool readOnly;
        bool footer;
    };
    // Each case pairs a grid with its fields and captions in column order, whether it is read-only
    // and whether it has a footer. Only the statement is read-only; it and the standard entries
    // have footers.
    const Case cases[] = {
        {"ledger",
         ledger->cxGrid,
         {"TIPO", "LCK_TIPO", "EFETIVADO", "LCK_FORNECEDOR", "DATA", "VALOR_PAGO", "VALOR_RECEBIDO",
          "VALOR_INTEGRALIZADO", "HISTORICO", "LCK_BANCO"},
         {"", "Tipo", "Efet", "Fornecedor/Cliente", "Data", "A Pagar", "A Receber", "Liquidado",
          "Histórico", "Banco"},
         false,
         false},
        {"standard entries",
         standard->cxGrid4,
         {"LCK_TIPO", "LCK_FORNECEDOR", "DATA", "VALOR_PAGO", "HISTORICO", "PARCELAS",
          "PARCELA_ATUAL", "calc_parcelatotal", "LCK_BANCO"},
         {"Descrição Tipo", "Nome Fornecedor", "Data", "Valor", "Histórico", "Parcelas",
          "Parcela Atual", "Falta Ainda....", "Banco"},
         false,
         true},
        {"accounts",
         bank->cxGrid3,
         {"BANCO", "AGENCIA", "NUMEROCONTA", "LIMITE", "DATAABERTURA", "SALDOINICIAL", "CAIXA"},
         {"Banco", "Agência", "Numero da Conta", "Limite", "Data Abertura", "Saldo Inicial",
          "Caixa"},
         false,
         false},
        {"statement",
         bank->cxGrid1,
         {"LCK_FORNECEDOR", "DATA", "VALOR_PAGO", "VALOR_RECEBIDO", "EFETIVADO",
          "VALOR_INTEGRALIZADO", "HISTORICO"},
         {"Fornecedor/Cliente", "Data", "Saida", "Entrada", "Efetivado", "Efetivado", "Histórico"},
         true,
         true},
        {"counterparties",
         counterparty->cxGrid2,
         {"CODIGO", "NOME", "TELEFONE", "EMAIL", "CNPJ_CPF"},
         {"Código", "Nome", "Telefone", "e-mail", "CNPJ ou CPF ( Controle IR)"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fieldsOf(c.grid), c.fields);
        EXPECT_EQ(captionsOf(c.grid), c.captions);
        // The header the user sees carries the same captions, in the same order.
        QStringList header;
        for (const QString& f : c.fields)
            header << c.grid->view()
                          ->model()
                          ->headerData(c.grid->column(f)->modelColumn(), Qt::Horizontal)
                          .toString();
        EXPECT_EQ(header, c.captions);
        // All five grids hide the group-by area and show the row indicator.
        EXPECT_EQ(c.grid->isReadOnly(), c.readOnly);
        EXPECT_EQ(c.grid->isFooterVisible(), c.footer);
        EXPECT_FALSE(c.grid->isGroupByAreaVisible());
        EXPECT_TRUE(c.grid->isRowIndicatorVisible());
    }
    // The footer of the standard entries closes the list without sums.
    EXPECT_TRUE(standard->cxGrid4->summaries(DataGrid::Placement::Footer).isEmpty());

    // Each navigator shows exactly these five buttons, in this order, and is bound to its record
    // set.
    const QStringList five{"Novo", "Apagar", "Alterar", "Gravar", "Cancelar"};
    const std::pair<const RecordNavigator*, const RecordSet*> navigators[] = {
        {ledger->DBNavigator1, &w->core().data.IbLancamentos},
        {standard->DBNavigator3, &w->core().data.ibLancFixo},
        {bank->DBNavigator4, &w->core().data.ibBanco},
        {counterparty->DBNavigator2, &w->core().data.ibFornecedor},
    };
    for (const auto& [navigator, recordSet] : navigators) {
        SCOPED_TRACE(navigator->objectName().toStdString());
        EXPECT_EQ(shownButtons(navigator), five);
        EXPECT_EQ(navigator->recordSet(), recordSet);
    }

    for (const LinkLabel* print : {standard->cxLabel8, bank->cxLabel10, counterparty->cxLabel7}) {
        EXPECT_EQ(print->text(), "Imprimir");
        EXPECT_EQ(print->toolTip(), kPrintHint);
    }
    EXPECT_EQ(bank->lblAviso->text(),
              "Os lançamentos abaixo são apenas para conferencia com o Extrato bancário\n"
              "Para atualizar utilize a guia Mensal");
    // The replication's month boxes and button belong to the page but are never shown.
    for (const QWidget* hidden : std::initializer_list<const QWidget*>{
             standard->edtMes, standard->etdAno, standard->BitBtn3, standard->lblMes,
             standard->lblBarra})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // The page's title stays shown while its replication controls are hidden.
    EXPECT_FALSE(standard->title->isHidden());
}

TEST_F(PagesTest, MonthBoxesFollowTheMonthSteps)
{
    start();
    const StandardPage* page = w->standardPage();
    // Before any step, the boxes hold today's month and year.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(page->edtMes->text(), QString::number(today.month()));
    EXPECT_EQ(page->etdAno->text(), QString::number(today.year()));

    struct Case {
        int month, year;
        bool forward;
        const char* edtMes;
        const char* etdAno;
    };
    // Stepping back from 4/2009 gives 3/2009 and from 1/2010 wraps to 12/2009; stepping forward
    // from 12/2009 wraps to 1/2010 and from 9/2009 gives 10/2009.
    const Case cases[] = {
        {4, 2009, false, "3", "2009"},
        {1, 2010, false, "12", "2009"},
        {12, 2009, true, "1", "2010"},
        {9, 2009, true, "10", "2009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        // The month is set directly first, so the boxes must follow the header arrow's step.
        w->core().ledger.selectMonth(SelectedMonth(c.month, c.year));
        // The header's arrows.
        (c.forward ? w->header()->cxButton2 : w->header()->cxButton1)->click();
        EXPECT_EQ(page->edtMes->text(), c.edtMes);
        EXPECT_EQ(page->etdAno->text(), c.etdAno);
    }
}

namespace {
// One counterparty, and a standard entry paid in 12 instalments of 150 of which 3 are done.
QStringList standardRows()
{
    // Twelve instalments of 150 with 3 done leave 9 × 150 = 1.350,00, and the second plan has a
    // null PARCELA_ATUAL. The generator is set to the last CODIGO so later inserts get new codes.
    return {
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Imobiliária Central')",
        "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
        "EFETIVADO, PARCELAS, PARCELA_ATUAL, BANCO) values (1, 1, 'P', '2024-01-10', 150, "
        "'Geladeira', 'N', 12, 3, 1)",
        "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
        "EFETIVADO, PARCELAS, PARCELA_ATUAL, BANCO) values (2, 1, 'P', '2024-01-15', 80, "
        "'Curso', 'N', 10, null, 1)",
        "set generator GEN_TITULOS_FIXOS_ID to 2",
    };
}
}  // namespace

TEST_F(PagesTest, NovoMesLinkAndHiddenButtonReplicateIntoTheSelectedMonth)
{
    start(standardRows());
    selectMonth(5, 2024);
    const StandardPage* page = w->standardPage();
    const DataGrid* grid = page->cxGrid4;
    RecordSet& fixo = w->core().data.ibLancFixo;
    // These are the record-set rows of the two plans, found by CODIGO, so their cells can be read
    // whatever order the grid uses.
    ASSERT_TRUE(fixo.locate("CODIGO", 1));
    const int geladeira = fixo.recNo();
    ASSERT_TRUE(fixo.locate("CODIGO", 2));
    const int curso = fixo.recNo();
    // What is still to come; a plan whose counter is empty shows nothing.
    EXPECT_EQ(cellText(grid, geladeira, "calc_parcelatotal"), "R$ 1.350,00");
    EXPECT_EQ(cellText(grid, curso, "calc_parcelatotal"), "");

    struct Case {
        const char* name;
        std::function<void()> click;
        const char* atual;    // instalments done after the click
        const char* remains;  // "Falta Ainda...." of the first plan after the click
    };
    // Both actions ask one question naming 05/2024, answered yes, and each adds the next
    // instalment. With 4 done, 8 × 150 = 1.200,00 remain; with 5 done, 7 × 150 = 1.050,00 remain.
    const Case cases[] = {
        {"Novo Mês", [&] { QTest::mouseClick(w->header()->cxLabel2, Qt::LeftButton); }, "4",
         "R$ 1.200,00"},
        {"Replicar Mes", [&] { page->BitBtn3->click(); }, "5", "R$ 1.050,00"},
    };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.messages.clear();
        prompter.answers = {true};
        c.click();
        // Each replication adds one May entry for each of the two plans, so the count grows by 2
        // per turn.
        expected += 2;
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_TRUE(prompter.messages.front().contains("05/2024"));
        EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
        EXPECT_EQ(db.scalar("select count(*) from TITULOS where DATA between '2024-05-01' and "
                            "'2024-05-31'")
                      .toInt(),
                  expected);
        EXPECT_EQ(cellText(grid, geladeira, "PARCELA_ATUAL"), c.atual);
        EXPECT_EQ(cellText(grid, geladeira, "calc_parcelatotal"), c.remains);
    }
    // The first May entry of the 150 plan carries the history, month and instalment of the first
    // replication: 4 of 12.
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where FORNECEDOR = 1 and VALOR_PAGO = 150 "
                        "order by CODIGO rows 1")
                  .toString(),
              "Geladeira Ref 5/2024 Parc.: 4 de 12");
}

TEST_F(PagesTest, AFailedReplicationIsShownAndThePageGoesOn)
{
    // The trigger refuses every insert into TITULOS with the exception's text, so the replication
    // cannot add any entry.
    db.exec({"create exception E_RECUSADO 'Lançamento recusado pelo banco'"});
    db.exec(
        {"create trigger T_RECUSA for TITULOS before insert as begin exception E_RECUSADO; "
         "end"});
    start(standardRows());
    selectMonth(5, 2024);
    prompter.answers = {true};
    QTest::mouseClick(w->header()->cxLabel2, Qt::LeftButton);
    // There is one error carrying the exception text, and no entry of either plan is left in
    // TITULOS.
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.front().contains("Lançamento recusado pelo banco"))
        << prompter.errors.front().toStdString();
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
    // Nothing is left half-done: the ledger and the standard entries are browsing again.
    EXPECT_EQ(w->core().data.IbLancamentos.state(), RecordSet::State::Browse);
    EXPECT_EQ(w->core().data.ibLancFixo.state(), RecordSet::State::Browse);
    // The ledger's controls are enabled again after the failure.
    EXPECT_FALSE(w->core().data.IbLancamentos.controlsDisabled());
}

namespace {
// March 2024 on the cash box (1): a settled payment, an open receipt and a payment settled in
// part; one entry of the same month on account 2 and one of April on the cash box.
QStringList statementRows()
{
    // Only the three March entries of the cash box belong in its March statement: 100 paid, 250 to
    // receive, and 40,50 to pay of which 20 is settled.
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
    // Sorting makes the comparison independent of the statement's row order.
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
    DataGrid* grid = w->bankPage()->cxGrid1;
    // Still on the current month: nothing of 2024 is listed.
    selectMonth(3, 2024);
    EXPECT_TRUE(statement().isEmpty());

    // The history column is shrunk to 10 pixels, so the later check shows that the account change
    // widened it again.
    const int historico = modelColumn(grid, "HISTORICO");
    grid->header()->resizeSection(historico, 10);
    // Row 1 of the accounts grid holds the single long entry, row 0 is the cash box, and row 2 has
    // no entries.
    pickAccount(1);
    EXPECT_EQ(historiesOf(statement()),
              QStringList{"Parcela do financiamento da casa própria com a construtora"});
    // The columns follow the new rows: the long history is shown whole (and takes the free width).
    EXPECT_GE(grid->header()->sectionSize(historico), grid->bestFitWidth(historico));
    EXPECT_GT(grid->header()->sectionSize(historico),
              grid->view()->fontMetrics().horizontalAdvance("Parcela do financiamento"));

    pickAccount(0);
    EXPECT_EQ(historiesOf(statement()), QStringList({"Aluguel", "Consultoria", "Luz"}));
    // The view holds as many rows as the record set.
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
    // Picking account 1 and then account 0 makes the statement rebuild for March on the cash box.
    pickAccount(1);
    pickAccount(0);
    DataGrid* grid = w->bankPage()->cxGrid1;
    ASSERT_EQ(statement().recordCount(), 3);
    // The footer sums the three rows: paid 100 + 40,50 = 140,50, received 250, settled 100 + 20 =
    // 120. The history column has no sum.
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
    // The open receipt's Efetivado cell is made current with focus on the view, so the key presses
    // below act on it.
    grid->view()->setCurrentIndex(grid->indexOfSourceRow(open, efet));
    // The model refuses edits to the settle flag and to the history.
    EXPECT_FALSE(model->setData(grid->indexOfSourceRow(open, efet), "S"));
    EXPECT_FALSE(
        model->setData(grid->indexOfSourceRow(open, modelColumn(grid, "HISTORICO")), "Mudou"));
    // Space, Insert, Ctrl+Delete and F2 neither ask anything nor change the record set or the
    // database: 3 rows and 5 entries remain, and the receipt is still N.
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
    // The statement's grid lines are drawn blue.
    EXPECT_EQ(grid->gridLineColor(), QColor(Qt::blue));
}

TEST_F(PagesTest, BankLinksOpenTheTransferAndFeeDialogs)
{
    start();
    showPage(w->bankPage());
    const std::pair<LinkLabel*, const char*> links[] = {
        {w->bankPage()->cxLabel9, "Tfrmtransferenci"},
        {w->bankPage()->cxLabel11, "TfrmTarifa"},
    };
    for (const auto& [link, dialog] : links) {
        SCOPED_TRACE(link->text().toStdString());
        QString opened;
        // The dialog is modal: look at it from the event loop it runs, then close it.
        QTimer::singleShot(0, [&] {
            // The dialog is found as the application's active modal widget. If none opens, opened
            // stays empty and the check below fails.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_EQ(opened.toStdString(), dialog);
        // No dialog is left open after closing.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Opening and closing the dialogs added no entry.
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
}

TEST_F(PagesTest, LedgerPageColoursEditsAndFoldsItsPanel)
{
    QStringList rows = ledgerRows();
    // This adds to ledgerRows() an unsettled payment of 120 on 28 March with CODIGO 7.
    rows << "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO, BANCO) values (7, 1, 'P', '2024-03-28', 120, 'Internet', 'N', 1)";
    start(rows);
    showPage(w->ledgerPage());
    selectMonth(3, 2024);
    LedgerPage* page = w->ledgerPage();
    DataGrid* grid = page->cxGrid;
    RecordSet& lanc = w->core().data.IbLancamentos;
    ASSERT_EQ(lanc.recordCount(), 7);

    // Cell colours, wherever the row falls in the groups.
    grid->view()->selectionModel()->clearSelection();
    grid->view()->setCurrentIndex(QModelIndex());
    const QImage shot = grid->view()->viewport()->grab().toImage();
    struct Colour {
        const char* field;
        QColor background;
    };
    const Colour colours[] = {
        {"VALOR_INTEGRALIZADO", QColor(255, 234, 204)},
        {"VALOR_RECEBIDO", QColor(166, 202, 240)},
        {"EFETIVADO", QColor(Qt::black)},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.field);
        for (int r = 0; r < lanc.recordCount(); ++r) {
            const QRect rect =
                grid->view()->visualRect(grid->indexOfSourceRow(r, modelColumn(grid, c.field)));
            ASSERT_TRUE(rect.isValid()) << r;
            // The pixel two in from the cell's top-left corner lies inside its background. Every
            // row is checked for each of the three fields.
            EXPECT_EQ(shot.pixelColor(rect.left() + 2, rect.top() + 2), c.background) << r;
        }
    }

    // Ticking "Efet" on the payment of 120 and leaving the row settles it in full.
    ASSERT_TRUE(lanc.locate("CODIGO", 7));
    const int internet = lanc.recNo();
    QAbstractItemModel* model = grid->view()->model();
    // Setting Efet to S and submitting, as leaving the row would, posts the row with
    // VALOR_INTEGRALIZADO equal to the 120 paid.
    ASSERT_TRUE(
        model->setData(grid->indexOfSourceRow(internet, modelColumn(grid, "EFETIVADO")), "S"));
    ASSERT_TRUE(model->submit());
    EXPECT_EQ(db.scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO = 7").toDouble(),
              120.0);
    EXPECT_EQ(db.scalar("select EFETIVADO from TITULOS where CODIGO = 7").toString(), "S");
    EXPECT_EQ(cellText(grid, internet, "VALOR_INTEGRALIZADO"), "R$ 120,00");

    // "-->" folds the editor panel to its button and back.
    QWidget* fields = page->pnlEdita->findChild<QWidget*>("pnlEditaCampos");
    ASSERT_NE(fields, nullptr);
    struct Fold {
        int width;
        const char* caption;
        bool fieldsShown;
    };
    // From 174 pixels, the first click folds to 22 with caption "<--" and fields hidden, the
    // second unfolds, and the third folds again.
    const Fold folds[] = {{22, "<--", false}, {174, "-->", true}, {22, "<--", false}};
    EXPECT_EQ(page->pnlEdita->width(), 174);
    {
        // Shown, the grid and the panel already fill the row.
        auto* upper = qobject_cast<QSplitter*>(page->pnlEdita->parentWidget());
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(grid->width() + page->pnlEdita->width() + upper->handleWidth(), upper->width());
    }
    for (const Fold& f : folds) {
        page->cxButton3->click();
        // processEvents lets the splitter lay out the new sizes before they are measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(page->pnlEdita->width(), f.width);
        EXPECT_EQ(page->cxButton3->text(), f.caption);
        EXPECT_EQ(fields->isVisible(), f.fieldsShown);
        // No empty band: the grid and the panel fill the row between them.
        auto* upper = qobject_cast<QSplitter*>(page->pnlEdita->parentWidget());
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(grid->width() + page->pnlEdita->width() + upper->handleWidth(), upper->width());
    }
}

namespace {
// Entries with long names and histories, on an account with a long name.
QStringList wideRows()
{
    // The long names, histories and account make the widest cells, and every ledger entry moves to
    // account 2.
    QStringList rows = ledgerRows();
    rows << "update FORNECEDOR set NOME = 'Supermercado Central dos Amigos' where CODIGO = 1"
         << "update TITULOS set BANCO = 2, HISTORICO = 'Parcela do financiamento do "
            "apartamento da praia, com juros e correção monetária'"
         << "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "BANCO) values (1, 1, 'P', '2024-03-05', 1234.5, 'Aluguel do escritório', 2)";
    return rows;
}
}  // namespace

// On a 1366x768 screen (less a title bar) every page's tab shows its icon and whole caption
// without scroll arrows, every ledger column is in sight, and so are the balance summary and the
// mascot.
TEST_F(PagesTest, MainWindowFitsASmallScreen)
{
    start(wideRows());
    w->resize(1366, 745);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    selectMonth(3, 2024);
    // The short wait lets the reloaded grid fit its columns before they are measured.
    QTest::qWait(50);

    auto* bar = qobject_cast<PageTabBar*>(w->cxpagecontrol2->tabBar());
    ASSERT_TRUE(bar);
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        // Each tab lies wholly inside the bar, shows its whole text and is at least as large as
        // the icon.
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
        EXPECT_EQ(bar->shownText(i).toStdString(), bar->tabText(i).toStdString());
        EXPECT_GE(bar->tabRect(i).width(), bar->iconSize().width());
        EXPECT_GE(bar->tabRect(i).height(), bar->iconSize().height());
    }
    // The bar's bottom edge lies within the window.
    EXPECT_LE(bar->mapTo(w.get(), bar->rect().bottomLeft()).y(), w->height());

    DataGrid* grid = w->ledgerPage()->cxGrid;
    // A horizontal maximum of 0 means no column lies beyond the view. The last column, LCK_BANCO,
    // ends inside the viewport and still has its best-fit width.
    EXPECT_EQ(grid->view()->horizontalScrollBar()->maximum(), 0);
    const int banco = grid->column(QStringLiteral("LCK_BANCO"))->modelColumn();
    QHeaderView* h = grid->header();
    EXPECT_LE(h->sectionViewportPosition(banco) + h->sectionSize(banco),
              grid->view()->viewport()->width());
    EXPECT_GE(h->sectionSize(banco), grid->bestFitWidth(banco));

    QPlainTextEdit* saldo = w->ledgerPage()->memSaldo;
    // A vertical maximum of 0 means the whole balance summary is in sight; its text is printed on
    // failure.
    EXPECT_EQ(saldo->verticalScrollBar()->maximum(), 0) << saldo->toPlainText().toStdString();
    QLabel* mascot = w->header()->Image1;
    // Image1 lies wholly inside the header.
    EXPECT_TRUE(w->header()->rect().contains(mascot->geometry()));
}

// The list pages give their free width to a text column, and the four navigators keep their
// buttons together at the left in one flat look and name the row in their delete question.
TEST_F(PagesTest, GridsTakeTheFreeWidthAndNavigatorsShareOneLook)
{
    start(wideRows());
    w->resize(1920, 1000);
    const std::pair<QWidget*, DataGrid*> grids[] = {
        {w->bankPage(), w->bankPage()->cxGrid3},
        {w->bankPage(), w->bankPage()->cxGrid1},
        {w->counterpartyPage(), w->counterpartyPage()->cxGrid2},
        {w->standardPage(), w->standardPage()->cxGrid4},
    };
    for (const auto& [page, grid] : grids) {
        SCOPED_TRACE(grid->objectName().toStdString());
        showPage(page);
        // showPage sets 1280x800, so the width is set again after it, and the wait lets the grid
        // take the new width.
        w->resize(1920, 1000);
        QTest::qWait(20);
        // A header length equal to the viewport width means the columns take all the free width,
        // with none left over and no scrolling.
        EXPECT_EQ(grid->header()->length(), grid->view()->viewport()->width());
    }

    selectMonth(3, 2024);
    // Every RecordNavigator found in the window is checked.
    for (RecordNavigator* nav : w->findChildren<RecordNavigator*>()) {
        SCOPED_TRACE(nav->objectName().toStdString());
        // The delete question names the current row on its second line.
        const QStringList question = nav->deleteQuestion().split(QLatin1Char('\r'));
        ASSERT_EQ(question.size(), 2);
        EXPECT_EQ(question[0], "Apagar registro?");
        EXPECT_FALSE(question[1].trimmed().isEmpty());
        // A wide navigator shows whether its buttons stay packed at the left instead of spreading
        // across the width.
        nav->resize(1800, nav->height());
        QTest::qWait(5);
        const QList<RecordNavigator::Button> shown = nav->visibleButtons();
        ASSERT_EQ(shown.size(), 5);
        // The first button starts within 4 pixels of the left edge, and each gap to the next
        // button is at most 4 pixels.
        EXPECT_LE(nav->button(shown.first())->x(), 4);
        for (int i = 0; i + 1 < shown.size(); ++i) {
            QToolButton* b = nav->button(shown[i]);
            EXPECT_LE(nav->button(shown[i + 1])->x() - (b->x() + b->width()), 4);
            EXPECT_TRUE(b->autoRaise());
        }
    }
}
