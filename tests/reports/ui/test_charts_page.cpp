// The charts page under the offscreen platform, over a real database: its controls, when it
// rebuilds, what the charts draw, the pivot grid and the pivot chart's tool bar.
#include "DataModuleFixture.h"
#include "../QtPrinters.h"
#include "WidgetByName.h"

#include "base/ui/RadioGroup.h"
#include "ledger/SelectedMonth.h"
#include "reports/ChartsData.h"
#include "reports/ui/ChartsPage.h"
#include "reports/ui/CounterpartyChart.h"
#include "reports/ui/DimensionPanel.h"
#include "reports/ui/PivotChart.h"
#include "reports/ui/PivotGrid.h"
#include "reports/ui/PivotModel.h"

#include <QAbstractBarSeries>
#include <QCategoryAxis>
#include <QScrollBar>
#include <QSet>
#include <QBarSet>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Axis = PivotCube::Axis;

// Makes one insert into TITULOS per tuple of counterparty code, type, date and amount, with codes
// numbered on from first. Type "R" stores the amount as VALOR_RECEBIDO and every other type as
// VALOR_PAGO. Every entry is open ('N') and on bank 1. The .arg(tipo, data) call fills %4 and %5
// together.
QStringList entries(int first, const QList<std::tuple<int, const char*, const char*, double>>& rows)
{
    QStringList s;
    for (const auto& [fornecedor, tipo, data, valor] : rows)
        s << QString(
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, %1, EFETIVADO, BANCO) "
                 "values (%2, %3, '%4', '%5', %6, 'N', 1)")
                 .arg(QString(tipo) == "R" ? "VALOR_RECEBIDO" : "VALOR_PAGO")
                 .arg(first++)
                 .arg(fornecedor)
                 .arg(tipo, data)
                 .arg(valor);
    return s;
}

// March 2024: Ana pays 300 and 100, Bruno 600 and receives 50; Bruno paid 40 in February.
QStringList pageLedger()
{
    // Per month, counterparty 1 pays 300 + 100 = 400 and counterparty 2 pays 600, so the month's
    // pay chart is {400, 600}; over all months counterparty 2 adds the 40 paid the month before,
    // giving {400, 640}.
    return QStringList{"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana')",
                       "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Bruno')"} +
           entries(1, {{1, "P", "2024-03-05", 300},
                       {1, "P", "2024-03-20", 100},
                       {2, "P", "2024-03-07", 600},
                       {2, "R", "2024-03-09", 50},
                       {2, "P", "2024-02-11", 40}});
}

// Each page as "objectName:tab text", so one comparison checks both which widget sits on a tab and
// its caption, in tab order.
QStringList tabs(const QTabWidget* t)
{
    QStringList out;
    for (int i = 0; i < t->count(); ++i)
        out << t->widget(i)->objectName() + ":" + t->tabText(i);
    return out;
}

QStringList items(const RadioGroup* g)
{
    QStringList out;
    for (int i = 0; i < g->count(); ++i)
        out << g->item(i)->text();
    return out;
}

// Each test builds the page itself with build(), because the database must be filled before the
// page is made over it.
class ChartsPageTest : public DataModuleTest {
protected:
    // Shows the page and processes events before Controls looks up the child widgets, so layout
    // and sizes are settled. Controls keeps raw pointers into this page and must be rebuilt
    // whenever page is replaced.
    void build(const QStringList& fixture = pageLedger())
    {
        open(fixture);
        page = std::make_unique<ChartsPage>(dm, month);
        page->resize(1000, 700);
        page->show();
        QApplication::processEvents();
        ui = std::make_unique<Controls>(*page);
    }
    // The statements are read off the window's thread: the window goes on until they come.
    void settle()
    {
        // Polls for up to 20 seconds while the page's data reports a reading in progress;
        // processEvents afterwards delivers the results posted back to the window so the charts
        // and grid show them.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->data().reading(); }, 20000));
        QApplication::processEvents();
    }
    // Every model cell's display text, one string per row joined by '|', so header bands, member
    // labels, values and totals are all checked as plain text.
    QStringList cells()
    {
        PivotModel* m = ui->HierCubeGrid1->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c)
                row << m->index(r, c).data().toString();
            out << row.join('|');
        }
        return out;
    }

    // The page's controls, by their names.
    struct Controls {
        explicit Controls(const ChartsPage& p)
            : cbSoNomes(widget<RadioGroup>(p, "cbSoNomes")),
              rgTipoConta(widget<RadioGroup>(p, "rgTipoConta")),
              pnlNavega(widget<QWidget>(p, "pnlNavega")),
              cxpagecontrol3(widget<QTabWidget>(p, "cxpagecontrol3")),
              cxTabSheet2(widget<QWidget>(p, "cxTabSheet2")),
              cxTabSheet6(widget<QWidget>(p, "cxTabSheet6")),
              cxTabSheet13(widget<QWidget>(p, "cxTabSheet13")),
              DBChart2(widget<CounterpartyChart>(p, "DBChart2")),
              DBChart1(widget<CounterpartyChart>(p, "DBChart1")),
              DBChart4(widget<CounterpartyChart>(p, "DBChart4")),
              DBChart3(widget<CounterpartyChart>(p, "DBChart3")),
              cxpagecontrol4(widget<QTabWidget>(p, "cxpagecontrol4")),
              HierCubeGrid1(widget<PivotGrid>(p, "HierCubeGrid1")),
              xChart(widget<PivotChart>(p, "xChart"))
        {
        }
        RadioGroup* cbSoNomes;
        RadioGroup* rgTipoConta;
        QWidget* pnlNavega;
        QTabWidget* cxpagecontrol3;
        QWidget* cxTabSheet2;
        QWidget* cxTabSheet6;
        QWidget* cxTabSheet13;
        CounterpartyChart* DBChart2;
        CounterpartyChart* DBChart1;
        CounterpartyChart* DBChart4;
        CounterpartyChart* DBChart3;
        QTabWidget* cxpagecontrol4;
        PivotGrid* HierCubeGrid1;
        PivotChart* xChart;
    };

    // The page reads this month at each rebuild, so reassigning it in a test takes effect at the
    // next cxTabSheet4Show().
    SelectedMonth month{3, 2024};
    std::unique_ptr<ChartsPage> page;
    std::unique_ptr<Controls> ui;
};

TEST_F(ChartsPageTest, ControlsAndSubPagesInOrderRecordSetsClosedUntilShown)
{
    // Only building and showing the page happens here; cxTabSheet4Show() is never called, so
    // nothing has been read yet.
    build();
    EXPECT_EQ(ui->cbSoNomes->title(), "Periodo");
    EXPECT_EQ(items(ui->cbSoNomes), QStringList({"Mês Selecionado", "Todos os Meses"}));
    EXPECT_EQ(ui->rgTipoConta->title(), "Tipo");
    EXPECT_EQ(items(ui->rgTipoConta), QStringList({"Pagar", "Receber", "Empréstimos Pagos",
                                                   "Empréstimos Recebidos", "Tudo"}));
    EXPECT_EQ(ui->cbSoNomes->itemIndex(), 0);
    EXPECT_EQ(ui->rgTipoConta->itemIndex(), 0);
    EXPECT_EQ(tabs(ui->cxpagecontrol3),
              QStringList({"cxTabSheet2:Gráficos", "cxTabSheet6:Pizza", "cxTabSheet13:Barras",
                           "cxTabSheet15:Super Análise"}));
    EXPECT_EQ(tabs(ui->cxpagecontrol4),
              QStringList({"cxTabSheet16:Dados", "cxTabSheet17:Gráfico"}));
    EXPECT_EQ(ui->DBChart2->parentWidget(), ui->cxTabSheet2);
    EXPECT_EQ(ui->DBChart1->parentWidget(), ui->cxTabSheet2);
    // The bar chart sits above the pie on the first sub-page.
    EXPECT_LT(ui->DBChart2->y(), ui->DBChart1->y());
    // On a page of a small screen's height the bars take more than half of it, the pie at most
    // its 286 pixels.
    page->resize(1300, 640);
    QApplication::processEvents();
    EXPECT_LE(ui->DBChart1->height(), 286);
    EXPECT_GE(ui->DBChart2->height(), page->height() / 2);
    EXPECT_EQ(ui->DBChart4->parentWidget(), ui->cxTabSheet6);
    EXPECT_EQ(ui->DBChart3->parentWidget(), ui->cxTabSheet13);
    EXPECT_EQ(ui->pnlNavega->palette().color(QPalette::Window), QColor(Qt::white));

    // The chart and comparison record sets stay closed and the cube empty until the page is first
    // visited.
    EXPECT_FALSE(dm.IBpgarGrafico.active());
    EXPECT_FALSE(dm.ibcompara.active());
    EXPECT_TRUE(page->data().cube().isEmpty());
}

TEST_F(ChartsPageTest, RebuiltOnEachVisitAndChoiceOnly)
{
    build();
    // Moving both tab widgets off their first page first lets the visit below show that it resets
    // them to page 0.
    ui->cxpagecontrol3->setCurrentIndex(3);
    ui->cxpagecontrol4->setCurrentIndex(1);
    page->cxTabSheet4Show();
    settle();
    EXPECT_EQ(ui->cxpagecontrol3->currentIndex(), 0);
    EXPECT_EQ(ui->cxpagecontrol4->currentIndex(), 0);
    EXPECT_EQ(ui->DBChart2->labels(), QStringList({"Ana", "Bruno"}));
    EXPECT_EQ(ui->DBChart2->values(), std::vector<double>({400, 600}));

    // A new entry shows only after the next choice or visit.
    db.exec(entries(10, {{1, "P", "2024-03-25", 500}}));
    QApplication::processEvents();
    EXPECT_EQ(ui->DBChart2->values(), std::vector<double>({400, 600}));
    ui->cbSoNomes->item(1)->click();
    settle();
    EXPECT_EQ(ui->DBChart2->values(), std::vector<double>({900, 640}));
    EXPECT_FALSE(ui->pnlNavega->isVisible());
    // "Receber" leaves only the single receipt of 50.
    ui->rgTipoConta->item(1)->click();
    settle();
    EXPECT_EQ(ui->DBChart2->values(), std::vector<double>({50}));
    ui->cbSoNomes->item(0)->click();
    settle();
    EXPECT_TRUE(ui->pnlNavega->isVisible());
    // The month's range reaches the query as its first and last day, written month first.
    EXPECT_TRUE(dm.IBpgarGrafico.selectText().contains("'03/01/2024' and '03/31/2024'"));
    // The month is read at each rebuild.
    ui->rgTipoConta->item(0)->click();
    settle();
    // In the month before, only counterparty 2 has an entry, so its name is the single label.
    month = SelectedMonth(2, 2024);
    page->cxTabSheet4Show();
    settle();
    EXPECT_TRUE(dm.IBpgarGrafico.selectText().contains("'02/01/2024' and '02/29/2024'"));
    EXPECT_EQ(ui->DBChart2->labels(), QStringList({"Bruno"}));

    // The data side closed (backup, restore): charts and pivot empty until the next visit.
    ASSERT_FALSE(page->data().cube().isEmpty());
    // Closing the record sets from the data side empties the charts and the cube at once, without
    // waiting for a visit.
    dm.closeRecordSets();
    EXPECT_TRUE(ui->DBChart2->labels().isEmpty());
    EXPECT_TRUE(page->data().cube().isEmpty());
    page->cxTabSheet4Show();
    settle();
    EXPECT_EQ(ui->DBChart2->labels(), QStringList({"Bruno"}));
    EXPECT_FALSE(page->data().cube().isEmpty());
}

TEST_F(ChartsPageTest, AReadingShowsItsStripAndCancelarGoesBackToTheChoicesShown)
{
    build();
    page->cxTabSheet4Show();
    settle();
    // pnlLendo is the strip shown while a reading is in progress.
    auto* strip = widget<QWidget>(*page, "pnlLendo");
    EXPECT_FALSE(strip->isVisible());
    ui->cbSoNomes->item(1)->click();
    ASSERT_TRUE(page->data().reading());
    EXPECT_TRUE(strip->isVisible());
    // Cancelar hides the strip and restores the period choice and the navigation panel that were
    // shown before the click.
    widget<QPushButton>(*page, "btnCancelar")->click();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(ui->cbSoNomes->itemIndex(), 0);
    EXPECT_TRUE(ui->pnlNavega->isVisible());
    // Gives the cancelled reading time to end before settle() waits on reading().
    QTest::qWait(100);
    settle();
    // The charts still show the month, and the next choice reads again.
    EXPECT_EQ(ui->DBChart2->values(), std::vector<double>({400, 600}));
    ui->cbSoNomes->item(1)->click();
    settle();
    // The choice reads again after the cancel: {400, 640} is the all-months total of the default
    // fixture.
    EXPECT_EQ(ui->DBChart2->values(), std::vector<double>({400, 640}));
    EXPECT_FALSE(strip->isVisible());
}

TEST_F(ChartsPageTest, ChartsDrawEachRowWithMarksAndLegendsAsSet)
{
    build();
    page->cxTabSheet4Show();
    settle();
    // Bars and pie of the first sub-page: percentage before the label in the bar legend.
    EXPECT_EQ(ui->DBChart2->markTexts(), QStringList({"Ana 40,0%", "Bruno 60,0%"}));
    EXPECT_EQ(ui->DBChart2->legendTexts(), QStringList({"40,0% Ana", "60,0% Bruno"}));
    EXPECT_EQ(ui->DBChart1->markTexts(), QStringList({"Ana", "Bruno"}));
    EXPECT_EQ(ui->DBChart1->legendTexts(), QStringList({"Ana", "Bruno"}));
    // One bar set per row, so one colour per bar.
    auto* bars = qobject_cast<QAbstractBarSeries*>(ui->DBChart2->chart()->series().value(0));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->count(), 2);
    // Compares the last gradient stop of each bar set's brush, so two rows give two different
    // colours.
    EXPECT_NE(bars->barSets().at(0)->brush().gradient()->stops().last().second,
              bars->barSets().at(1)->brush().gradient()->stops().last().second);

    // The other sub-pages draw when they come into view.
    EXPECT_TRUE(ui->DBChart4->stale());
    ui->cxpagecontrol3->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_FALSE(ui->DBChart4->stale());
    EXPECT_EQ(ui->DBChart4->markTexts(), QStringList({"Ana 40,0%", "Bruno 60,0%"}));
    EXPECT_EQ(ui->DBChart4->legendTexts(), QStringList({"40,0% Ana", "60,0% Bruno"}));
    ui->cxpagecontrol3->setCurrentIndex(2);
    QApplication::processEvents();
    // The third sub-page marks the amounts in money and keeps the plain names in the legend.
    EXPECT_EQ(ui->DBChart3->markTexts(), QStringList({"R$ 400", "R$ 600"}));
    EXPECT_EQ(ui->DBChart3->legendTexts(), QStringList({"Ana", "Bruno"}));
}

// A month of 40 counterparties paying from R$ 1 to R$ 100.000, in the order of their names.
QStringList crowdedMonth()
{
    QStringList s;
    QList<std::tuple<int, const char*, const char*, double>> rows;
    for (int i = 1; i <= 40; ++i) {
        s << QStringLiteral("insert into FORNECEDOR (CODIGO, NOME) values (%1, 'Fornecedor %2')")
                 .arg(i)
                 .arg(i, 2, 10, QLatin1Char('0'));
        // Amount is 100000^((i % 13) / 12), rounded: i = 13, 26 and 39 give 1, i = 12, 25 and 38
        // give 100000, and i = 1 gives 2.61, rounded to 3, which is the hover text checked below.
        rows.append({i, "P", "2024-03-10", std::round(std::pow(100000.0, (i % 13) / 12.0))});
    }
    return s + entries(1, rows);
}

TEST_F(ChartsPageTest, CrowdedMonthKeepsMarksApartAndEveryNameFound)
{
    build(crowdedMonth());
    // A page of a common laptop screen's size, where 40 marks cannot all fit.
    page->resize(1366, 680);
    page->cxTabSheet4Show();
    settle();
    for (int sub = 0; sub < 3; ++sub) {
        ui->cxpagecontrol3->setCurrentIndex(sub);
        QApplication::processEvents();
        // Only the charts of the current sub-page are visible, so each pass checks the bar and pie
        // pair or the single chart of that page.
        for (CounterpartyChart* chart : page->findChildren<CounterpartyChart*>()) {
            if (!chart->isVisible())
                continue;
            SCOPED_TRACE(chart->objectName().toStdString());
            ASSERT_EQ(chart->labels().size(), 40);
            // Points stay in the order of the rows.
            EXPECT_EQ(chart->labels().first(), "Fornecedor 01");
            EXPECT_EQ(chart->labels().last(), "Fornecedor 40");
            // No two marks cover each other; marks left out are still told under the mouse.
            const auto marks = chart->placedMarks();
            EXPECT_FALSE(marks.isEmpty());
            // At least one mark is placed but fewer than 40, so the layout does leave some out.
            EXPECT_LT(marks.size(), 40);
            for (int a = 0; a < marks.size(); ++a)
                for (int b = a + 1; b < marks.size(); ++b)
                    EXPECT_FALSE(marks[a].box.intersects(marks[b].box))
                        << marks[a].point << " " << marks[b].point;
            // Point 0's 3 is too small a share of the month's total to show above 0,0%.
            EXPECT_EQ(chart->hoverText(0), "Fornecedor 01: R$ 3,00 (0,0%)");
            // Every name has its line in the legend, which scrolls.
            const auto* legend = widget<QListWidget>(*chart, "legend");
            ASSERT_EQ(legend->count(), 40);
            EXPECT_EQ(legend->item(39)->text(), chart->legendTexts().at(39));
            // A positive scroll maximum shows the 40 lines do not fit in the legend's height.
            EXPECT_GT(legend->verticalScrollBar()->maximum(), 0);
        }
    }
    // The bars' axis is in money as written here.
    QStringList axis;
    for (QAbstractAxis* a : ui->DBChart2->chart()->axes(Qt::Vertical))
        if (auto* c = qobject_cast<QCategoryAxis*>(a))
            axis = c->categoriesLabels();
    // The vertical axis runs from R$ 0 up to the largest amount, R$ 100.000.
    EXPECT_TRUE(axis.contains("R$ 100.000")) << axis.join(" | ").toStdString();
    EXPECT_TRUE(axis.contains("R$ 0"));
}

TEST(CounterpartyChartColours, NeighboursDifferAndNoTwoOfAHundredAlike)
{
    QSet<QRgb> seen;
    for (int i = 0; i < 100; ++i) {
        // Colours by point index: no two of the first 100 repeat, and neighbours differ in hue by
        // at least 60 degrees, measured the short way round the hue circle.
        const QColor c = CounterpartyChart::pointColour(i);
        EXPECT_FALSE(seen.contains(c.rgb())) << i;
        seen.insert(c.rgb());
        const QColor next = CounterpartyChart::pointColour(i + 1);
        const int hueApart = std::abs(c.hsvHue() - next.hsvHue());
        EXPECT_GE(std::min(hueApart, 360 - hueApart), 60) << i;
    }
}

TEST_F(ChartsPageTest, PivotChartOverAllMonthsHasTitledAxesAndLabelsThatFit)
{
    // The two extra entries fall in other years, so points are 40 counterparties of one month plus
    // one for each extra year/month/counterparty path: 42.
    build(crowdedMonth() + entries(100, {{1, "R", "2023-11-02", 75}, {2, "P", "2022-05-30", 8}}));
    page->resize(900, 600);
    // Checking the radio items without clicking sets the choices before the first visit reads
    // them.
    ui->cbSoNomes->item(1)->setChecked(true);    // "Todos os Meses"
    ui->rgTipoConta->item(4)->setChecked(true);  // "Tudo": a series per type
    page->cxTabSheet4Show();
    ui->cxpagecontrol3->setCurrentIndex(3);
    ui->cxpagecontrol4->setCurrentIndex(1);
    settle();
    QApplication::processEvents();
    PivotChart* chart = ui->xChart;
    const PivotChartData& drawn = chart->drawn();
    // Two series, one per type present (pay and receive), because "Tudo" puts the type in the
    // columns.
    ASSERT_EQ(drawn.points.size(), 42);
    EXPECT_EQ(drawn.series.size(), 2u);
    EXPECT_EQ(chart->categoryTitle(), "ANO / MES / Fornecedor");
    EXPECT_EQ(chart->valueTitle(), "SOMA");
    // Fewer labels than points, each a point's label or its start, the rest under the mouse.
    const QStringList shown = chart->shownCategories();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_LT(shown.size(), drawn.points.size());
    for (const QString& label : shown) {
        // A label cut to fit ends in an ellipsis; with it removed, the label must start some
        // point's full label.
        const QString start = QString(label).remove(QChar(0x2026));
        EXPECT_TRUE(std::any_of(drawn.points.begin(), drawn.points.end(), [&](const QString& p) {
            return p.startsWith(start);
        })) << label.toStdString();
    }
    // Hover text begins with the point's full label, followed by " · " and the rest.
    EXPECT_TRUE(chart->hoverText(0, 0).startsWith(drawn.points.at(0) + " · "));
}

TEST_F(ChartsPageTest, DatabaseErrorShownAndThePageGoesOn)
{
    build();
    page->cxTabSheet4Show();
    settle();
    ASSERT_FALSE(page->data().cube().isEmpty());
    // Dropping the TIPO table makes the "Tudo" pivot query fail after the chart totals have
    // opened.
    db.exec({"drop table TIPO"});
    ui->rgTipoConta->item(4)->click();
    settle();
    // The failure reaches the prompter once, and the page carries on.
    ASSERT_EQ(prompter.errors.size(), 1);
    // The chart totals opened before the pivot source failed.
    QStringList labels = ui->DBChart2->labels();
    // Sorted before comparing, since only which labels appear is checked; with "Tudo" each
    // counterparty appears twice.
    labels.sort();
    EXPECT_EQ(labels, QStringList({"Ana", "Ana", "Bruno", "Bruno"}));
    EXPECT_TRUE(page->data().cube().isEmpty());
    // The empty cube still gives the header band, the captions and a Total row with no values.
    EXPECT_EQ(cells(), QStringList({"Tipo|||Total", "ANO|MES|Fornecedor|SOMA", "Total|||"}));
}

TEST_F(ChartsPageTest, PivotGridNestedHeadersTotalsFunctionsAndDimensions)
{
    build();
    // Each click is settled on its own, since each choice starts a reading.
    ui->cbSoNomes->item(1)->click();
    settle();
    ui->rgTipoConta->item(4)->click();
    settle();
    PivotGrid* grid = ui->HierCubeGrid1;
    PivotModel* model = grid->model();
    // Column band and captions, then year, month and counterparty nested down the rows (a member
    // named on the first row of its run), the totals last.
    EXPECT_EQ(cells(),
              QStringList({"Tipo|||Pagar|Receber|Total", "ANO|MES|Fornecedor|SOMA|SOMA|SOMA",
                           "▾ 2024|▾ 02|Bruno|40,00||40,00", "|▾ 03|Ana|400,00||400,00",
                           "||Bruno|600,00|50,00|650,00", "Total|||1.040,00|50,00|1.090,00"}));
    QStringList spans;
    for (const PivotModel::Span& s : model->spans())
        spans << QString("%1,%2 %3x%4").arg(s.row).arg(s.column).arg(s.rows).arg(s.columns);
    // Two spans, each one row by three columns: the top-left band over the three label columns and
    // the Total label of the last row.
    EXPECT_EQ(spans, QStringList({"0,0 1x3", "5,0 1x3"}));
    EXPECT_TRUE(model->index(2, 3).data(Qt::FontRole).value<QFont>().family() == "Tahoma");
    EXPECT_TRUE(model->index(0, 3).data(Qt::FontRole).value<QFont>().bold());

    // The function and sub-function chosen apply to every cell and total.
    EXPECT_EQ(widget<QLabel>(*grid, "summaryCaption")->text(), "SOMA");
    ASSERT_EQ(widget<QComboBox>(*grid, "functionBox")->count(), 11);
    EXPECT_EQ(widget<QComboBox>(*grid, "functionBox")->itemText(6), "Standard deviation");
    ASSERT_EQ(widget<QComboBox>(*grid, "subFunctionBox")->count(), 9);
    EXPECT_EQ(widget<QComboBox>(*grid, "subFunctionBox")->itemText(3), "% ROW");
    // Function 1 is Count; the pay column counts three facts (one per month and counterparty)
    // rather than four entries, the receive column one, the total four.
    widget<QComboBox>(*grid, "functionBox")->setCurrentIndex(1);
    EXPECT_EQ(cells().at(5), "Total|||3|1|4");
    // Sub-function 4 is the column percentage, still over Count: counterparty 2's row in the later
    // month has 1 of 3 pay facts = 33,3%, 1 of 1 receipts = 100,0% and 2 of 4 in total = 50,0%.
    widget<QComboBox>(*grid, "subFunctionBox")->setCurrentIndex(4);
    EXPECT_EQ(cells().at(4), "||Bruno|33,3%|100,0%|50,0%");

    // A click on the year collapses it to its subtotal, a second click expands it again.
    widget<QComboBox>(*grid, "functionBox")->setCurrentIndex(0);
    widget<QComboBox>(*grid, "subFunctionBox")->setCurrentIndex(0);
    // Emitting clicked on the year cell of row 2 collapses the year to one subtotal row, taking
    // the model from 6 rows to 4.
    widget<QTableView>(*grid, "table")->clicked(model->index(2, 0));
    EXPECT_EQ(cells().at(2), "▸ 2024|||1.040,00|50,00|1.090,00");
    EXPECT_EQ(model->rowCount(), 4);
    widget<QTableView>(*grid, "table")->clicked(model->index(2, 0));
    EXPECT_EQ(model->rowCount(), 6);

    // The type moved to the rows, then the year to the columns.
    DimensionPanel* panel = widget<DimensionPanel>(*grid, "dimensions");
    // choose() selects a dimension in the panel before a move button acts on it.
    ASSERT_TRUE(panel->choose("Tipo"));
    widget<QToolButton>(*panel, "toRows")->click();
    // With the type moved to the rows, no column dimension remains, and the header lists four
    // label captions before SOMA.
    EXPECT_EQ(widget<QListWidget>(*panel, "columnList")->count(), 0);
    EXPECT_EQ(cells().at(0), "ANO|MES|Fornecedor|Tipo|SOMA");
    ASSERT_TRUE(panel->choose("ANO"));
    widget<QToolButton>(*panel, "toColumns")->click();
    // With the year in the columns, the one year in the data heads a column before Total.
    EXPECT_EQ(cells().at(0), "ANO|||2024|Total");
    EXPECT_EQ(cells().at(1), "MES|Fornecedor|Tipo|SOMA|SOMA");
    ASSERT_TRUE(panel->choose("Tipo"));
    // "up" moves the type one place earlier, before the counterparty.
    widget<QToolButton>(*panel, "up")->click();
    EXPECT_EQ(cells().at(1), "MES|Tipo|Fornecedor|SOMA|SOMA");
}

TEST_F(ChartsPageTest, PivotGridLabelColumnsShowLongNamesWhole)
{
    const QString name = QString::fromUtf8("Conceição Ferreira Nascimento");
    build(QStringList{"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Conceição Ferreira "
                      "Nascimento')"} +
          entries(1, {{1, "P", "2024-03-05", 300}}));
    ui->cbSoNomes->item(1)->click();
    settle();
    PivotGrid* grid = ui->HierCubeGrid1;
    QTableView* table = widget<QTableView>(*grid, "table");
    int column = -1;
    // Searches the label columns of the first data row for the long name instead of assuming its
    // column.
    for (int c = 0; c < grid->model()->labelColumns(); ++c)
        if (grid->model()->index(2, c).data().toString() == name)
            column = c;
    ASSERT_GE(column, 0) << cells().join('\n').toStdString();
    // The column holding the long name is widened to at least the name's pixel advance in the
    // table's font.
    EXPECT_GE(table->columnWidth(column), table->fontMetrics().horizontalAdvance(name));
    // Short members keep the usual width.
    EXPECT_EQ(table->columnWidth(0), 110);
}

TEST_F(ChartsPageTest, ChartToolBarMenusAndHandlers)
{
    build();
    PivotChart* chart = ui->xChart;
    auto button = [chart](const char* name) { return widget<QToolButton>(*chart, name); };
    auto menu = [chart](const char* name) { return widget<QMenu>(*chart, name); };
    auto action = [chart](const char* name) { return widget<QAction>(*chart, name); };
    const QToolBar* toolBar = widget<QToolBar>(*chart, "ChartToolBar");
    const QList<QToolButton*> buttons = {button("DimBtn"), button("ColorBtn"), button("SortBtn"),
                                         button("SeriesBtn")};
    // Buttons in order, separated, each with its menu, start picture and no hint.
    QStringList bar;
    for (QAction* a : toolBar->actions())
        bar << (a->isSeparator() ? QString("|") : toolBar->widgetForAction(a)->objectName());
    EXPECT_EQ(bar, QStringList({"DimBtn", "|", "ColorBtn", "|", "SortBtn", "|", "SeriesBtn"}));
    // The picture each button starts with, in button order: use rows, highest hot, sort like the
    // grid, bar series.
    const int startPictures[] = {0, 3, 4, 8};
    const QList<QMenu*> menus = {menu("DimMenu"), menu("ColorMenu"), menu("SortMenu"),
                                 menu("SeriesMenu")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->menu(), menus[i]);
        EXPECT_EQ(PivotChart::pictureOf(buttons[i]), startPictures[i]);
        EXPECT_TRUE(buttons[i]->toolTip().isEmpty());
        EXPECT_EQ(buttons[i]->popupMode(), QToolButton::InstantPopup);
    }
    QStringList menuItems;
    for (QMenu* m : menus)
        for (QAction* a : m->actions())
            menuItems << a->text() + " " + QString::number([&] {
                             for (int p = 0; p < PivotChart::kPictureCount; ++p)
                                 if (a->icon().cacheKey() == PivotChart::picture(p).cacheKey())
                                     return p;
                             return -1;
                         }());
    EXPECT_EQ(menuItems, QStringList({"Use Linhas 0", "Use Colunas 1", "Maiores Valores 3",
                                      "Menores Valores 2", "Ordenar Padrão 6", "Ordenar por Nome 5",
                                      "Ordenar Por Valor 4", "Barra 8", "Linha 10",
                                      "Barra Horizontal 9", "Pontos 7", "Pizza 11", "Area 12"}));

    struct Case {
        QAction* item;
        QToolButton* button;
        int picture;
        const char* hint;
        std::function<bool(const PivotChartData::Settings&)> set;
    };
    using K = PivotChartData::Kind;
    using S = PivotChartData::Sort;
    // Each case picks an item other than the one currently shown, so every trigger visibly changes
    // the button; the last, Bar, returns the series button to its start picture.
    const Case cases[] = {
        {action("Usecolumns1"), button("DimBtn"), 1, "Use columns",
         [](auto& s) { return !s.useRows; }},
        {action("Userows1"), button("DimBtn"), 0, "Use rows", [](auto& s) { return s.useRows; }},
        {action("Lowestvaluesishot1"), button("ColorBtn"), 2, "Lowest values is hot",
         [](auto& s) { return !s.highestHot; }},
        {action("Highestvaluesishot1"), button("ColorBtn"), 3, "Highest values is hot",
         [](auto& s) { return s.highestHot; }},
        {action("Sortinglikeinthegrid1"), button("SortBtn"), 6, "Sorting like in the grid",
         [](auto& s) { return s.sort == S::GridOrder; }},
        {action("Sortingbynames1"), button("SortBtn"), 5, "Sorting by names",
         [](auto& s) { return s.sort == S::ByName; }},
        {action("Sortingbyvalues1"), button("SortBtn"), 4, "Sorting by values",
         [](auto& s) { return s.sort == S::ByValue; }},
        {action("Line1"), button("SeriesBtn"), 10, "Line series",
         [](auto& s) { return s.kind == K::Line; }},
        {action("Horizontalbar1"), button("SeriesBtn"), 9, "Horizontal bar series",
         [](auto& s) { return s.kind == K::HorizontalBar; }},
        {action("Point1"), button("SeriesBtn"), 7, "Point series",
         [](auto& s) { return s.kind == K::Point; }},
        {action("Pie1"), button("SeriesBtn"), 11, "Pie series",
         [](auto& s) { return s.kind == K::Pie; }},
        {action("Area1"), button("SeriesBtn"), 12, "Area series",
         [](auto& s) { return s.kind == K::Area; }},
        {action("Bar1"), button("SeriesBtn"), 8, "Bar series",
         [](auto& s) { return s.kind == K::Bar; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        // Triggering an item sets its button's picture, icon and tooltip together with the
        // matching chart setting.
        c.item->trigger();
        EXPECT_EQ(PivotChart::pictureOf(c.button), c.picture);
        EXPECT_EQ(c.button->icon().cacheKey(), PivotChart::picture(c.picture).cacheKey());
        EXPECT_EQ(c.button->toolTip(), c.hint);
        EXPECT_TRUE(c.set(chart->settings()));
    }
}

TEST_F(ChartsPageTest, PivotChartFollowsTheGridAndItsSettings)
{
    build();
    ui->cbSoNomes->item(1)->click();
    settle();
    ui->rgTipoConta->item(4)->click();
    settle();
    PivotChart* chart = ui->xChart;
    auto action = [chart](const char* name) { return widget<QAction>(*chart, name); };
    // The chart carries the title "Super Análise" even before its sub-page is shown.
    EXPECT_EQ(widget<QChartView>(*chart, "chartView")->chart()->title(), "Super Análise");
    ui->cxpagecontrol3->setCurrentIndex(3);
    ui->cxpagecontrol4->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_FALSE(chart->stale());
    // Rows of the grid by value (the start), one series per column.
    EXPECT_EQ(chart->drawn().points,
              QStringList({"2024 / 03 / Bruno", "2024 / 03 / Ana", "2024 / 02 / Bruno"}));
    ASSERT_EQ(chart->drawn().series.size(), 2u);
    EXPECT_EQ(chart->drawn().series[0].name, "Pagar");
    EXPECT_EQ(chart->drawn().series[0].values, std::vector<double>({600, 400, 40}));
    // Heat 1 goes to the series with the highest total, pay at 1040 against receipts at 50; the
    // lowest-hot setting then reverses it.
    EXPECT_EQ(chart->drawn().series[0].heat, 1.0);  // the highest total is hot
    EXPECT_EQ(chart->drawn().series[1].heat, 0.0);
    action("Lowestvaluesishot1")->trigger();
    EXPECT_EQ(chart->drawn().series[0].heat, 0.0);
    action("Sortingbynames1")->trigger();
    EXPECT_EQ(chart->drawn().points,
              QStringList({"2024 / 02 / Bruno", "2024 / 03 / Ana", "2024 / 03 / Bruno"}));
    // Using columns makes the two types the points and the three grid rows the series.
    action("Usecolumns1")->trigger();
    EXPECT_EQ(chart->drawn().points, QStringList({"Pagar", "Receber"}));
    EXPECT_EQ(chart->drawn().series.size(), 3u);
    // A change of the grid's summary draws again.
    widget<QComboBox>(*ui->HierCubeGrid1, "functionBox")->setCurrentIndex(1);
    EXPECT_EQ(chart->drawn().pointTotals, std::vector<double>({3, 1}));
    for (QAction* kind : {action("Line1"), action("Horizontalbar1"), action("Point1"),
                          action("Pie1"), action("Area1"), action("Bar1")}) {
        // Each series kind must still draw at least one series over the same data.
        kind->trigger();
        EXPECT_FALSE(widget<QChartView>(*chart, "chartView")->chart()->series().isEmpty())
            << kind->text().toStdString();
    }
}

}  // namespace
