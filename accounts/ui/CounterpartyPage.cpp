#include "accounts/ui/CounterpartyPage.h"

#include "storage/Columns.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"
#include "base/ui/LinkLabel.h"
#include "storage/ui/RecordNavigator.h"
#include "storage/DataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CounterpartyPage::CounterpartyPage(DataModule& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("cxTabSheet11"));
    QWidget* page = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RecordSet& fornecedor = dm_.ibFornecedor;

    DBNavigator2 = new RecordNavigator(page);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    DBNavigator2->setVisibleButtons({RecordNavigator::Insert, RecordNavigator::Delete,
                                     RecordNavigator::Edit, RecordNavigator::Post,
                                     RecordNavigator::Cancel});
    DBNavigator2->setFlat(true);
    // The delete question names the row.
    DBNavigator2->setRowNameFields({Fornecedor::NOME});
    layout->addWidget(DBNavigator2);

    title = new QLabel(QStringLiteral("Fornecedor e Cliente Juntos em um cadastro"), page);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 4);
    title->setFont(tf);
    title->setContentsMargins(6, 4, 6, 0);
    layout->addWidget(title);

    cxLabel7 = new LinkLabel(QStringLiteral("Imprimir"), page);
    cxLabel7->setObjectName(QStringLiteral("cxLabel7"));
    cxLabel7->setToolTip(
        QStringLiteral("Abre o Gerenciador de impressão com base nos dados na tela"));
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(6, 1, 6, 4);
    linkRow->addWidget(cxLabel7);
    linkRow->addStretch(1);
    layout->addLayout(linkRow);
    connect(cxLabel7, &LinkLabel::clicked, this, &CounterpartyPage::printRequested);

    cxGrid2 = new DataGrid(page);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    DataGrid& g = *cxGrid2;
    DBNavigator2->setModel(GridBinding::bind(g, &fornecedor));
    // After "Novo" typing goes to the new row's first editable cell.
    connect(DBNavigator2, &RecordNavigator::buttonPressed, cxGrid2,
            [this](RecordNavigator::Button b) {
                if (b == RecordNavigator::Insert)
                    cxGrid2->focusFirstEditableCell();
            });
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
