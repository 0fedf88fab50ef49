/*
 * Builds the standard-entries page: a heading with its navigator and a row of hidden month
 * widgets, above a grid bound to the data module's standard-entry record set. The constructor
 * wires the hidden button to the replication and forwards the heading's print request. It keeps
 * the two month boxes in step with the ledger's selected month through showMonth, which runs once
 * at start and again on each monthChanged. buildGrid runs after the navigator exists, since it
 * hands the grid's model and keys to it.
 */
#include "standard/ui/StandardPage.h"

#include "storage/Columns.h"
#include "ledger/Ledger.h"
#include "base/Guarded.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"
#include "storage/ui/PageHeading.h"
#include "storage/ui/RecordNavigator.h"
#include "standard/StandardEntries.h"
#include "storage/DataModule.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StandardPage::StandardPage(DataModule& dm, Ledger& ledger, StandardEntries& standard,
                           QWidget* parent)
    : QWidget(parent), dm_(dm), ledger_(ledger), standard_(standard)
{
    setObjectName(QStringLiteral("cxTabSheet10"));
    QWidget* page = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The title, and beside it the month boxes and button the replication works with, which the
    // user never sees.
    auto* heading =
        new PageHeading(QStringLiteral("Essas Contas são replicadas ao clicar no LINK novo mês!"),
                        QStringLiteral("DBNavigator3"), QStringLiteral("cxLabel8"), page);
    // The heading makes the navigator; the page keeps a pointer to it for buildGrid and
    // translateNavigator.
    DBNavigator3 = heading->navigator();
    // The delete question names the row.
    DBNavigator3->setRowNameFields({TitulosFixos::LCK_FORNECEDOR, TitulosFixos::HISTORICO});
    lblMes = new QLabel(QStringLiteral("Mês"), heading);
    lblMes->setObjectName(QStringLiteral("lblMes"));
    edtMes = new QLineEdit(heading);
    edtMes->setObjectName(QStringLiteral("edtMes"));
    lblBarra = new QLabel(QStringLiteral("/"), heading);
    lblBarra->setObjectName(QStringLiteral("lblBarra"));
    etdAno = new QLineEdit(heading);
    etdAno->setObjectName(QStringLiteral("etdAno"));
    BitBtn3 = new QPushButton(QStringLiteral("Replicar Mes"), heading);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Each widget is hidden before it is placed, so none of them ever shows, yet showMonth still
    // fills the two line edits.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{lblMes, edtMes, lblBarra, etdAno, BitBtn3}) {
        hidden->hide();
        heading->addBesideTitle(hidden);
    }
    layout->addWidget(heading);

    cxGrid4 = new DataGrid(page);
    cxGrid4->setObjectName(QStringLiteral("cxGrid4"));
    // The stretch factor of 1 gives the grid all the height left under the heading.
    layout->addWidget(cxGrid4, 1);
    buildGrid();

    connect(BitBtn3, &QPushButton::clicked, this, &StandardPage::BitBtn3Click);
    connect(heading, &PageHeading::printRequested, this, &StandardPage::printRequested);
    connect(&ledger_, &Ledger::monthChanged, this, &StandardPage::showMonth);
    showMonth();
}

void StandardPage::buildGrid()
{
    DataGrid& g = *cxGrid4;
    // The model that bind answers is the one the navigator works on, so the navigator's moves and
    // edits act on the grid's rows.
    DBNavigator3->setModel(GridBinding::bind(g, &dm_.ibLancFixo));
    // The grid's keys are the navigator's buttons; after "Novo" the typing goes to the new
    // row's first cell the user fills.
    DBNavigator3->attachGrid(cxGrid4);
    g.addColumn(TitulosFixos::LCK_TIPO, QStringLiteral("Descrição Tipo"));
    g.addColumn(TitulosFixos::LCK_FORNECEDOR, QStringLiteral("Nome Fornecedor"));
    g.addColumn(TitulosFixos::DATA, QStringLiteral("Data"));
    g.addColumn(TitulosFixos::VALOR_PAGO, QStringLiteral("Valor"));
    g.addColumn(TitulosFixos::HISTORICO, QStringLiteral("Histórico"));
    g.addColumn(TitulosFixos::PARCELAS, QStringLiteral("Parcelas"));
    g.addColumn(TitulosFixos::PARCELA_ATUAL, QStringLiteral("Parcela Atual"));
    g.addColumn(TitulosFixos::calc_parcelatotal, QStringLiteral("Falta Ainda...."));
    g.addColumn(TitulosFixos::LCK_BANCO, QStringLiteral("Banco"));
    g.setRowIndicatorVisible(true);
    g.setGroupByAreaVisible(false);
    // The history column takes whatever width the other columns leave.
    g.setStretchColumn(TitulosFixos::HISTORICO);
    // The footer row is shown, with no totals in it.
    g.setFooterVisible(true);
}

void StandardPage::BitBtn3Click()
{
    // The count that replicateInto answers is not used here; guarded wraps the whole run,
    // confirmation and summary included.
    guarded([this] { standard_.replicateInto(ledger_.month()); });
}

void StandardPage::fitColumns()
{
    cxGrid4->bestFit();
}

void StandardPage::translateNavigator()
{
    TraduzirNavegador(DBNavigator3);
}

void StandardPage::showMonth()
{
    // The month is read from the ledger at each call, so the boxes show the month selected when
    // the signal fired.
    const SelectedMonth& m = ledger_.month();
    edtMes->setText(m.monthText());
    etdAno->setText(m.yearText());
}
