/*
 * Builds the ledger's header strip: the filter check boxes, the link labels, the month stepper
 * around the month label, a hidden group of account kinds and the mascot. The widgets keep no
 * ledger state. Each click only emits a signal. The filter boxes and radio buttons emit
 * filtersChanged with a LedgerFilter read afresh from every box, so a listener can rebuild the
 * ledger condition from that one value. The month label shows whatever showMonth is last given.
 */
#include "ledger/ui/HeaderPanel.h"

#include "base/ui/LinkLabel.h"
#include "ledger/SelectedMonth.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace {

// A check box drawn like a link, with a bold, underlined, dark blue caption; an empty hint leaves
// it with no tooltip.
QCheckBox* linkCheckBox(const QString& caption, const QString& hint, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    QFont f = box->font();
    f.setBold(true);
    f.setUnderline(true);
    box->setFont(f);
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 200));
    box->setPalette(p);
    box->setToolTip(hint);
    return box;
}

// A flat tool button with a 28-pixel icon from the resources; StrongFocus lets it take focus both
// by tab and by click.
QToolButton* monthButton(const char* icon, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    b->setIconSize(QSize(28, 28));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setToolTip(hint);
    return b;
}

}  // namespace

HeaderPanel::HeaderPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel4"));
    // The white Window colour is only painted behind the children when the background is filled
    // automatically.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // 52 pixels is the 48-pixel mascot plus the 2-pixel top and bottom margins of the row.
    setFixedHeight(52);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 0, 2);

    // Two columns of two boxes: overdue and hide-settled on the left, show-all and grouping on the
    // right.
    auto* filters = new QGridLayout;
    filters->setVerticalSpacing(0);
    cbPendentes =
        linkCheckBox(QStringLiteral("Mostrar Atrasados"),
                     QStringLiteral("Mostra todas as contas Atrasadas  em todos os meses"), this);
    cbPendentes->setObjectName(QStringLiteral("cbPendentes"));
    ckEfetivados = linkCheckBox(
        QStringLiteral("Ocultar Efetivados"),
        QStringLiteral(
            "Oculta contas que estão pagas ou recebidas. Fica na tela somente contas pendentes."),
        this);
    ckEfetivados->setObjectName(QStringLiteral("ckEfetivados"));
    cbTudo = linkCheckBox(QStringLiteral("Mostrar Tudo"), QString(), this);
    cbTudo->setObjectName(QStringLiteral("cbTudo"));
    // "Agrupar" takes no part in the filter; it only drives groupingToggled.
    CheckBox1 =
        linkCheckBox(QStringLiteral("Agrupar"), QStringLiteral("Agrupo por Tipo de Conta"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    filters->addWidget(cbPendentes, 0, 0);
    filters->addWidget(ckEfetivados, 1, 0);
    filters->addWidget(cbTudo, 0, 1);
    filters->addWidget(CheckBox1, 1, 1);
    row->addLayout(filters);

    auto* links = new QGridLayout;
    links->setVerticalSpacing(0);
    cxLabel4 = new LinkLabel(QStringLiteral("Backup"), this);
    cxLabel4->setObjectName(QStringLiteral("cxLabel4"));
    cxLabel4->setToolTip(QStringLiteral("Faz Cópia de segurança do sistema"));
    cxLabel2 = new LinkLabel(QStringLiteral("Novo Mês"), this);
    cxLabel2->setObjectName(QStringLiteral("cxLabel2"));
    cxLabel2->setToolTip(QStringLiteral("Cria novo mês com base nos lançamentos padrões."));
    links->addWidget(cxLabel4, 0, 0);
    links->addWidget(cxLabel2, 1, 0);
    row->addSpacing(12);
    row->addLayout(links);
    row->addSpacing(12);

    cxButton1 = monthButton(":/icons/anterior.svg", QStringLiteral("Retrocede um mês"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    lblMES = new QLabel(this);
    lblMES->setObjectName(QStringLiteral("lblMES"));
    QFont big = lblMES->font();
    big.setBold(true);
    big.setPointSize(18);
    lblMES->setFont(big);
    lblMES->setAlignment(Qt::AlignCenter);
    lblMES->setMinimumWidth(120);
    QPalette blue = lblMES->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 200));
    lblMES->setPalette(blue);
    lblMES->setToolTip(
        QStringLiteral("Esse é o mes Corrente\r\nCom base nesse mês Selecionado o "
                       "sistema vai \r\ncriar os filtros"));
    // This runs once the label exists, so the header opens on the current month until the ledger
    // shows another one.
    showMonth(SelectedMonth::current());
    cxButton2 = monthButton(":/icons/proximo.svg", QStringLiteral("Avança um mês"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    row->addWidget(cxButton1);
    row->addWidget(lblMES);
    row->addWidget(cxButton2);
    row->addSpacing(12);

    auto* links2 = new QGridLayout;
    links2->setVerticalSpacing(0);
    cxLabel5 = new LinkLabel(QStringLiteral("Status"), this);
    cxLabel5->setObjectName(QStringLiteral("cxLabel5"));
    cxLabel5->setToolTip(QStringLiteral("Status"));
    cxLabel6 = new LinkLabel(QStringLiteral("Excel"), this);
    cxLabel6->setObjectName(QStringLiteral("cxLabel6"));
    cxLabel6->setToolTip(QStringLiteral("Status"));
    cxLabel1 = new LinkLabel(QStringLiteral("Marcar tudo Liquidado"), this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setToolTip(QStringLiteral("Efetiva Tudo"));
    links2->addWidget(cxLabel5, 0, 0);
    links2->addWidget(cxLabel6, 1, 0);
    links2->addWidget(cxLabel1, 0, 1);
    row->addLayout(links2);

    // The account-kinds group is built, wired and read by filter() even though it is hidden.
    rgpagar = new QGroupBox(QStringLiteral("Tipos de Contas"), this);
    rgpagar->setObjectName(QStringLiteral("rgpagar"));
    auto* rg = new QHBoxLayout(rgpagar);
    rgpagarTodos = new QRadioButton(QStringLiteral("Todos"), rgpagar);
    rgpagarTodos->setObjectName(QStringLiteral("rgpagarTodos"));
    rgpagarPagar = new QRadioButton(QStringLiteral("Pagar"), rgpagar);
    rgpagarPagar->setObjectName(QStringLiteral("rgpagarPagar"));
    rgpagarReceber = new QRadioButton(QStringLiteral("Receber"), rgpagar);
    rgpagarReceber->setObjectName(QStringLiteral("rgpagarReceber"));
    rgpagarTodos->setChecked(true);
    rg->addWidget(rgpagarTodos);
    rg->addWidget(rgpagarPagar);
    rg->addWidget(rgpagarReceber);
    rgpagar->hide();
    row->addWidget(rgpagar);

    row->addStretch(1);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/mascote.svg")).pixmap(QSize(60, 48)));
    // The icon is rendered at 60×48 and scaled to the label's fixed size of the same dimensions.
    Image1->setScaledContents(true);
    Image1->setFixedSize(60, 48);
    Image1->setToolTip(QStringLiteral("Mascote do Tesourim ;)"));
    row->addWidget(Image1);

    // Overdue and hide-settled share one slot, because each click sends the whole filter rather
    // than the box that changed.
    connect(cbPendentes, &QCheckBox::clicked, this, &HeaderPanel::cbPendentesClick);
    connect(ckEfetivados, &QCheckBox::clicked, this, &HeaderPanel::cbPendentesClick);
    connect(cbTudo, &QCheckBox::clicked, this, &HeaderPanel::cbTudoClick);
    for (QRadioButton* r : {rgpagarTodos, rgpagarPagar, rgpagarReceber})
        connect(r, &QRadioButton::clicked, this, &HeaderPanel::rgpagarClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &HeaderPanel::CheckBox1Click);
    connect(cxButton1, &QToolButton::clicked, this, &HeaderPanel::btnMenosMesClick);
    connect(cxButton2, &QToolButton::clicked, this, &HeaderPanel::btnMaisMesClick);
    connect(cxLabel1, &LinkLabel::clicked, this, &HeaderPanel::cxLabel1Click);
    // "Novo Mês" and "Backup" are forwarded straight to the panel's own signals, with no slot in
    // between.
    connect(cxLabel2, &LinkLabel::clicked, this, &HeaderPanel::newMonthRequested);
    connect(cxLabel4, &LinkLabel::clicked, this, &HeaderPanel::backupRequested);
    connect(cxLabel5, &LinkLabel::clicked, this, &HeaderPanel::cxLabel5Click);
    connect(cxLabel6, &LinkLabel::clicked, this, &HeaderPanel::cxLabel6Click);
}

LedgerFilter HeaderPanel::filter() const
{
    // Every field is read from the boxes' current state, so the result never depends on which box
    // was clicked.
    LedgerFilter f;
    f.showOverdue = cbPendentes->isChecked();
    f.hideSettled = ckEfetivados->isChecked();
    f.showAll = cbTudo->isChecked();
    // When neither "Pagar" nor "Receber" is checked, the kind is All.
    f.kinds = rgpagarPagar->isChecked()     ? LedgerFilter::Pay
              : rgpagarReceber->isChecked() ? LedgerFilter::Receive
                                            : LedgerFilter::All;
    return f;
}

void HeaderPanel::showMonth(const SelectedMonth& month)
{
    // Only the label's text changes; the panel keeps no copy of the month.
    lblMES->setText(month.label());
}

void HeaderPanel::cbPendentesClick()
{
    // Emitted on every click, including one that leaves the filter as it was.
    emit filtersChanged(filter());
}

void HeaderPanel::cbTudoClick()
{
    emit filtersChanged(filter());
}

void HeaderPanel::rgpagarClick()
{
    emit filtersChanged(filter());
}

void HeaderPanel::CheckBox1Click()
{
    emit groupingToggled(CheckBox1->isChecked());
}

void HeaderPanel::btnMenosMesClick()
{
    // The panel only asks for the step: −1 means one month back, and the listener moves the month
    // and reloads.
    emit monthStepRequested(-1);
}

void HeaderPanel::btnMaisMesClick()
{
    emit monthStepRequested(1);
}

void HeaderPanel::cxLabel1Click()
{
    // The confirmation and the settlement itself are left to the listener; the panel only reports
    // the click.
    emit settleAllRequested();
}

void HeaderPanel::cxLabel5Click()
{
    emit statusRequested();
}

void HeaderPanel::cxLabel6Click()
{
    // The "Excel" link only emits exportRequested; its tooltip reads "Status", the same as the
    // status link.
    emit exportRequested();
}
