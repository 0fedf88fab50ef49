/*
 * Builds the main window and runs its whole life. The constructor lays out a header panel of
 * filter boxes, links and a month selector above a tab control whose tabs sit on the left. It then
 * adds the menu bar and the tray icon, and creates the subsystems, which get the DataModule and
 * fill in the Initialisation callbacks. FormCreate opens the database and runs those callbacks in
 * a fixed order among the record-set opens; the connection keeper calls it again after the link is
 * lost. Closing depends on the global FecharPermitido, which activation, deactivation, program
 * hides, session end and Finalisar set, and which decideClose turns into ending, hiding or
 * minimising.
 */
#include "shell/ui/MainWindow.h"

#include "accounts/Accounts.h"
#include "accounts/ui/BankPage.h"
#include "accounts/ui/CounterpartyPage.h"
#include "ledger/Ledger.h"
#include "ledger/ui/LedgerPage.h"
#include "shell/CloseRule.h"
#include "storage/ui/RecordNavigator.h"
#include "standard/StandardEntries.h"
#include "standard/ui/StandardPage.h"
#include "base/Guarded.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "base/Desktop.h"
#include "base/ui/HintStyle.h"
#include "base/ui/LinkLabel.h"
#include "base/DatabaseError.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Global shared with other code. It is 0 while the window is active and after each FormCreate. It
// becomes 1 on deactivation, on a hide the program itself makes, at session end, or when Finalisar
// is chosen. closeEvent hands it to decideClose.
int FecharPermitido = 0;

// The pictures are compiled into the gui library, whose resources are registered by hand.
static void initResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this file-scope wrapper. The
    // constructor calls it first, so every ":/icons/..." path resolves before any icon is loaded.
    Q_INIT_RESOURCE(resources);
}

namespace {

// A divider bar. autoFillBackground makes the palette's Window colour paint the whole frame.
// Horizontal bars are fixed at 4 pixels high and vertical ones at 3 wide; the other side follows
// the layout.
QFrame* splitterLine(QWidget* parent, const QColor& color, Qt::Orientation o)
{
    auto* line = new QFrame(parent);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, color);
    line->setPalette(p);
    if (o == Qt::Horizontal)
        line->setFixedHeight(4);
    else
        line->setFixedWidth(3);
    return line;
}

// A check box made to look like a hyperlink: bold, underlined, dark blue text, with the hint as
// its tooltip. An empty hint, as for cbTudo, gives no tooltip.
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
}  // namespace

// dados_ is created in the initialiser list, so it exists before the connection keeper lambda and
// buildSubsystems use it.
TfrmPrincipalTesourim::TfrmPrincipalTesourim(QWidget* parent)
    : QMainWindow(parent), dados_(new DataModule)
{
    initResources();
    // After the connection to the server is lost, the user's next action connects again.
    setConnectionKeeper([this] { return !dados_->IBDatabase.isLost() || FormCreate(); });
    setObjectName(QStringLiteral("frmPrincipalTesourim"));
    setWindowTitle(QStringLiteral("Tesourim Premium 1.5"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tray.svg")));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    HintStyle::install();
    // The program lives on in the notification area while its window is hidden.
    qApp->setQuitOnLastWindowClosed(false);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Panel4 and cxpagecontrol2 are null until buildHeader and buildPages create them, so each
    // build call must come before its widget is added to a layout.
    buildHeader();
    outer->addWidget(Panel4);
    outer->addWidget(splitterLine(central, QColor(255, 140, 0), Qt::Horizontal));
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(splitterLine(central, QColor(0, 90, 200), Qt::Vertical));
    buildPages();
    body->addWidget(cxpagecontrol2, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    buildMenus();
    buildTray();
    // buildSubsystems runs last because the pages it creates are built over the header controls,
    // tabs and record sets made above. It also fills in the Initialisation callbacks that
    // FormCreate runs later.
    buildSubsystems();

    // A second copy looks for the marker under the window's class name.
    marker_ = Desktop::instance().holdMarker(QString::fromLatin1(metaObject()->className()));

    // When the session manager asks for data to be saved before logout, WMEndSession sets
    // FecharPermitido to 1. Any close that follows is then judged with that value.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { WMEndSession(); });
}

// Creates the subsystems in dependency order: Ledger first, because StandardEntries and Accounts
// take it, then the four pages, each given this window. It wires five of the seven Initialisation
// steps; copyMonthLabel and registerAutostart are not set here, and FormCreate skips empty steps.
void TfrmPrincipalTesourim::buildSubsystems()
{
    DataModule& d = *dados_;
    ledger_ = std::make_unique<Ledger>(d);
    standard_ = std::make_unique<StandardEntries>(d, *ledger_);
    accounts_ = std::make_unique<Accounts>(d, *ledger_);
    ledgerPage_ = new LedgerPage(*this, *ledger_);
    standardPage_ = new StandardPage(*this, *ledger_, *standard_);
    bankPage_ = new BankPage(*this, *accounts_);
    counterpartyPage_ = new CounterpartyPage(*this);

    initialisation.selectCurrentMonth = [this] { ledger_->iniciarMes(); };
    initialisation.applyLedgerFilter = [this] { ledger_->btnAplicarClick(); };
    initialisation.fillBalanceSummary = [this] { ledger_->cxTabSheet14Show(); };
    initialisation.translateNavigators = [this] {
        // findChildren searches the whole widget tree, so every RecordNavigator that exists when
        // FormCreate runs is translated, whichever page created it.
        for (RecordNavigator* n : findChildren<RecordNavigator*>())
            TraduzirNavegador(n);
    };
    initialisation.fitStandardGrid = [this] { standardPage_->fitColumns(); };
}

TfrmPrincipalTesourim::~TfrmPrincipalTesourim()
{
    // The keeper is cleared first, so no reconnection can reach FormCreate while the window is
    // being torn down.
    setConnectionKeeper({});
    if (TrayIcon1)
        TrayIcon1->hide();
    // The pages and their grids go before the record sets they show.
    delete ledgerPage_;
    delete standardPage_;
    delete bankPage_;
    delete counterpartyPage_;
    // takeCentralWidget hands the central widget back, and it is deleted here, inside the body.
    // The unique_ptr members (dados_ and the subsystems) are destroyed only after the body ends,
    // so every widget goes before the data it shows.
    delete takeCentralWidget();
}

void TfrmPrincipalTesourim::buildHeader()
{
    // A header strip fixed at 52 pixels high. Left to right it holds a 2x2 grid of filter boxes,
    // two links, the month selector, three more links, the hidden rgpagar group, a stretch and the
    // mascot.
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setAutoFillBackground(true);
    QPalette p = Panel4->palette();
    p.setColor(QPalette::Window, Qt::white);
    Panel4->setPalette(p);
    Panel4->setFixedHeight(52);
    auto* row = new QHBoxLayout(Panel4);
    row->setContentsMargins(6, 2, 0, 2);

    auto* filters = new QGridLayout;
    filters->setVerticalSpacing(0);
    cbPendentes =
        linkCheckBox(QStringLiteral("Mostrar Atrasados"),
                     QStringLiteral("Mostra todas as contas Atrasadas  em todos os meses"), Panel4);
    ckEfetivados = linkCheckBox(
        QStringLiteral("Ocultar Efetivados"),
        QStringLiteral(
            "Oculta contas que estão pagas ou recebidas. Fica na tela somente contas pendentes."),
        Panel4);
    cbTudo = linkCheckBox(QStringLiteral("Mostrar Tudo"), QString(), Panel4);
    CheckBox1 =
        linkCheckBox(QStringLiteral("Agrupar"), QStringLiteral("Agrupo por Tipo de Conta"), Panel4);
    filters->addWidget(cbPendentes, 0, 0);
    filters->addWidget(ckEfetivados, 1, 0);
    filters->addWidget(cbTudo, 0, 1);
    filters->addWidget(CheckBox1, 1, 1);
    row->addLayout(filters);

    auto* links = new QGridLayout;
    links->setVerticalSpacing(0);
    cxLabel4 = new LinkLabel(QStringLiteral("Backup"), Panel4);
    cxLabel4->setToolTip(QStringLiteral("Faz Cópia de segurança do sistema"));
    cxLabel2 = new LinkLabel(QStringLiteral("Novo Mês"), Panel4);
    cxLabel2->setToolTip(QStringLiteral("Cria novo mês com base nos lançamentos padrões."));
    links->addWidget(cxLabel4, 0, 0);
    links->addWidget(cxLabel2, 1, 0);
    row->addSpacing(12);
    row->addLayout(links);
    row->addSpacing(12);

    cxButton1 = new QToolButton(Panel4);
    cxButton1->setIcon(QIcon(QStringLiteral(":/icons/anterior.svg")));
    cxButton1->setIconSize(QSize(28, 28));
    cxButton1->setAutoRaise(true);
    // Auto-raised tool buttons; StrongFocus lets the month arrows take focus from both Tab and a
    // click.
    cxButton1->setFocusPolicy(Qt::StrongFocus);
    cxButton1->setToolTip(QStringLiteral("Retrocede um mês"));
    // Starts as the current month in MM/yyyy form, before any initialisation step has run.
    lblMES = new QLabel(QDate::currentDate().toString(QStringLiteral("MM/yyyy")), Panel4);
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
    cxButton2 = new QToolButton(Panel4);
    cxButton2->setIcon(QIcon(QStringLiteral(":/icons/proximo.svg")));
    cxButton2->setIconSize(QSize(28, 28));
    cxButton2->setAutoRaise(true);
    cxButton2->setFocusPolicy(Qt::StrongFocus);
    cxButton2->setToolTip(QStringLiteral("Avança um mês"));
    row->addWidget(cxButton1);
    row->addWidget(lblMES);
    row->addWidget(cxButton2);
    row->addSpacing(12);

    auto* links2 = new QGridLayout;
    links2->setVerticalSpacing(0);
    cxLabel5 = new LinkLabel(QStringLiteral("Status"), Panel4);
    cxLabel5->setToolTip(QStringLiteral("Status"));
    cxLabel6 = new LinkLabel(QStringLiteral("Excel"), Panel4);
    cxLabel6->setToolTip(QStringLiteral("Status"));
    cxLabel1 = new LinkLabel(QStringLiteral("Marcar tudo Liquidado"), Panel4);
    cxLabel1->setToolTip(QStringLiteral("Efetiva Tudo"));
    links2->addWidget(cxLabel5, 0, 0);
    links2->addWidget(cxLabel6, 1, 0);
    links2->addWidget(cxLabel1, 0, 1);
    row->addLayout(links2);

    rgpagar = new QGroupBox(QStringLiteral("Tipos de Contas"), Panel4);
    auto* rg = new QHBoxLayout(rgpagar);
    rgpagarTodos = new QRadioButton(QStringLiteral("Todos"), rgpagar);
    rgpagarPagar = new QRadioButton(QStringLiteral("Pagar"), rgpagar);
    rgpagarReceber = new QRadioButton(QStringLiteral("Receber"), rgpagar);
    rgpagarTodos->setChecked(true);
    rg->addWidget(rgpagarTodos);
    rg->addWidget(rgpagarPagar);
    rg->addWidget(rgpagarReceber);
    rgpagar->hide();
    row->addWidget(rgpagar);

    // The stretch pushes the mascot against the right edge of the header.
    row->addStretch(1);
    Image1 = new QLabel(Panel4);
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/mascote.svg")).pixmap(QSize(60, 48)));
    // Scaled contents plus a fixed 60x48 size keep the picture at exactly that size.
    Image1->setScaledContents(true);
    Image1->setFixedSize(60, 48);
    Image1->setToolTip(QStringLiteral("Mascote do Tesourim ;)"));
    row->addWidget(Image1);
}

void TfrmPrincipalTesourim::buildPages()
{
    cxpagecontrol2 = new QTabWidget(this);
    cxpagecontrol2->setObjectName(QStringLiteral("cxpagecontrol2"));
    // West puts the tabs down the left side, next to the blue vertical divider.
    cxpagecontrol2->setTabPosition(QTabWidget::West);
    cxpagecontrol2->setIconSize(QSize(24, 24));
    QFont bold = cxpagecontrol2->tabBar()->font();
    bold.setBold(true);
    cxpagecontrol2->tabBar()->setFont(bold);
    // WA_Hover makes the tab bar receive hover events, so tabs can repaint under the mouse.
    cxpagecontrol2->tabBar()->setAttribute(Qt::WA_Hover);

    // page holds the address of the member that receives the created widget, so one loop fills all
    // seven page members.
    struct PageDef {
        QWidget** page;
        const char* name;
        QString caption;
        QString hint;
        const char* icon;
    };
    const PageDef pages[] = {
        {&cxTabSheet9, "cxTabSheet9", QStringLiteral("Mensal"),
         QStringLiteral("Gerênciamento de Contas por Mês"), ":/icons/mensal.svg"},
        {&cxTabSheet1, "cxTabSheet1", QStringLiteral("Banco"), QString(), ":/icons/banco.svg"},
        {&cxTabSheet11, "cxTabSheet11", QStringLiteral("Fornecedor/Cliente"), QString(),
         ":/icons/fornecedor.svg"},
        {&cxTabSheet10, "cxTabSheet10", QStringLiteral("Lançamento Padrão"), QString(),
         ":/icons/padrao.svg"},
        {&cxTabSheet4, "cxTabSheet4", QStringLiteral("Gráficos"), QString(),
         ":/icons/graficos.svg"},
        {&cxTabSheet7, "cxTabSheet7", QStringLiteral("Configuração"), QString(),
         ":/icons/configuracao.svg"},
        {&cxTabSheet711, "cxTabSheet711", QStringLiteral("On-line"), QString(),
         ":/icons/online.svg"},
    };
    // Each page gets an empty vertical layout with zero margins for its subsystem to fill. The
    // index returned by addTab places the tooltip, and an empty hint leaves that tab without one.
    for (const PageDef& d : pages) {
        auto* page = new QWidget(cxpagecontrol2);
        page->setObjectName(QString::fromLatin1(d.name));
        page->setLayout(new QVBoxLayout);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        const int i = cxpagecontrol2->addTab(page, QIcon(QString::fromLatin1(d.icon)), d.caption);
        cxpagecontrol2->setTabToolTip(i, d.hint);
        *d.page = page;
    }

    // The button that lists every page.
    auto* all = new QToolButton(cxpagecontrol2);
    all->setText(QStringLiteral("▾"));
    all->setPopupMode(QToolButton::InstantPopup);
    auto* list = new QMenu(all);
    // The menu is built after the seven tabs exist, and each action captures its index by value.
    // Entry i always selects tab i; a tab added later would not appear in the list.
    for (int i = 0; i < cxpagecontrol2->count(); ++i)
        list->addAction(cxpagecontrol2->tabIcon(i), cxpagecontrol2->tabText(i),
                        [this, i] { cxpagecontrol2->setCurrentIndex(i); });
    all->setMenu(list);
    // With the tabs on the West side, the top-left corner sits above the tab column.
    cxpagecontrol2->setCornerWidget(all, Qt::TopLeftCorner);

    // Never a tab: holds the period the ledger filters on.
    cxTabSheet18 = new QWidget(this);
    cxTabSheet18->setObjectName(QStringLiteral("cxTabSheet18"));
    // This widget is hidden and never added to a layout. dtINI, dtfim and btnAplicar therefore
    // exist for code to read and click without ever showing on screen.
    cxTabSheet18->hide();
    auto* period = new QHBoxLayout(cxTabSheet18);
    dtINI = new QDateEdit(cxTabSheet18);
    dtINI->setObjectName(QStringLiteral("dtINI"));
    dtfim = new QDateEdit(cxTabSheet18);
    dtfim->setObjectName(QStringLiteral("dtfim"));
    for (QDateEdit* d : {dtINI, dtfim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    btnAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"), cxTabSheet18);
    btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    period->addWidget(dtINI);
    period->addWidget(dtfim);
    period->addWidget(btnAplicar);

    // A hidden child of the Configuração page. FormCreate fills it from the ini file and passes
    // its text to openDatabase.
    edtServidor = new QLineEdit(cxTabSheet7);
    edtServidor->setObjectName(QStringLiteral("edtServidor"));
    edtServidor->hide();
}

void TfrmPrincipalTesourim::buildMenus()
{
    QMenu* arquivo = menuBar()->addMenu(QStringLiteral("Arquivo"));
    FazerBackup1 = arquivo->addAction(QStringLiteral("Fazer Backup"));
    arquivo->addSeparator();
    RestaurarBackup1 = arquivo->addAction(QStringLiteral("Restaurar Backup"));
    arquivo->addSeparator();
    Sair1 = arquivo->addAction(QStringLiteral("Sair"));
    // Sair never ends the program: Sair1Click hides the window or minimises it.
    connect(Sair1, &QAction::triggered, this, &TfrmPrincipalTesourim::Sair1Click);
    // Without a notification area the tray menu cannot be reached: its way out of the program
    // is offered here instead.
    FinalisarSeparador1 = arquivo->addSeparator();
    FinalisarMenu1 = arquivo->addAction(QStringLiteral("Finalisar Sistema Tesourim"));
    connect(FinalisarMenu1, &QAction::triggered, this,
            &TfrmPrincipalTesourim::FinalisarSistema1Click);
    // Visibility is decided each time the Arquivo menu opens, so it follows the notification
    // area's presence at that moment.
    connect(arquivo, &QMenu::aboutToShow, this, [this] {
        const bool withoutTray = !hasNotificationArea();
        FinalisarSeparador1->setVisible(withoutTray);
        FinalisarMenu1->setVisible(withoutTray);
    });

    QMenu* thema = menuBar()->addMenu(QStringLiteral("Thema"));
    Gelo1 = thema->addAction(QStringLiteral("Gelo"));
    Fogo1 = thema->addAction(QStringLiteral("Fogo"));
    Tecnologico1 = thema->addAction(QStringLiteral("Tecnologico"));

    QMenu* ajuda = menuBar()->addMenu(QStringLiteral("Ajuda"));
    Dicas1 = ajuda->addAction(QStringLiteral("Dicas"));
    ajuda->addSeparator();
    SobreTesourim1 = ajuda->addAction(QStringLiteral("Sobre Tesourim"));
}

void TfrmPrincipalTesourim::buildTray()
{
    TrayIcon1 = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/tray.svg")), this);
    TrayIcon1->setToolTip(QStringLiteral("Tesourim"));
    PopupMenu1 = new QMenu(this);
    AbrirSistema1 = PopupMenu1->addAction(QStringLiteral("Abrir Sistema Tesourim"));
    FecharSistema1 = PopupMenu1->addAction(QStringLiteral("Minimizar Sistema Tesourim"));
    PopupMenu1->addSeparator();
    FinalisarSistema1 = PopupMenu1->addAction(QStringLiteral("Finalisar Sistema Tesourim"));
    connect(AbrirSistema1, &QAction::triggered, this, &TfrmPrincipalTesourim::AbrirSistema1Click);
    connect(FecharSistema1, &QAction::triggered, this, &TfrmPrincipalTesourim::FecharSistema1Click);
    connect(FinalisarSistema1, &QAction::triggered, this,
            &TfrmPrincipalTesourim::FinalisarSistema1Click);
    TrayIcon1->setContextMenu(PopupMenu1);
    // A single click (Trigger) and a double click both restore the window. The context click shows
    // PopupMenu1, set just above.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                    TrayIcon1Click();
            });
    // Without a notification area the icon is still created but stays hidden, so TrayIcon1 is
    // never null after construction.
    if (hasNotificationArea())
        TrayIcon1->show();
}

bool TfrmPrincipalTesourim::hasNotificationArea() const
{
    return Desktop::instance().hasNotificationArea();
}

// ---------------------------------------------------------------------------------------------
// Initialisation

bool TfrmPrincipalTesourim::FormCreate()
{
    // Both are reset on every run, whether at creation, after a backup or restore, or on
    // reconnection.
    stopped_ = false;
    FecharPermitido = 0;

    // A blank or whitespace-only ini value leaves edtServidor's current text in place, so the
    // server used last time is used again.
    const QString server = LerIni(QStringLiteral("logo"), QStringLiteral("server"));
    if (!server.trimmed().isEmpty())
        edtServidor->setText(server);

    // Only a failure to open the connection makes FormCreate return false, and the user sees a
    // notice first.
    try {
        dados_->openDatabase(edtServidor->text());
    } catch (const DatabaseError&) {
        Prompter::instance().notice(
            QStringLiteral("Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 "
                           "ou superior ou o servidor esta desligado"));
        return false;
    }

    // From here on, an error stops the remaining steps and is shown as it is; the program goes on.
    try {
        // The bootstrap runs before any record set is opened.
        dados_->runBootstrap();

        // Numbers are shown and read with "," as decimal separator, whatever the regional
        // settings.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

        // Runs a step only when a page has set it; empty steps are skipped.
        auto step = [](const std::function<void()>& f) {
            if (f)
                f();
        };
        DataModule& d = *dados_;
        step(initialisation.selectCurrentMonth);
        d.ibFornecedor.open();
        d.ibLancFixo.open();
        // Without a ledger-filter callback the ledger record set is opened directly, unfiltered,
        // so IbLancamentos is open either way.
        if (initialisation.applyLedgerFilter)
            initialisation.applyLedgerFilter();
        else
            d.IbLancamentos.open();
        // The Mensal page becomes current before the month label, balance summary and grid-fitting
        // steps run.
        cxpagecontrol2->setCurrentWidget(cxTabSheet9);
        step(initialisation.copyMonthLabel);
        step(initialisation.fillBalanceSummary);
        step(initialisation.translateNavigators);
        step(initialisation.fitStandardGrid);
        d.ibconfig.open();
        d.ibBanco.open();
        d.ibBancoLCK.open();
        d.ibBancoLancamento.open();
        step(initialisation.registerAutostart);
    } catch (const DatabaseError& e) {
        // Steps after the failing one do not run, and record sets opened before it stay open. The
        // function still returns true.
        stopped_ = true;
        Prompter::instance().error(e.text());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Showing, hiding and closing

bool TfrmPrincipalTesourim::event(QEvent* e)
{
    // Activation sets FecharPermitido to 0 and deactivation sets it to 1, before the base class
    // handles the event.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    else if (e->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    return QMainWindow::event(e);
}

void TfrmPrincipalTesourim::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    FormShow();
}

void TfrmPrincipalTesourim::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
    // Spontaneous hides come from the window system, for example on minimising. Only a hide the
    // program makes sets FecharPermitido to 1.
    if (!e->spontaneous())
        FormHide();
}

void TfrmPrincipalTesourim::FormActivate()
{
    FecharPermitido = 0;
}

void TfrmPrincipalTesourim::FormDeactivate()
{
    FecharPermitido = 1;
}

void TfrmPrincipalTesourim::FormShow()
{
}

void TfrmPrincipalTesourim::FormHide()
{
    FecharPermitido = 1;
}

void TfrmPrincipalTesourim::WMEndSession()
{
    FecharPermitido = 1;
}

void TfrmPrincipalTesourim::closeEvent(QCloseEvent* e)
{
    // The switch has no default case; each of the three outcomes returns. For HideToTray and
    // Minimise the event is ignored, so the window is neither closed nor destroyed.
    switch (decideClose(FecharPermitido, hasNotificationArea())) {
        case CloseOutcome::EndProgram:
            e->accept();
            endProgram();
            return;
        case CloseOutcome::HideToTray:
            e->ignore();
            hide();
            return;
        case CloseOutcome::Minimise:
            e->ignore();
            showMinimized();
            return;
    }
}

void TfrmPrincipalTesourim::Sair1Click()
{
    if (hasNotificationArea())
        hide();
    else
        showMinimized();
}

void TfrmPrincipalTesourim::FecharSistema1Click()
{
    Sair1Click();
}

void TfrmPrincipalTesourim::TrayIcon1Click()
{
    // The login window is shown instead only when both callbacks are set and the gate answers
    // true.
    if (passwordGateOn && passwordGateOn() && showLoginWindow) {
        showLoginWindow();
        return;
    }
    // A minimised window is maximised first; show, raise and activateWindow then bring it to the
    // front.
    if (isMinimized())
        showMaximized();
    show();
    raise();
    activateWindow();
}

void TfrmPrincipalTesourim::FinalisarSistema1Click()
{
    // Set before close(), so closeEvent judges this request with FecharPermitido at 1. A window
    // that is already hidden skips the close event and ends straight away.
    FecharPermitido = 1;
    if (isVisible())
        close();
    else
        endProgram();
}

void TfrmPrincipalTesourim::endProgram()
{
    // The guard makes ending happen only once, even if both closeEvent and FinalisarSistema1Click
    // get here. endRequested is emitted before quit, so directly connected receivers run before
    // the event loop is asked to exit.
    if (ending_)
        return;
    ending_ = true;
    emit endRequested();
    QApplication::quit();
}
