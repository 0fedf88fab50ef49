#include "accounts/ui/CounterpartyPage.h"

#include "storage/Columns.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"
#include "storage/ui/PageHeading.h"
#include "storage/ui/RecordNavigator.h"
#include "storage/DataModule.h"

#include <QVBoxLayout>

CounterpartyPage::CounterpartyPage(DataModule& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("cxTabSheet11"));
    QWidget* page = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RecordSet& fornecedor = dm_.ibFornecedor;

    auto* heading =
        new PageHeading(QStringLiteral("Fornecedor e Cliente Juntos em um cadastro"),
                        QStringLiteral("DBNavigator2"), QStringLiteral("cxLabel7"), page);
    DBNavigator2 = heading->navigator();
    // The delete question names the row.
    DBNavigator2->setRowNameFields({Fornecedor::NOME});
    layout->addWidget(heading);
    connect(heading, &PageHeading::printRequested, this, &CounterpartyPage::printRequested);

    cxGrid2 = new DataGrid(page);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    DataGrid& g = *cxGrid2;
    DBNavigator2->setModel(GridBinding::bind(g, &fornecedor));
    // The grid's keys are the navigator's buttons; after "Novo" the typing goes to the new
    // row's first cell the user fills.
    DBNavigator2->attachGrid(cxGrid2);
    g.addColumn(Fornecedor::CODIGO, QStringLiteral("Código"));
    g.addColumn(Fornecedor::NOME, QStringLiteral("Nome"));
    g.addColumn(Fornecedor::TELEFONE, QStringLiteral("Telefone"));
    g.addColumn(Fornecedor::EMAIL, QStringLiteral("e-mail"));
    g.addColumn(Fornecedor::CNPJ_CPF, QStringLiteral("CNPJ ou CPF ( Controle IR)"));
    g.setRowIndicatorVisible(true);
    g.setGroupByAreaVisible(false);
    g.setStretchColumn(Fornecedor::NOME);
    layout->addWidget(cxGrid2, 1);

    // Names, e-mail addresses and tax numbers are shown whole whenever the list is read.
    connect(&fornecedor, &RecordSet::resetDone, this, [this] {
        if (dm_.ibFornecedor.active())
            cxGrid2->bestFit();
    });
}

void CounterpartyPage::translateNavigator()
{
    TraduzirNavegador(DBNavigator2);
}
