// The ledger page in the main window: its cell colours, a settled tick and the folding editor
// panel.
#include "PagesFixture.h"
#include "WidgetByName.h"

TEST_F(PagesTest, LedgerPageColoursEditsAndFoldsItsPanel)
{
    QStringList rows = ledgerRows();
    rows << "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO, BANCO) values (7, 1, 'P', '2024-03-28', 120, 'Internet', 'N', 1)";
    start(rows);
    showPage(w->ledgerPage());
    selectMonth(3, 2024);
    LedgerPage* page = w->ledgerPage();
    DataGrid* grid = widget<DataGrid>(*page, "cxGrid");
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
            EXPECT_EQ(shot.pixelColor(rect.left() + 2, rect.top() + 2), c.background) << r;
        }
    }

    // Ticking "Efet" on the payment of 120 and leaving the row settles it in full.
    ASSERT_TRUE(lanc.locate("CODIGO", 7));
    const int internet = lanc.recNo();
    QAbstractItemModel* model = grid->view()->model();
    ASSERT_TRUE(
        model->setData(grid->indexOfSourceRow(internet, modelColumn(grid, "EFETIVADO")), "S"));
    ASSERT_TRUE(model->submit());
    EXPECT_EQ(db.scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO = 7").toDouble(),
              120.0);
    EXPECT_EQ(db.scalar("select EFETIVADO from TITULOS where CODIGO = 7").toString(), "S");
    EXPECT_EQ(cellText(grid, internet, "VALOR_INTEGRALIZADO"), "R$ 120,00");

    // "-->" folds the editor panel to its button and back.
    QWidget* panel = widget<QWidget>(*page, "pnlEdita");
    QPushButton* fold = widget<QPushButton>(*page, "cxButton3");
    QWidget* fields = widget<QWidget>(*panel, "pnlEditaCampos");
    struct Fold {
        int width;
        const char* caption;
        bool fieldsShown;
    };
    const Fold folds[] = {{22, "<--", false}, {174, "-->", true}, {22, "<--", false}};
    EXPECT_EQ(panel->width(), 174);
    {
        // Shown, the grid and the panel already fill the row.
        auto* upper = qobject_cast<QSplitter*>(panel->parentWidget());
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(grid->width() + panel->width() + upper->handleWidth(), upper->width());
    }
    for (const Fold& f : folds) {
        fold->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->width(), f.width);
        EXPECT_EQ(fold->text(), f.caption);
        EXPECT_EQ(fields->isVisible(), f.fieldsShown);
        // No empty band: the grid and the panel fill the row between them.
        auto* upper = qobject_cast<QSplitter*>(panel->parentWidget());
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(grid->width() + panel->width() + upper->handleWidth(), upper->width());
    }
}

namespace {
QString shownBalance(const LedgerPage& page)
{
    return widget<QPlainTextEdit>(page, "memSaldo")->toPlainText();
}
}  // namespace

// The summary under the grid always says what the database holds for the month, whatever
// changed the month's money, and takes no typed text.
TEST_F(PagesTest, TheBalanceSummaryFollowsEveryChangeAndTakesNoTypedText)
{
    QStringList rows = ledgerRows();
    rows << "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO) values (1, 1, 'P', '2024-01-10', 700, 'Aluguel', 'N')";
    start(rows);
    showPage(w->ledgerPage());
    selectMonth(3, 2024);
    Ledger& ledger = w->core().ledger;
    ledger.recomputeBalance();
    const LedgerPage& page = *w->ledgerPage();
    auto isTrue = [&] {
        const QString shown = shownBalance(page);
        ledger.recomputeBalance();
        return shown == shownBalance(page);
    };
    struct Step {
        const char* name;
        const char* link;
    } steps[] = {{"Novo Mês", "cxLabel2"}, {"Marcar tudo Liquidado", "cxLabel1"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const QString before = shownBalance(page);
        prompter.answers = {true};
        QTest::mouseClick(widget<LinkLabel>(*w->header(), s.link), Qt::LeftButton);
        EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
        EXPECT_NE(shownBalance(page), before);
        EXPECT_TRUE(isTrue());
    }

    auto* memo = widget<QPlainTextEdit>(page, "memSaldo");
    EXPECT_FALSE(memo->focusPolicy() & Qt::TabFocus);
    memo->setFocus();
    const QString shown = memo->toPlainText();
    QTest::keyClicks(memo, "123");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Backspace);
    EXPECT_EQ(memo->toPlainText(), shown);
}

// A bill added while another month is shown is dated in that month, stays there and is counted
// in its summary.
TEST_F(PagesTest, ANewEntryLandsInTheMonthShown)
{
    start(ledgerRows());
    showPage(w->ledgerPage());
    LedgerPage* page = w->ledgerPage();
    // Two months ahead of today, through the header's month step.
    auto* forward = widget<QToolButton>(*w->header(), "cxButton2");
    QTest::mouseClick(forward, Qt::LeftButton);
    QTest::mouseClick(forward, Qt::LeftButton);
    const SelectedMonth shown = w->core().ledger.month();
    ASSERT_FALSE(shown == SelectedMonth::current());
    const QDate expected = shown.dayOf(QDate::currentDate());

    auto* navigator = widget<RecordNavigator>(*page, "DBNavigator1");
    QTest::mouseClick(navigator->button(RecordNavigator::Insert), Qt::LeftButton);
    RecordSet& lanc = w->core().data.IbLancamentos;
    ASSERT_EQ(lanc.state(), RecordSet::State::Insert);
    const DataGrid* grid = widget<DataGrid>(*page, "cxGrid");
    EXPECT_EQ(cellText(grid, lanc.recNo(), "DATA"), expected.toString("dd/MM/yyyy"));
    lanc["FORNECEDOR"].setValue(1);
    lanc["VALOR_PAGO"].setValue(321.0);
    QTest::mouseClick(navigator->button(RecordNavigator::Post), Qt::LeftButton);
    ASSERT_EQ(lanc.state(), RecordSet::State::Browse);
    EXPECT_TRUE(shownBalance(*page).contains("R$ 321,00"));

    // Still there after the month is read again.
    QTest::mouseClick(widget<QToolButton>(*w->header(), "cxButton1"), Qt::LeftButton);
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(lanc.recordCount(), 1);
    EXPECT_EQ(db.scalar("select DATA from TITULOS where VALOR_PAGO = 321").toDate(), expected);
}

// An income typed on a bill (the type left on "Pagar") is refused at "Gravar": the message, then
// the row stays as typed with the focus on the amount to move; "Cancelar" drops it.
TEST_F(PagesTest, ARefusedEntryKeepsWhatWasTypedUntilCancelled)
{
    start(ledgerRows());
    showPage(w->ledgerPage());
    selectMonth(3, 2024);
    LedgerPage* page = w->ledgerPage();
    DataGrid* grid = widget<DataGrid>(*page, "cxGrid");
    auto* navigator = widget<RecordNavigator>(*page, "DBNavigator1");
    RecordSet& lanc = w->core().data.IbLancamentos;
    const int rows = lanc.recordCount();

    QTest::mouseClick(navigator->button(RecordNavigator::Insert), Qt::LeftButton);
    ASSERT_EQ(lanc.state(), RecordSet::State::Insert);
    QAbstractItemModel* model = grid->view()->model();
    const int row = lanc.recNo();
    ASSERT_TRUE(model->setData(grid->indexOfSourceRow(row, modelColumn(grid, "LCK_FORNECEDOR")),
                               "Ana Souza"));
    ASSERT_TRUE(model->setData(grid->indexOfSourceRow(row, modelColumn(grid, "HISTORICO")),
                               "Venda do sofá"));
    ASSERT_TRUE(
        model->setData(grid->indexOfSourceRow(row, modelColumn(grid, "VALOR_RECEBIDO")), 50.0));
    QTest::mouseClick(navigator->button(RecordNavigator::Post), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.notices,
              QStringList{"Atenção contas do tipo Pagar, digite o valor na Coluna (  A Pagar )."
                          "\rOperação Cancelada!"});
    ASSERT_EQ(lanc.state(), RecordSet::State::Insert);
    EXPECT_EQ(cellText(grid, lanc.recNo(), "HISTORICO"), "Venda do sofá");
    EXPECT_EQ(cellText(grid, lanc.recNo(), "VALOR_RECEBIDO"), "R$ 50,00");
    EXPECT_EQ(QApplication::focusWidget(), grid->view());
    EXPECT_EQ(grid->view()->currentIndex().column(),
              grid->indexOfSourceRow(lanc.recNo(), modelColumn(grid, "VALOR_RECEBIDO")).column());
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), rows);

    QTest::mouseClick(navigator->button(RecordNavigator::Cancel), Qt::LeftButton);
    EXPECT_EQ(lanc.state(), RecordSet::State::Browse);
    EXPECT_EQ(lanc.recordCount(), rows);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), rows);
}

// The panel's history box stops at the 150 characters of its column: what is stored is what the
// box shows, nothing cut on the way.
TEST_F(PagesTest, ThePanelsHistoryStopsAtItsColumnsSize)
{
    start(ledgerRows());
    showPage(w->ledgerPage());
    selectMonth(3, 2024);
    LedgerPage* page = w->ledgerPage();
    auto* navigator = widget<RecordNavigator>(*page, "DBNavigator1");
    RecordSet& lanc = w->core().data.IbLancamentos;
    ASSERT_TRUE(lanc.first());
    const QVariant code = lanc["CODIGO"].value();
    auto* history = widget<QPlainTextEdit>(*page, "HISTORICO");
    history->setFocus();
    history->selectAll();
    QTest::keyClicks(history, QString(140, QLatin1Char('a')) + QStringLiteral("0123456789XYZ"));
    EXPECT_EQ(history->toPlainText(), QString(140, QLatin1Char('a')) + "0123456789");
    QTest::mouseClick(navigator->button(RecordNavigator::Post), Qt::LeftButton);
    ASSERT_EQ(lanc.state(), RecordSet::State::Browse);
    EXPECT_EQ(
        db.scalar(
              QStringLiteral("select HISTORICO from TITULOS where CODIGO = %1").arg(code.toInt()))
            .toString(),
        history->toPlainText());
}
