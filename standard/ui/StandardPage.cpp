#include "standard/ui/StandardPage.h"

#include "storage/Columns.h"
#include "ledger/Ledger.h"
#include "base/Guarded.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"
#include "base/ui/LinkLabel.h"
#include "storage/ui/RecordNavigator.h"
#include "standard/StandardEntries.h"
#include "storage/DataModule.h"

#include <QHBoxLayout>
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
    RecordSet& standardSet = dm_.ibLancFixo;

    DBNavigator3 = new RecordNavigator(page);
    DBNavigator3->setObjectName(QStringLiteral("DBNavigator3"));
    DBNavigator3->setRecordSet(&standardSet);
    DBNavigator3->setVisibleButtons({RecordNavigator::Insert, RecordNavigator::Delete,
                                     RecordNavigator::Edit, RecordNavigator::Post,
                                     RecordNavigator::Cancel});
    DBNavigator3->setFlat(true);
    // The delete question names the row.
    DBNavigator3->setRowNameFields({TitulosFixos::LCK_FORNECEDOR, TitulosFixos::HISTORICO});
    layout->addWidget(DBNavigator3);

    // The band: its title, and the month boxes and button the replication works with, which the
    // user never sees.
    band = new QWidget(page);
    band->setObjectName(QStringLiteral("band"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(6, 4, 6, 2);
    title =
        new QLabel(QStringLiteral("Essas Contas são replicadas ao clicar no LINK novo mês!"), band);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 4);
    title->setFont(tf);
    lblMes = new QLabel(QStringLiteral("Mês"), band);
    edtMes = new QLineEdit(band);
    edtMes->setObjectName(QStringLiteral("edtMes"));
    lblBarra = new QLabel(QStringLiteral("/"), band);
    etdAno = new QLineEdit(band);
    etdAno->setObjectName(QStringLiteral("etdAno"));
    BitBtn3 = new QPushButton(QStringLiteral("Replicar Mes"), band);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    row->addWidget(title);
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{lblMes, edtMes, lblBarra, etdAno, BitBtn3}) {
        hidden->hide();
        row->addWidget(hidden);
    }
    row->addStretch(1);
    layout->addWidget(band);

    cxLabel8 = new LinkLabel(QStringLiteral("Imprimir"), page);
    cxLabel8->setObjectName(QStringLiteral("cxLabel8"));
    cxLabel8->setToolTip(
        QStringLiteral("Abre o Gerenciador de impressão com base nos dados na tela"));
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(6, 0, 6, 4);
    linkRow->addWidget(cxLabel8);
    linkRow->addStretch(1);
    layout->addLayout(linkRow);

    cxGrid4 = new DataGrid(page);
    cxGrid4->setObjectName(QStringLiteral("cxGrid4"));
    layout->addWidget(cxGrid4, 1);
    buildGrid();

    connect(BitBtn3, &QPushButton::clicked, this, &StandardPage::BitBtn3Click);
    connect(cxLabel8, &LinkLabel::clicked, this, &StandardPage::printRequested);
    connect(&ledger_, &Ledger::monthChanged, this, &StandardPage::showMonth);
    showMonth();
}

void StandardPage::buildGrid()
{
    DataGrid& g = *cxGrid4;
    GridBinding::bind(g, &dm_.ibLancFixo);
    // After "Novo" typing goes to the new row's first editable cell.
    connect(DBNavigator3, &RecordNavigator::buttonPressed, cxGrid4,
            [this](RecordNavigator::Button b) {
                if (b == RecordNavigator::Insert)
                    cxGrid4->focusFirstEditableCell();
            });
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
    g.setStretchColumn(TitulosFixos::HISTORICO);
    // The footer row is shown, with no totals in it.
    g.setFooterVisible(true);
}

void StandardPage::BitBtn3Click()
{
    guarded([this] { standard_.replicateInto(ledger_.month()); });
}

void StandardPage::fitColumns()
{
    cxGrid4->bestFit();
}

void StandardPage::showMonth()
{
    const SelectedMonth& m = ledger_.month();
    edtMes->setText(m.monthText());
    etdAno->setText(m.yearText());
}
