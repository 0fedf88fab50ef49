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
