#include "accounts/ui/BankPage.h"

#include "storage/Columns.h"
#include "accounts/Accounts.h"
#include "accounts/ui/ImportDialog.h"
#include "accounts/ui/TfrmTarifa.h"
#include "accounts/ui/Tfrmtransferenci.h"
#include "base/Guarded.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"
#include "base/ui/LinkLabel.h"
#include "storage/ui/PageHeading.h"
#include "storage/ui/RecordNavigator.h"
#include "storage/DataModule.h"

#include <QMenu>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Enough for the header, a few accounts and the footer space on a small screen.
const int kAccountsMinHeight = 110;

QLabel* boldLabel(const QString& text, int larger, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + larger);
    l->setFont(f);
    return l;
}

// A row of its own for a link, aligned with the page's texts.
void addLinkRow(QVBoxLayout* layout, LinkLabel* link)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 1, 6, 1);
    row->addWidget(link);
    row->addStretch(1);
    layout->addLayout(row);
}
}  // namespace

BankPage::BankPage(DataModule& dm, Accounts& accounts, QWidget* parent)
    : QWidget(parent), dm_(dm), accounts_(accounts)
{
    setObjectName(QStringLiteral("cxTabSheet1"));
    QWidget* page = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    heading_ = new PageHeading(QStringLiteral("Controle bancário"), QStringLiteral("DBNavigator4"),
                               QStringLiteral("cxLabel10"), page);
    DBNavigator4 = heading_->navigator();
    // The delete question names the row.
    DBNavigator4->setRowNameFields({Banco::BANCO});
    layout->addWidget(heading_);
    connect(heading_, &PageHeading::printRequested, this, &BankPage::printRequested);

    cxGrid3 = new DataGrid(page);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    buildAccountsGrid();

    pnlAviso = new QWidget(page);
    pnlAviso->setObjectName(QStringLiteral("pnlAviso"));
    pnlAviso->setAutoFillBackground(true);
    QPalette white = pnlAviso->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlAviso->setPalette(white);
    auto* note = new QVBoxLayout(pnlAviso);
    note->setContentsMargins(6, 6, 6, 6);
    // The note is kept with its carriage return and line feed; a label breaks the line at the
    // line feed alone.
    const QString aviso = QStringLiteral(
        "Os lançamentos abaixo são apenas para conferencia com o Extrato bancário\r\n"
        "Para atualizar utilize a guia Mensal");
    lblAviso = boldLabel(QString(aviso).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), 2,
                         pnlAviso);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setWordWrap(true);
    note->addWidget(lblAviso);

    cxLabel9 = new LinkLabel(QStringLiteral("Transferencia entre Bancos"), page);
    cxLabel9->setObjectName(QStringLiteral("cxLabel9"));
    cxLabel11 = new LinkLabel(QStringLiteral("Nova Tarifa"), page);
    cxLabel11->setObjectName(QStringLiteral("cxLabel11"));
    connect(cxLabel9, &LinkLabel::clicked, this, &BankPage::cxLabel9Click);
    connect(cxLabel11, &LinkLabel::clicked, this, &BankPage::cxLabel11Click);
    lnkImportar = new LinkLabel(QStringLiteral("Importar extrato"), page);
    lnkImportar->setObjectName(QStringLiteral("lnkImportar"));
    connect(lnkImportar, &LinkLabel::clicked, this, &BankPage::importStatementClick);

    cxGrid1 = new DataGrid(page);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    buildStatementGrid();

    // The accounts take a third of the page's height, the statement the rest.
    layout->addWidget(cxGrid3);
    layout->addWidget(pnlAviso);
    addLinkRow(layout, cxLabel9);
    addLinkRow(layout, cxLabel11);
    addLinkRow(layout, lnkImportar);
    layout->addWidget(cxGrid1, 1);
    fitAccountsHeight();
}

void BankPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitAccountsHeight();
}

void BankPage::fitAccountsHeight()
{
    cxGrid3->setFixedHeight(std::max(kAccountsMinHeight, height() / 3));
}

void BankPage::buildAccountsGrid()
{
    DataGrid& g = *cxGrid3;
    DBNavigator4->setModel(GridBinding::bind(g, &dm_.ibBanco));
    // The grid's keys are the navigator's buttons; after "Novo" the typing goes to the new
    // row's first cell the user fills.
    DBNavigator4->attachGrid(cxGrid3);
    // Captioned by the fields' own labels.
    for (const QString& field : {Banco::BANCO, Banco::AGENCIA, Banco::NUMEROCONTA, Banco::LIMITE,
                                 Banco::DATAABERTURA, Banco::SALDOINICIAL, Banco::CAIXA})
        g.addColumn(field);
    g.setRowIndicatorVisible(true);
    g.setGroupByAreaVisible(false);
    g.setFooterVisible(false);
    g.setStretchColumn(Banco::BANCO);
    // The few accounts are shown whole whenever the list is read.
    connect(&dm_.ibBanco, &RecordSet::resetDone, this, [this] {
        if (dm_.ibBanco.active())
            cxGrid3->bestFit();
    });
}

void BankPage::buildStatementGrid()
{
    DataGrid& g = *cxGrid1;
    RecordSet& st = dm_.ibBancoLancamento;
    GridBinding::bind(g, &st);
    g.addColumn(Titulos::LCK_FORNECEDOR, QStringLiteral("Fornecedor/Cliente"));
    g.addColumn(Titulos::DATA, QStringLiteral("Data"));
    g.addColumn(Titulos::VALOR_PAGO, QStringLiteral("Saida"));
    g.addColumn(Titulos::VALOR_RECEBIDO, QStringLiteral("Entrada"));
    g.addColumn(Titulos::EFETIVADO, QStringLiteral("Efetivado"))
        .setCheckBox(QStringLiteral("S"), QStringLiteral("N"));
    // The settled amount bears the same caption as the settled flag.
    g.addColumn(Titulos::VALOR_INTEGRALIZADO, QStringLiteral("Efetivado"));
    g.addColumn(Titulos::HISTORICO, QStringLiteral("Histórico"));
    g.setReadOnly(true);
    g.setRowSelectOnly(true);
    g.setHideSelectionWithoutFocus(true);
    g.setIncrementalSearch(true);
    g.setGridLines(Qt::blue);
    g.setRowSeparator(3, Qt::blue);
    g.setRowIndicatorVisible(true);
    g.setGroupByAreaVisible(false);
    g.setSummaries(DataGrid::Placement::Footer,
                   {Titulos::VALOR_PAGO, Titulos::VALOR_RECEBIDO, Titulos::VALOR_INTEGRALIZADO});
    g.setFooterVisible(true);
    g.setStretchColumn(Titulos::HISTORICO);

    // The statement is read again whenever the current account changes (and when the transfer
    // and fee dialogs have written to it); its columns follow what it now holds.
    connect(&st, &RecordSet::resetDone, this, [this] {
        if (dm_.ibBancoLancamento.active())
            fitStatement();
    });
}

void BankPage::fitStatement()
{
    cxGrid1->bestFit();
}

void BankPage::cxLabel9Click()
{
    guarded([this] { Tfrmtransferenci::run(dm_, accounts_, this); });
}

void BankPage::cxLabel11Click()
{
    guarded([this] { TfrmTarifa::run(accounts_, this); });
}

void BankPage::importStatementClick()
{
    guarded([this] { ImportDialog::chooseAndRun(dm_, accounts_, this); });
}

void BankPage::translateNavigator()
{
    TraduzirNavegador(DBNavigator4);
}

BankPage::Report BankPage::chooseReport()
{
    QMenu choice(this);
    choice.setObjectName(QStringLiteral("bankReports"));
    QAction* statement = choice.addAction(QStringLiteral("Extrato da conta selecionada"));
    QAction* accounts = choice.addAction(QStringLiteral("Lista de contas"));
    QAction* chosen = choice.exec(heading_->underPrintLink());
    if (chosen == statement)
        return Report::Statement;
    if (chosen == accounts)
        return Report::Accounts;
    return Report::None;
}
