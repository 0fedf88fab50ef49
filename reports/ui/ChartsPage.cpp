/*
 * Builds the charts page: a strip with the period and type radio groups, the month panel and a
 * reading bar, then tabs of counterparty charts and a pivot analysis tab. Every chart reads the
 * same totals record set, and the pivot grid and chart share the same cube. Both are held by one
 * ChartsData object. The page asks it to read and follows its readingStarted, ready, cancelled and
 * failed signals. These show or hide the reading bar and record which choices the charts show.
 */
#include "reports/ui/ChartsPage.h"

#include "base/DatabaseError.h"
#include "base/Guarded.h"
#include "base/ui/RadioGroup.h"
#include "ledger/SelectedMonth.h"
#include "reports/ChartsData.h"
#include "reports/ui/CounterpartyChart.h"
#include "reports/ui/PivotChart.h"
#include "reports/ui/PivotGrid.h"
#include "storage/DataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Adds a named plain page as a new tab of pages and returns it for the caller to fill.
QWidget* subPage(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, caption);
    return page;
}

}  // namespace

ChartsPage::ChartsPage(DataModule& dm, const SelectedMonth& month, QWidget* parent)
    : QWidget(parent), data_(new ChartsData(dm, month, this))
{
    setObjectName(QStringLiteral("cxTabSheet4"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    // Order matters: buildStrip and buildCharts add to the column layout made here, and
    // buildAnalysis puts its tab into cxpagecontrol3, which buildCharts creates.
    buildStrip();
    buildCharts();
    buildAnalysis();
}

ChartsPage::~ChartsPage() = default;

void ChartsPage::buildStrip()
{
    auto* strip = new QHBoxLayout;
    // The choices stand in a row, leaving the height of the page to the charts.
    cbSoNomes =
        new RadioGroup(QStringLiteral("Periodo"),
                       {QStringLiteral("Mês Selecionado"), QStringLiteral("Todos os Meses")}, this,
                       Qt::Horizontal);
    cbSoNomes->setObjectName(QStringLiteral("cbSoNomes"));
    rgTipoConta = new RadioGroup(
        QStringLiteral("Tipo"),
        {QStringLiteral("Pagar"), QStringLiteral("Receber"), QStringLiteral("Empréstimos Pagos"),
         QStringLiteral("Empréstimos Recebidos"), QStringLiteral("Tudo")},
        this, Qt::Horizontal);
    rgTipoConta->setObjectName(QStringLiteral("rgTipoConta"));
    pnlNavega = new QWidget(this);
    pnlNavega->setObjectName(QStringLiteral("pnlNavega"));
    pnlNavega->setAutoFillBackground(true);
    QPalette white = pnlNavega->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlNavega->setPalette(white);
    // The month label is created hidden inside the white month panel; showMonth() keeps its text
    // current.
    lblMES2 = new QLabel(pnlNavega);
    lblMES2->setObjectName(QStringLiteral("lblMES2"));
    lblMES2->hide();
    strip->addWidget(cbSoNomes);
    strip->addWidget(rgTipoConta);
    pnlLendo = new QWidget(this);
    pnlLendo->setObjectName(QStringLiteral("pnlLendo"));
    auto* reading = new QHBoxLayout(pnlLendo);
    progress = new QProgressBar(pnlLendo);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setRange(0, 0);  // the engine tells no share done: a busy bar
    progress->setFormat(QStringLiteral("Lendo os lançamentos..."));
    progress->setTextVisible(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlLendo);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    reading->addWidget(progress);
    reading->addWidget(btnCancelar);
    pnlLendo->hide();
    connect(btnCancelar, &QPushButton::clicked, this, &ChartsPage::btnCancelarClick);
    connect(data_, &ChartsData::readingStarted, pnlLendo, &QWidget::show);
    // Only a finished read updates shownPeriod_ and shownKind_, which btnCancelarClick() restores.
    connect(data_, &ChartsData::ready, this, [this] {
        pnlLendo->hide();
        shownPeriod_ = data_->period();
        shownKind_ = data_->kind();
    });
    connect(data_, &ChartsData::cancelled, pnlLendo, &QWidget::hide);
    connect(data_, &ChartsData::failed, this, [this](const QString& text) {
        pnlLendo->hide();
        // The failure text is thrown as a DatabaseError inside guarded(), so it is reported the
        // same way as an error raised in cbSoNomesClick().
        guarded([&text] { throw DatabaseError(text); });
    });
    strip->addWidget(pnlNavega, 1);
    strip->addWidget(pnlLendo);
    strip->addStretch(0);  // takes the room of the month panel while it is hidden
    static_cast<QVBoxLayout*>(layout())->addLayout(strip);

    for (RadioGroup* g : {cbSoNomes, rgTipoConta})
        for (int i = 0; i < g->count(); ++i)
            connect(g->item(i), &QRadioButton::toggled, this, [this](bool on) {
                // Toggling a radio button signals both the button turned off and the one turned
                // on; reacting to the second only gives one request per click.
                if (on)
                    cbSoNomesClick();
            });
    // ChartsData decides whether the month panel is shown.
    connect(data_, &ChartsData::navegaVisibilityChanged, pnlNavega, &QWidget::setVisible);
}

void ChartsPage::buildCharts()
{
    using Chart = CounterpartyChart;
    // All four charts draw from this one record set, each redrawing when it is reset.
    RecordSet& totals = data_->chartTotals();
    cxpagecontrol3 = new QTabWidget(this);
    cxpagecontrol3->setObjectName(QStringLiteral("cxpagecontrol3"));
    static_cast<QVBoxLayout*>(layout())->addWidget(cxpagecontrol3, 1);

    cxTabSheet2 = subPage(cxpagecontrol3, "cxTabSheet2", QStringLiteral("Gráficos"));
    DBChart2 =
        new Chart(totals, {Chart::Kind::Bar, Chart::Marks::LabelAndPercent, true}, cxTabSheet2);
    DBChart1 = new Chart(totals, {Chart::Kind::Pie, Chart::Marks::Value, false}, cxTabSheet2);
    // The pie is 286 pixels high where the page has room, and never more than the bars: on a
    // small screen the bars keep more than half the page.
    DBChart1->setMaximumHeight(286);
    DBChart1->setMinimumHeight(150);
    auto* both = new QVBoxLayout(cxTabSheet2);
    both->setContentsMargins(0, 0, 0, 0);
    both->setSpacing(0);
    // Bars and pie share the tab 3 to 2, within the pie's height limits above.
    both->addWidget(DBChart2, 3);
    both->addWidget(DBChart1, 2);

    cxTabSheet6 = subPage(cxpagecontrol3, "cxTabSheet6", QStringLiteral("Pizza"));
    DBChart4 =
        new Chart(totals, {Chart::Kind::Pie, Chart::Marks::LabelAndPercent, true}, cxTabSheet6);
    auto* pie = new QVBoxLayout(cxTabSheet6);
    pie->setContentsMargins(0, 0, 0, 0);
    pie->addWidget(DBChart4);

    cxTabSheet13 = subPage(cxpagecontrol3, "cxTabSheet13", QStringLiteral("Barras"));
    DBChart3 = new Chart(totals, {Chart::Kind::Bar, Chart::Marks::Value, false}, cxTabSheet13);
    auto* bars = new QVBoxLayout(cxTabSheet13);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->addWidget(DBChart3);

    // names[] follows the order of the list in the loop, one name per chart.
    const char* names[] = {"DBChart2", "DBChart1", "DBChart4", "DBChart3"};
    int i = 0;
    for (Chart* c : {DBChart2, DBChart1, DBChart4, DBChart3})
        c->setObjectName(QString::fromLatin1(names[i++]));
}

void ChartsPage::buildAnalysis()
{
    cxTabSheet15 = subPage(cxpagecontrol3, "cxTabSheet15", QStringLiteral("Super Análise"));
    cxpagecontrol4 = new QTabWidget(cxTabSheet15);
    cxpagecontrol4->setObjectName(QStringLiteral("cxpagecontrol4"));
    auto* fill = new QVBoxLayout(cxTabSheet15);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(cxpagecontrol4);

    cxTabSheet16 = subPage(cxpagecontrol4, "cxTabSheet16", QStringLiteral("Dados"));
    // Grid and chart both take the same cube from ChartsData.
    HierCubeGrid1 = new PivotGrid(data_->cube(), cxTabSheet16);
    HierCubeGrid1->setObjectName(QStringLiteral("HierCubeGrid1"));
    auto* grid = new QVBoxLayout(cxTabSheet16);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(HierCubeGrid1);

    cxTabSheet17 = subPage(cxpagecontrol4, "cxTabSheet17", QStringLiteral("Gráfico"));
    xChart = new PivotChart(data_->cube(), cxTabSheet17);
    xChart->setObjectName(QStringLiteral("xChart"));
    auto* chart = new QVBoxLayout(cxTabSheet17);
    chart->setContentsMargins(0, 0, 0, 0);
    chart->addWidget(xChart);
}

void ChartsPage::cxTabSheet4Show()
{
    // Each visit asks for the current choices to be read again before the tabs go back to their
    // first pages.
    cbSoNomesClick();
    cxpagecontrol3->setCurrentIndex(0);
    cxpagecontrol4->setCurrentIndex(0);
}

void ChartsPage::cbSoNomesClick()
{
    guarded([this] {
        // Both choices are set before request(), so one read covers the pair.
        data_->setPeriod(cbSoNomes->itemIndex());
        data_->setKind(rgTipoConta->itemIndex());
        data_->request();
    });
}

void ChartsPage::btnCancelarClick()
{
    // After cancelling, the groups are set back with their buttons' signals blocked, else each
    // setItemIndex() toggle would start a new read through cbSoNomesClick().
    data_->cancel();
    // Back to the choices the charts show, without reading them again.
    for (RadioGroup* g : {cbSoNomes, rgTipoConta})
        for (int i = 0; i < g->count(); ++i)
            g->item(i)->blockSignals(true);
    cbSoNomes->setItemIndex(shownPeriod_);
    rgTipoConta->setItemIndex(shownKind_);
    for (RadioGroup* g : {cbSoNomes, rgTipoConta})
        for (int i = 0; i < g->count(); ++i)
            g->item(i)->blockSignals(false);
    // ChartsData gets the shown choices back too, so its period and kind match the radio groups
    // again.
    data_->setPeriod(shownPeriod_);
    data_->setKind(shownKind_);
    // The month panel shows only when the restored period is the selected month.
    pnlNavega->setVisible(shownPeriod_ == ChartsData::ThisMonth);
}

void ChartsPage::showMonth(const SelectedMonth& month)
{
    lblMES2->setText(month.label());
}
