// The main window's list pages together over a real database: every page's grid columns and
// navigator, the window on a small screen, and the free width and one look of every page.
#include "PagesFixture.h"
#include "WidgetByName.h"

#include "storage/ui/GridBinding.h"

namespace {

const char* const kPrintHint = "Abre o Gerenciador de impressão com base nos dados na tela";

// Joins each column's field name in the grid's column order, so comparing with an expected list
// checks both which columns exist and their order. A grid with no columns gives an empty list.
QStringList fieldsOf(const DataGrid* g)
{
    QStringList out;
    for (int i = 0; i < g->columnCount(); ++i)
        out << g->columnAt(i)->field();
    return out;
}

// Walks the columns the same way as fieldsOf, but collects each column's own caption. The header
// the view draws is checked separately in the test.
QStringList captionsOf(const DataGrid* g)
{
    QStringList out;
    for (int i = 0; i < g->columnCount(); ++i)
        out << g->columnAt(i)->caption();
    return out;
}

// Goes through every button index from 0 to kButtonCount - 1 and keeps the text of those not
// hidden. The result follows the enum's order, so the expected list must be in that order too.
QStringList shownButtons(const RecordNavigator* n)
{
    QStringList out;
    for (int b = 0; b < RecordNavigator::kButtonCount; ++b)
        if (!n->button(RecordNavigator::Button(b))->isHidden())
            out << n->button(RecordNavigator::Button(b))->text();
    return out;
}

}  // namespace

TEST_F(PagesTest, GridsShowTheirColumnsInOrderAndNavigatorsTheirFiveButtons)
{
    start();
    const LedgerPage* ledger = w->ledgerPage();
    const StandardPage* standard = w->standardPage();
    const BankPage* bank = w->bankPage();
    const CounterpartyPage* counterparty = w->counterpartyPage();
    // One row per grid: its fields and captions in display order, and whether it is read-only and
    // shows a footer.
    struct Case {
        const char* name;
        const DataGrid* grid;
        QStringList fields;
        QStringList captions;
        bool readOnly;
        bool footer;
    };
    // The bank page holds two grids, accounts (cxGrid3) and statement (cxGrid1), so four pages
    // give five cases. The ledger's TIPO column has an empty caption. The statement has two
    // columns both captioned "Efetivado", so captions alone cannot identify a column.
    const Case cases[] = {
        {"ledger",
         widget<DataGrid>(*ledger, "cxGrid"),
         {"TIPO", "LCK_TIPO", "EFETIVADO", "LCK_FORNECEDOR", "DATA", "VALOR_PAGO", "VALOR_RECEBIDO",
          "VALOR_INTEGRALIZADO", "HISTORICO", "LCK_BANCO"},
         {"", "Tipo", "Efet", "Fornecedor/Cliente", "Data", "A Pagar", "A Receber", "Liquidado",
          "Histórico", "Banco"},
         false,
         false},
        {"standard entries",
         widget<DataGrid>(*standard, "cxGrid4"),
         {"LCK_TIPO", "LCK_FORNECEDOR", "DATA", "VALOR_PAGO", "HISTORICO", "PARCELAS",
          "PARCELA_ATUAL", "calc_parcelatotal", "LCK_BANCO"},
         {"Descrição Tipo", "Nome Fornecedor", "Data", "Valor", "Histórico", "Parcelas",
          "Parcela Atual", "Falta Ainda....", "Banco"},
         false,
         true},
        {"accounts",
         widget<DataGrid>(*bank, "cxGrid3"),
         {"BANCO", "AGENCIA", "NUMEROCONTA", "LIMITE", "DATAABERTURA", "SALDOINICIAL", "CAIXA"},
         {"Banco", "Agência", "Numero da Conta", "Limite", "Data Abertura", "Saldo Inicial",
          "Caixa"},
         false,
         false},
        {"statement",
         widget<DataGrid>(*bank, "cxGrid1"),
         {"LCK_FORNECEDOR", "DATA", "VALOR_PAGO", "VALOR_RECEBIDO", "EFETIVADO",
          "VALOR_INTEGRALIZADO", "HISTORICO"},
         {"Fornecedor/Cliente", "Data", "Saida", "Entrada", "Efetivado", "Efetivado", "Histórico"},
         true,
         true},
        {"counterparties",
         widget<DataGrid>(*counterparty, "cxGrid2"),
         {"CODIGO", "NOME", "TELEFONE", "EMAIL", "CNPJ_CPF"},
         {"Código", "Nome", "Telefone", "e-mail", "CNPJ ou CPF ( Controle IR)"},
         false,
         false},
    };
    for (const Case& c : cases) {
        // Makes any failure below report which grid it came from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fieldsOf(c.grid), c.fields);
        EXPECT_EQ(captionsOf(c.grid), c.captions);
        // The header the user sees carries the same captions, in the same order.
        QStringList header;
        // Each field is mapped to its model column through column(f)->modelColumn(), so the header
        // text is read by field and not by position. This is needed because the model's column
        // order and the display order need not match, and because captions repeat.
        for (const QString& f : c.fields)
            header << c.grid->view()
                          ->model()
                          ->headerData(c.grid->column(f)->modelColumn(), Qt::Horizontal)
                          .toString();
        // Comparing with c.captions checks that the model's header data agrees with the captions
        // the grid holds.
        EXPECT_EQ(header, c.captions);
        EXPECT_EQ(c.grid->isReadOnly(), c.readOnly);
        EXPECT_EQ(c.grid->isFooterVisible(), c.footer);
        // No grid shows a group-by area, and every grid shows its row indicator.
        EXPECT_FALSE(c.grid->isGroupByAreaVisible());
        EXPECT_TRUE(c.grid->isRowIndicatorVisible());
    }
    // The footer of the standard entries closes the list without sums.
    EXPECT_TRUE(
        widget<DataGrid>(*standard, "cxGrid4")->summaries(DataGrid::Placement::Footer).isEmpty());

    // The buttons each page's navigator must show, in the order shownButtons returns them.
    const QStringList five{"Novo", "Apagar", "Alterar", "Gravar", "Cancelar"};
    // Each navigator works on the model its page's grid shows.
    const struct {
        // The navigator, the grid it serves and the record set the page's data comes from.
        const RecordNavigator* navigator;
        const DataGrid* grid;
        const RecordSet* recordSet;
    } navigators[] = {
        {widget<RecordNavigator>(*ledger, "DBNavigator1"), widget<DataGrid>(*ledger, "cxGrid"),
         &w->core().data.IbLancamentos},
        {widget<RecordNavigator>(*standard, "DBNavigator3"), widget<DataGrid>(*standard, "cxGrid4"),
         &w->core().data.ibLancFixo},
        {widget<RecordNavigator>(*bank, "DBNavigator4"), widget<DataGrid>(*bank, "cxGrid3"),
         &w->core().data.ibBanco},
        {widget<RecordNavigator>(*counterparty, "DBNavigator2"),
         widget<DataGrid>(*counterparty, "cxGrid2"), &w->core().data.ibFornecedor},
    };
    // Each navigator must work on the very model object the grid's binding reports, and that model
    // must wrap the named record set from core().data.
    for (const auto& n : navigators) {
        SCOPED_TRACE(n.navigator->objectName().toStdString());
        EXPECT_EQ(shownButtons(n.navigator), five);
        // ASSERT stops the test here, so the model() calls below never run on a null model.
        ASSERT_NE(n.navigator->model(), nullptr);
        EXPECT_EQ(n.navigator->model(), GridBinding::modelOf(*n.grid));
        EXPECT_EQ(n.navigator->model()->recordSet(), n.recordSet);
    }

    // Each page has its own print link with the same text and the shared tooltip.
    for (const LinkLabel* print :
         {widget<LinkLabel>(*ledger, "cxLabel3"), widget<LinkLabel>(*standard, "cxLabel8"),
          widget<LinkLabel>(*bank, "cxLabel10"), widget<LinkLabel>(*counterparty, "cxLabel7")}) {
        EXPECT_EQ(print->text(), "Imprimir");
        EXPECT_EQ(print->toolTip(), kPrintHint);
    }
    // The bank page's notice is two lines joined by a newline.
    EXPECT_EQ(widget<QLabel>(*bank, "lblAviso")->text(),
              "Os lançamentos abaixo são apenas para conferencia com o Extrato bancário\n"
              "Para atualizar utilize a guia Mensal");
    // The replication's month boxes and button belong to the page but are never shown.
    for (const QWidget* hidden : std::initializer_list<const QWidget*>{
             widget<QLineEdit>(*standard, "edtMes"), widget<QLineEdit>(*standard, "etdAno"),
             widget<QPushButton>(*standard, "BitBtn3"), widget<QLabel>(*standard, "lblMes"),
             widget<QLabel>(*standard, "lblBarra")})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // The page title stays visible while the month controls around it are hidden.
    EXPECT_FALSE(widget<QLabel>(*standard, "title")->isHidden());
}

namespace {
// Entries with long names and histories, on an account with a long name.
QStringList wideRows()
{
    // Starts from the fixture's ledger rows and lengthens the text. Supplier 1 gets a long name,
    // every TITULOS row (the update has no where clause) moves to bank 2 with a long history, and
    // one standard entry dated March 2024 is added.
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
    // The wide rows load before the window is sized, so column widths are worked out on long
    // texts.
    start(wideRows());
    // 1366 wide, and 745 high: 768 less a title bar.
    w->resize(1366, 745);
    w->show();
    // Geometry is only real once the window is exposed. Without this wait the rect checks below
    // would measure an unlaid window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // March 2024 is the month of the rows added in wideRows.
    selectMonth(3, 2024);
    // Lets pending layout and resize events run before anything is measured.
    QTest::qWait(50);

    // qobject_cast yields null if the tab bar is not a PageTabBar, and the assert then stops the
    // test.
    auto* bar = qobject_cast<PageTabBar*>(widget<PageControl>(*w, "cxpagecontrol2")->tabBar());
    ASSERT_TRUE(bar);
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        // A tab lying wholly inside the bar's rect means the bar needs no scroll arrows for it.
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
        // The text actually drawn equals the full caption, so nothing was elided.
        EXPECT_EQ(bar->shownText(i).toStdString(), bar->tabText(i).toStdString());
        EXPECT_GE(bar->tabRect(i).width(), bar->iconSize().width());
        EXPECT_GE(bar->tabRect(i).height(), bar->iconSize().height());
    }
    // The bar's bottom edge, mapped into window coordinates, must be within the window's height.
    EXPECT_LE(bar->mapTo(w.get(), bar->rect().bottomLeft()).y(), w->height());

    DataGrid* grid = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    // A horizontal scroll bar maximum of 0 means every column fits without scrolling.
    EXPECT_EQ(grid->view()->horizontalScrollBar()->maximum(), 0);
    const int banco = grid->column(QStringLiteral("LCK_BANCO"))->modelColumn();
    QHeaderView* h = grid->header();
    // The Banco column's right edge must lie within the viewport.
    EXPECT_LE(h->sectionViewportPosition(banco) + h->sectionSize(banco),
              grid->view()->viewport()->width());
    // The amounts and dates are whole; the text columns gave way.
    for (const char* f : {"DATA", "VALOR_PAGO", "VALOR_RECEBIDO", "VALOR_INTEGRALIZADO"}) {
        const int c = grid->column(QString::fromLatin1(f))->modelColumn();
        // Dates and amounts get at least their best-fit width; only the text columns were shrunk.
        EXPECT_GE(h->sectionSize(c), grid->bestFitWidth(c)) << f;
    }

    QPlainTextEdit* saldo = widget<QPlainTextEdit>(*w->ledgerPage(), "memSaldo");
    // No vertical scroll range means the whole balance summary shows. On failure its text is
    // printed.
    EXPECT_EQ(saldo->verticalScrollBar()->maximum(), 0) << saldo->toPlainText().toStdString();
    QLabel* mascot = widget<QLabel>(*w->header(), "Image1");
    EXPECT_TRUE(w->header()->rect().contains(mascot->geometry()));
}

// The list pages give their free width to a text column, and the four navigators keep their
// buttons together at the left in one flat look and name the row in their delete question.
TEST_F(PagesTest, GridsTakeTheFreeWidthAndNavigatorsShareOneLook)
{
    start(wideRows());
    // The first resize sets the size before the loop. Each page is then resized again once shown,
    // so its grid is laid out at 1920 wide.
    w->resize(1920, 1000);
    const std::pair<QWidget*, DataGrid*> grids[] = {
        {w->bankPage(), widget<DataGrid>(*w->bankPage(), "cxGrid3")},
        {w->bankPage(), widget<DataGrid>(*w->bankPage(), "cxGrid1")},
        {w->counterpartyPage(), widget<DataGrid>(*w->counterpartyPage(), "cxGrid2")},
        {w->standardPage(), widget<DataGrid>(*w->standardPage(), "cxGrid4")},
    };
    for (const auto& [page, grid] : grids) {
        SCOPED_TRACE(grid->objectName().toStdString());
        showPage(page);
        w->resize(1920, 1000);
        QTest::qWait(20);
        // A header length equal to the viewport width means the columns fill exactly the free
        // width, with no gap and no overflow.
        EXPECT_EQ(grid->header()->length(), grid->view()->viewport()->width());
    }

    // Selecting a month gives each navigator a current row to name in its delete question.
    selectMonth(3, 2024);
    // This finds every navigator in the window, not just the four checked in the first test.
    for (RecordNavigator* nav : w->findChildren<RecordNavigator*>()) {
        SCOPED_TRACE(nav->objectName().toStdString());
        // The delete question names the current row on its second line.
        const QStringList question = nav->deleteQuestion().split(QLatin1Char('\r'));
        // The question must be exactly two lines: the fixed prompt and the row's name.
        ASSERT_EQ(question.size(), 2);
        EXPECT_EQ(question[0], "Apagar registro?");
        EXPECT_FALSE(question[1].trimmed().isEmpty());
        // At 1800 wide any spreading of the buttons would show as a gap.
        nav->resize(1800, nav->height());
        QTest::qWait(5);
        const QList<RecordNavigator::Button> shown = nav->visibleButtons();
        ASSERT_EQ(shown.size(), 5);
        // The first visible button sits within 4 pixels of the left edge.
        EXPECT_LE(nav->button(shown.first())->x(), 4);
        for (int i = 0; i + 1 < shown.size(); ++i) {
            QToolButton* b = nav->button(shown[i]);
            // The gap from each button's right edge to the next button is at most 4 pixels.
            // autoRaise gives the flat look.
            EXPECT_LE(nav->button(shown[i + 1])->x() - (b->x() + b->width()), 4);
            EXPECT_TRUE(b->autoRaise());
        }
    }
}
