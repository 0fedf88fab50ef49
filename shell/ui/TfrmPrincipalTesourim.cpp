/*
 * Builds the program's main window and ties its parts together. The window holds a header panel,
 * eight pages, menus, a notification-area icon, print links and export, all built in the
 * constructor. It also carries the bill reminders once setReminders is given a service. Startup
 * runs through initialise, which the backup dialog calls again after it has closed the database.
 * Closing depends on the shared FecharPermitido flag and on whether the desktop has a notification
 * area: the window either hides, minimises or ends the program. The password gate and the login
 * are reached through optional callbacks that are tested before each use.
 */
#include "shell/ui/TfrmPrincipalTesourim.h"

#include "accounts/ui/BankPage.h"
#include "accounts/ui/CounterpartyPage.h"
#include "accounts/ui/ImportDialog.h"
#include "base/IniFile.h"
#include "base/ui/HintStyle.h"
#include "ledger/ui/HeaderPanel.h"
#include "ledger/ui/LedgerPage.h"
#include "grid/GroupingModel.h"
#include "grid/ui/DataGrid.h"
#include "reports/ExportarExcel.h"
#include "reports/ReportTitle.h"
#include "reports/ui/ComponentPrinter.h"
#include "reports/ui/PageReportLinks.h"
#include "reports/ui/WorkbookSaveDialog.h"
#include "shell/CloseRule.h"
#include "base/DatabaseError.h"
#include "base/Desktop.h"
#include "base/Prompter.h"
#include "base/ui/PageControl.h"
#include "maintenance/HelpPages.h"
#include "maintenance/ui/OnlinePage.h"
#include "maintenance/ui/TfrmDicas.h"
#include "maintenance/ui/TfrmSobre.h"
#include "maintenance/ui/TfrmZIP.h"
#include "reminders/ReminderService.h"
#include "reminders/ui/ContasAVencer.h"
#include "reminders/ui/ReminderBanner.h"
#include "reminders/ui/TrayBadge.h"
#include "reports/ui/ChartsPage.h"
#include "reports/ui/ForecastPage.h"
#include "reports/ui/TFrmStatusCpr.h"
#include "shell/Core.h"
#include "shell/ui/ConfigurationPage.h"
#include "base/Guarded.h"
#include "shell/Reconnection.h"
#include "shell/SingleInstance.h"
#include "standard/StandardEntries.h"
#include "standard/ui/StandardPage.h"
#include "base/Guarded.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// 0 while the main window is the active window; 1 once it has lost activation, been hidden by the
// program, been asked to end with the session, or been told to finish. closeEvent hands it to
// decideClose, and each run of initialise sets it back to 0.
int FecharPermitido = 0;

// The pictures are compiled into the gui library, whose resources are registered by hand.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// A plain coloured bar, 4 pixels high when horizontal or 3 pixels wide when vertical. It must fill
// its own background, or the palette's Window colour would never be painted.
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
}  // namespace

namespace {
// Addresses leave the program for the desktop's own browser or mail program.
void openAddress(const QUrl& url)
{
    Desktop::instance().openUrl(url);
}
}  // namespace

// The build order matters. The pages must exist before the body layout adds the page control, and
// before connectPages and buildReportLinks wire them. The menus and the tray must exist before
// setReminders inserts its items into them.
TfrmPrincipalTesourim::TfrmPrincipalTesourim(Core& core, QWidget* parent)
    : QMainWindow(parent), core_(core)
{
    // A new main window: the program runs (again, in the tests).
    TFrmStatusCpr::programEnding(false);
    // Runs before any ":/icons" path below is loaded, since those pictures come from the
    // registered resources.
    initResources();
    // Dialogs and the desktop's task list show the program's own icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tesourim.svg")));
    // After the connection to the server is lost, the user connects again from the message or
    // with the next action, on the month that was shown.
    reconnection_ = std::make_unique<Reconnection>(
        core_.data, [this] { return initialise(core_.ledger.month()); });
    // Callers use this object name to find the window.
    setObjectName(QStringLiteral("frmPrincipalTesourim"));
    setWindowTitle(QStringLiteral("Tesourim Premium 1.5"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tray.svg")));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    HintStyle::install();
    // The program lives on in the notification area while its window is hidden.
    qApp->setQuitOnLastWindowClosed(false);

    // From top to bottom: the reminder banner, the header panel, an orange line, then the body
    // with a blue line beside the pages.
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // What is due, when the desktop can show it nowhere else.
    reminderBanner_ = new ReminderBanner(central);
    outer->addWidget(reminderBanner_);
    Panel4 = new HeaderPanel(central);
    outer->addWidget(Panel4);
    outer->addWidget(splitterLine(central, QColor(255, 140, 0), Qt::Horizontal));
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(splitterLine(central, QColor(0, 90, 200), Qt::Vertical));
    buildPages();
    // Stretch 1 gives the page control all the width left beside the 3-pixel line.
    body->addWidget(cxpagecontrol2, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);
    buildMenus();
    // A bank file dropped on the window is imported.
    setAcceptDrops(true);
    buildTray();
    connectPages();
    buildReportLinks();

    // A second copy looks for the marker under the window's class name, and calls it to bring
    // this window back to the front.
    marker_ = Desktop::instance().holdMarker(QString::fromLatin1(metaObject()->className()),
                                             [this] { TrayIcon1Click(); });

    // When the session manager asks for data, the flag is set to 1 so that a close during logout
    // is not treated as a close from the user.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { WMEndSession(); });
    // The safety archive a restore left to write is told when written, or when it failed.
    connect(&core_.safety, &SafetyArchiver::archived, this,
            [](bool, const QString& text) { Prompter::instance().notice(text); });
}

TfrmPrincipalTesourim::~TfrmPrincipalTesourim() = default;

// Creates every page over the shared core data and adds them in order. It also builds the corner
// button whose menu jumps to any page by its index.
void TfrmPrincipalTesourim::buildPages()
{
    // Seven pages with their captions and icons fit a small screen's height: the tabs show the
    // icon beside the caption instead of above it.
    cxpagecontrol2 = new PageControl(this);
    cxpagecontrol2->setObjectName(QStringLiteral("cxpagecontrol2"));
    cxpagecontrol2->setTabPosition(QTabWidget::West);
    cxpagecontrol2->setIconSize(QSize(24, 24));
    // Bold, in the window's 8-point size.
    QFont bold = cxpagecontrol2->tabBar()->font();
    bold.setBold(true);
    bold.setPointSize(8);
    cxpagecontrol2->tabBar()->setFont(bold);
    cxpagecontrol2->tabBar()->setAttribute(Qt::WA_Hover);

    ledgerPage_ = new LedgerPage(core_.data, core_.ledger, cxpagecontrol2);
    bankPage_ = new BankPage(core_.data, core_.accounts, cxpagecontrol2);
    counterpartyPage_ = new CounterpartyPage(core_.data, cxpagecontrol2);
    standardPage_ = new StandardPage(core_.data, core_.ledger, core_.standard, cxpagecontrol2);
    chartsPage_ = new ChartsPage(core_.data, core_.ledger.month(), cxpagecontrol2);
    forecastPage_ = new ForecastPage(core_.data, cxpagecontrol2);
    configurationPage_ = new ConfigurationPage(core_.profile, core_.autostart, cxpagecontrol2);
    onlinePage_ = new OnlinePage(openAddress, cxpagecontrol2);

    // One row per tab: the page, its caption, its tooltip (empty clears it) and the resource path
    // of its icon.
    struct PageDef {
        QWidget* page;
        QString caption;
        QString hint;
        const char* icon;
    };
    const PageDef pages[] = {
        {ledgerPage_, QStringLiteral("Mensal"), QStringLiteral("Gerênciamento de Contas por Mês"),
         ":/icons/mensal.svg"},
        {bankPage_, QStringLiteral("Banco"), QString(), ":/icons/banco.svg"},
        {counterpartyPage_, QStringLiteral("Fornecedor/Cliente"), QString(),
         ":/icons/fornecedor.svg"},
        {standardPage_, QStringLiteral("Lançamento Padrão"), QString(), ":/icons/padrao.svg"},
        {chartsPage_, QStringLiteral("Gráficos"), QString(), ":/icons/graficos.svg"},
        {forecastPage_, QStringLiteral("Previsão"), QStringLiteral("Saldo previsto dia a dia"),
         ":/icons/previsao.svg"},
        {configurationPage_, QStringLiteral("Configuração"), QString(), ":/icons/configuracao.svg"},
        {onlinePage_, QStringLiteral("On-line"), QString(), ":/icons/online.svg"},
    };
    // addTab returns the index of the new tab, and setTabToolTip uses it; tabs are added in the
    // array's order.
    for (const PageDef& d : pages) {
        const int i = cxpagecontrol2->addTab(d.page, QIcon(QString::fromLatin1(d.icon)), d.caption);
        cxpagecontrol2->setTabToolTip(i, d.hint);
    }

    // The button that lists every page.
    auto* all = new QToolButton(cxpagecontrol2);
    // A drawn arrow, not a glyph that the screen's font may lack.
    all->setIcon(all->style()->standardIcon(QStyle::SP_ArrowDown));
    all->setPopupMode(QToolButton::InstantPopup);
    auto* list = new QMenu(all);
    // Runs after every tab is added, so the list holds all eight pages. Each action captures its
    // own index, so page i of the list selects tab i.
    for (int i = 0; i < cxpagecontrol2->count(); ++i)
        list->addAction(cxpagecontrol2->tabIcon(i), cxpagecontrol2->tabText(i),
                        [this, i] { cxpagecontrol2->setCurrentIndex(i); });
    all->setMenu(list);
    cxpagecontrol2->setCornerWidget(all, Qt::TopLeftCorner);
    // With the tabs on the left the tab widget keeps room for the button above them but gives it
    // no size: it is placed there after each layout.
    cxpagecontrol2->installEventFilter(this);
}

// The filter watches only the page control. The placing is queued so it runs after the tab widget
// has finished its own layout for the same resize, show or layout request. The event still goes on
// to the base class, which passes it through.
bool TfrmPrincipalTesourim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxpagecontrol2 &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
         event->type() == QEvent::Show))
        QMetaObject::invokeMethod(this, &TfrmPrincipalTesourim::placePageListButton,
                                  Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

// Puts the corner button above the tab bar. Its height is the larger of the free room above the
// bar and the button's own hint. Its width is the larger of the bar's width and the button's hint.
// For a bar at top 30 and 120 wide, with a 24×24 hint, the button gets (bar.left, 0, 120, 30).
void TfrmPrincipalTesourim::placePageListButton()
{
    QWidget* all = cxpagecontrol2->cornerWidget(Qt::TopLeftCorner);
    if (!all)
        return;
    const QRect bar = cxpagecontrol2->tabBar()->geometry();
    const int height = qMax(bar.top(), all->sizeHint().height());
    all->setGeometry(QRect(bar.left(), 0, qMax(bar.width(), all->sizeHint().width()), height));
}

// Header actions go to the ledger and standard pages or to this window. Month changes refresh the
// header and the charts. Startup signals bring the ledger page to the front and redo the
// navigators once the balance is known.
void TfrmPrincipalTesourim::connectPages()
{
    HeaderPanel* h = Panel4;
    Ledger& ledger = core_.ledger;
    connect(h, &HeaderPanel::filtersChanged, ledgerPage_, &LedgerPage::applyFilter);
    connect(h, &HeaderPanel::monthStepRequested, ledgerPage_, &LedgerPage::stepMonth);
    connect(h, &HeaderPanel::settleAllRequested, ledgerPage_, &LedgerPage::settleAll);
    connect(h, &HeaderPanel::groupingToggled, ledgerPage_, &LedgerPage::showGroupByArea);
    connect(h, &HeaderPanel::newMonthRequested, standardPage_, &StandardPage::BitBtn3Click);
    connect(h, &HeaderPanel::backupRequested, this, &TfrmPrincipalTesourim::FazerBackup1Click);
    connect(h, &HeaderPanel::statusRequested, this, &TfrmPrincipalTesourim::cxLabel5Click);
    connect(&ledger, &Ledger::monthChanged, chartsPage_,
            [this, &ledger] { chartsPage_->showMonth(ledger.month()); });
    // Switching tabs tells the charts or the forecast page that it is now on screen. The charts
    // call is guarded so that an error there does not escape the signal.
    connect(cxpagecontrol2, &QTabWidget::currentChanged, this, [this](int i) {
        if (cxpagecontrol2->widget(i) == chartsPage_)
            guarded([this] { chartsPage_->cxTabSheet4Show(); });
        if (cxpagecontrol2->widget(i) == forecastPage_)
            forecastPage_->pageShown();
    });
    connect(&ledger, &Ledger::balanceChanged, forecastPage_, &ForecastPage::entriesChanged);
    connect(&ledger, &Ledger::monthChanged, h, [h, &ledger] { h->showMonth(ledger.month()); });
    // Shows the month at once, since monthChanged only covers later changes.
    h->showMonth(ledger.month());

    StartupSequence& startup = core_.startup;
    connect(&startup, &StartupSequence::ledgerLoaded, this,
            [this] { cxpagecontrol2->setCurrentWidget(ledgerPage_); });
    connect(&startup, &StartupSequence::balanceComputed, this, [this] {
        ledgerPage_->translateNavigator();
        counterpartyPage_->translateNavigator();
        standardPage_->translateNavigator();
        bankPage_->translateNavigator();
        standardPage_->fitColumns();
    });
}

// Does nothing while no database is open. An empty path lets the user choose a file; a given path
// is imported directly.
void TfrmPrincipalTesourim::importStatement(const QString& path)
{
    if (!core_.data.IBDatabase.isOpen())
        return;
    if (path.isEmpty())
        ImportDialog::chooseAndRun(core_.data, core_.accounts, this);
    else
        ImportDialog::run(core_.data, core_.accounts, path, this);
}

// Accepts only a drag of exactly one local file that ImportDialog says it can import. Anything
// else leaves the drop refused.
void TfrmPrincipalTesourim::dragEnterEvent(QDragEnterEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() &&
        ImportDialog::importable(urls.front().toLocalFile()))
        e->acceptProposedAction();
}

// A drop arrives only after dragEnterEvent has accepted it, so the file has already passed the
// importable test.
void TfrmPrincipalTesourim::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    e->acceptProposedAction();
    const QString path = urls.front().toLocalFile();
    // The dialog opens once the drop has ended, so that the source of the drag is not held.
    QMetaObject::invokeMethod(
        this, [this, path] { guarded([this, path] { importStatement(path); }); },
        Qt::QueuedConnection);
}

// Builds "Arquivo" (undo, import, backup, restore, exit and a finish item shown only without a
// tray), "Thema" and "Ajuda". Two aboutToShow handlers refresh the menu each time it opens.
void TfrmPrincipalTesourim::buildMenus()
{
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("Arquivo"));
    fileMenu->setObjectName(QStringLiteral("Arquivo1"));
    Desfazer1 = fileMenu->addAction(QStringLiteral("Desfazer"));
    Desfazer1->setObjectName(QStringLiteral("Desfazer1"));
    Desfazer1->setShortcut(QKeySequence::Undo);
    connect(Desfazer1, &QAction::triggered, this, &TfrmPrincipalTesourim::Desfazer1Click);
    // The item names what it would take back; while the menu is closed it stays on, so that
    // Ctrl+Z always reaches it (and says so when there is nothing to take back).
    connect(fileMenu, &QMenu::aboutToShow, this, [this] {
        guarded([this] {
            Desfazer1->setText(undoCaption());
            Desfazer1->setEnabled(core_.undo.available());
        });
    });
    // Queued, so the item is turned back on only after the hide and any click it brings have been
    // handled.
    connect(fileMenu, &QMenu::aboutToHide, this, [this] {
        // A click on the item is delivered after the menu hides.
        QMetaObject::invokeMethod(
            this, [this] { Desfazer1->setEnabled(true); }, Qt::QueuedConnection);
    });
    ImportarExtrato1 = fileMenu->addAction(QStringLiteral("Importar extrato…"));
    ImportarExtrato1->setObjectName(QStringLiteral("ImportarExtrato1"));
    ImportarExtrato1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // An empty path makes importStatement ask for the file.
    connect(ImportarExtrato1, &QAction::triggered, this,
            [this] { guarded([this] { importStatement(QString()); }); });
    fileMenu->addSeparator();
    FazerBackup1 = fileMenu->addAction(QStringLiteral("Fazer Backup"));
    fileMenu->addSeparator();
    RestaurarBackup1 = fileMenu->addAction(QStringLiteral("Restaurar Backup"));
    connect(FazerBackup1, &QAction::triggered, this, &TfrmPrincipalTesourim::FazerBackup1Click);
    connect(RestaurarBackup1, &QAction::triggered, this,
            &TfrmPrincipalTesourim::RestaurarBackup1Click);
    fileMenu->addSeparator();
    Sair1 = fileMenu->addAction(QStringLiteral("Sair"));
    connect(Sair1, &QAction::triggered, this, &TfrmPrincipalTesourim::Sair1Click);
    // Without a notification area the tray menu cannot be reached: its way out of the program
    // is offered here instead.
    FinalisarSeparador1 = fileMenu->addSeparator();
    FinalisarMenu1 = fileMenu->addAction(QStringLiteral("Finalisar Sistema Tesourim"));
    FinalisarMenu1->setObjectName(QStringLiteral("FinalisarMenu1"));
    connect(FinalisarMenu1, &QAction::triggered, this,
            &TfrmPrincipalTesourim::FinalisarSistema1Click);
    // Checked each time the menu opens, because the notification area can appear or disappear
    // while the program runs.
    connect(fileMenu, &QMenu::aboutToShow, this, [this] {
        const bool withoutTray = !hasNotificationArea();
        FinalisarSeparador1->setVisible(withoutTray);
        FinalisarMenu1->setVisible(withoutTray);
    });

    QMenu* thema = menuBar()->addMenu(QStringLiteral("Thema"));
    Gelo1 = thema->addAction(QStringLiteral("Gelo"));
    Fogo1 = thema->addAction(QStringLiteral("Fogo"));
    Tecnologico1 = thema->addAction(QStringLiteral("Tecnologico"));

    QMenu* ajuda = menuBar()->addMenu(QStringLiteral("Ajuda"));
    GuiaTesourim1 = ajuda->addAction(QStringLiteral("Guia do Tesourim"));
    GuiaTesourim1->setObjectName(QStringLiteral("GuiaTesourim1"));
    // Shipped help pages open on the On-line tab, and other addresses open outside; showAddress
    // decides which.
    connect(GuiaTesourim1, &QAction::triggered, this,
            [this] { showAddress(HelpPages::homePage()); });
    Dicas1 = ajuda->addAction(QStringLiteral("Dicas"));
    ajuda->addSeparator();
    SobreTesourim1 = ajuda->addAction(QStringLiteral("Sobre Tesourim"));
    connect(Dicas1, &QAction::triggered, this, &TfrmPrincipalTesourim::Dicas1Click);
    connect(SobreTesourim1, &QAction::triggered, this, &TfrmPrincipalTesourim::SobreTesourim1Click);
}

// The icon's menu restores, hides or ends the program. A single click or a double click on the
// icon brings the window back through the password gate. The icon is shown only when the desktop
// has a notification area.
void TfrmPrincipalTesourim::buildTray()
{
    TrayIcon1 = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/tray.svg")), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Tesourim"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AbrirSistema1 = PopupMenu1->addAction(QStringLiteral("Abrir Sistema Tesourim"));
    FecharSistema1 = PopupMenu1->addAction(QStringLiteral("Minimizar Sistema Tesourim"));
    PopupMenu1->addSeparator();
    FinalisarSistema1 = PopupMenu1->addAction(QStringLiteral("Finalisar Sistema Tesourim"));
    connect(AbrirSistema1, &QAction::triggered, this, &TfrmPrincipalTesourim::AbrirSistema1Click);
    connect(FecharSistema1, &QAction::triggered, this, &TfrmPrincipalTesourim::FecharSistema1Click);
    connect(FinalisarSistema1, &QAction::triggered, this,
            &TfrmPrincipalTesourim::FinalisarSistema1Click);
    TrayIcon1->setContextMenu(PopupMenu1);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                    TrayIcon1Click();
            });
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
    return initialise(SelectedMonth::current());
}

// Loads the database for the given month. A non-blank server name stored in the ini file is first
// shown on the configuration page; the page's server name then goes to the startup sequence.
// stopped_ records an outcome of Stopped. The result is false only when there is no database, so a
// stopped start still counts as success.
bool TfrmPrincipalTesourim::initialise(const SelectedMonth& month)
{
    FecharPermitido = 0;

    const QString server = LerIni(QStringLiteral("logo"), QStringLiteral("server"));
    if (!server.trimmed().isEmpty())
        configurationPage_->showServerName(server);

    const StartupSequence::Outcome outcome =
        core_.startup.run(configurationPage_->serverName(), month);
    stopped_ = outcome == StartupSequence::Outcome::Stopped;
    return outcome != StartupSequence::Outcome::NoDatabase;
}

// ---------------------------------------------------------------------------------------------
// Menus and links

void TfrmPrincipalTesourim::FazerBackup1Click()
{
    // The dialog works on the database in use with every connection closed: the reminders and
    // the forecast let go of it first (a restore replaces the file). Then the initialisation
    // runs again on what is now there and the reminders come back.
    const bool reminding = reminders_ && reminders_->isRunning();
    TfrmZIP::execute(
        core_.data.IBDatabase.databaseName(), core_.safety,
        [this] {
            stopReminders();
            forecastPage_->closeConnection();
            core_.data.closeDatabase();
        },
        [this, reminding] {
            // If the database cannot be opened again after the dialog, the program ends, because
            // the pages would have nothing to show.
            if (!FormCreate())
                FinalisarSistema1Click();
            else if (reminding)
                startReminders();
        },
        this);
}

QString TfrmPrincipalTesourim::undoCaption() const
{
    return core_.undo.caption();
}

void TfrmPrincipalTesourim::Desfazer1Click()
{
    guarded([this] { core_.undo.run(); });
}

void TfrmPrincipalTesourim::Dicas1Click()
{
    TfrmDicas::showNew(this);
}

void TfrmPrincipalTesourim::SobreTesourim1Click()
{
    // The about box opens addresses through showAddress, so shipped help stays inside the program.
    TfrmSobre box([this](const QUrl& address) { showAddress(address); }, this);
    box.exec();
}

void TfrmPrincipalTesourim::showAddress(const QUrl& address)
{
    // Addresses not shipped with the program go to the desktop's browser or mail program.
    if (!HelpPages::isShipped(address)) {
        openAddress(address);
        return;
    }
    cxpagecontrol2->setCurrentWidget(onlinePage_);
    onlinePage_->showPage(address);
}

void TfrmPrincipalTesourim::cxLabel5Click()
{
    TFrmStatusCpr::execute(core_.data, core_.ledger.month().first(), this);
}

// ---------------------------------------------------------------------------------------------
// Reminders of bills due

void TfrmPrincipalTesourim::setReminders(ReminderService& service)
{
    reminders_ = &service;
    // "Contas a vencer (5)…" after "Abrir Sistema Tesourim", "Silenciar avisos até amanhã" before
    // the separator; the same list from the "Arquivo" menu, above "Sair".
    const QString listText = QStringLiteral("Contas a vencer…");
    ContasAVencer1 = new QAction(listText, PopupMenu1);
    ContasAVencer1->setObjectName(QStringLiteral("ContasAVencer1"));
    // Inserting before "Minimizar" puts the list right after "Abrir Sistema Tesourim".
    PopupMenu1->insertAction(FecharSistema1, ContasAVencer1);
    SilenciarAvisos1 = new QAction(QStringLiteral("Silenciar avisos até amanhã"), PopupMenu1);
    SilenciarAvisos1->setObjectName(QStringLiteral("SilenciarAvisos1"));
    const QList<QAction*> tray = PopupMenu1->actions();
    // Inserts before the action that follows "Minimizar", which is the separator. If no such
    // action existed, value() would return null and insertAction would append at the end.
    PopupMenu1->insertAction(tray.value(tray.indexOf(FecharSistema1) + 1), SilenciarAvisos1);
    ContasAVencerMenu1 = new QAction(listText, this);
    ContasAVencerMenu1->setObjectName(QStringLiteral("ContasAVencerMenu1"));
    // The first menu of the bar is "Arquivo". The list goes before "Sair", and the new separator
    // comes between the list and "Sair".
    if (QMenu* arquivo = menuBar()->actions().front()->menu()) {
        arquivo->insertAction(Sair1, ContasAVencerMenu1);
        arquivo->insertSeparator(Sair1);
    }
    // The list opens from four places: the two menu items, the banner and a click on a tray
    // message.
    for (QAction* a : {ContasAVencer1, ContasAVencerMenu1})
        connect(a, &QAction::triggered, this, &TfrmPrincipalTesourim::ContasAVencer1Click);
    connect(SilenciarAvisos1, &QAction::triggered, this,
            &TfrmPrincipalTesourim::SilenciarAvisos1Click);
    connect(reminderBanner_, &ReminderBanner::listRequested, this,
            &TfrmPrincipalTesourim::ContasAVencer1Click);
    connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this,
            &TfrmPrincipalTesourim::ContasAVencer1Click);

    // The green icon keeps its picture and carries the badge; an empty tooltip is the program's
    // own.
    connect(&service, &ReminderService::trayChanged, this, [this](const ReminderTray& state) {
        // The badge is drawn over the base tray picture each time, never over the last badged
        // icon.
        TrayIcon1->setIcon(TrayBadge::icon(QIcon(QStringLiteral(":/icons/tray.svg")), state));
    });
    connect(&service, &ReminderService::tooltipChanged, this, [this](const QString& text) {
        TrayIcon1->setToolTip(text.isEmpty() ? QStringLiteral("Tesourim") : text);
    });
    connect(&service, &ReminderService::planned, this, [this](const ReminderPlan& plan) {
        const QString text =
            plan.menuText.isEmpty() ? QStringLiteral("Contas a vencer…") : plan.menuText;
        ContasAVencer1->setText(text);
        ContasAVencerMenu1->setText(text);
    });
    connect(&service, &ReminderService::bannerChanged, reminderBanner_, &ReminderBanner::showText);
    // An entry number of 0 means no single entry, so the whole list is opened.
    connect(&service, &ReminderService::openRequested, this, [this](int entry, const QDate& due) {
        if (entry)
            openEntry(entry, due);
        else
            ContasAVencer1Click();
    });
    // The answer is false when the icon is hidden or the platform shows no tray messages. It is
    // true only after a message has been handed to the icon.
    service.setTrayMessage([this](const QString& summary, const QString& body) {
        if (!TrayIcon1->isVisible() || !QSystemTrayIcon::supportsMessages())
            return false;
        TrayIcon1->showMessage(summary, body, QSystemTrayIcon::Information);
        return true;
    });

    // The tray follows the ledger: a check shortly after each committed change of an entry (the
    // balance summary is computed again after each one), each entry booked and each run over
    // many entries (the ledger's display is switched off meanwhile).
    connect(&core_.ledger, &Ledger::balanceChanged, &service, &ReminderService::entriesChanged);
    connect(&core_.ledger, &Ledger::booked, &service, &ReminderService::entriesChanged);
    // Only the switch back on triggers a check, once the run of many entries is over.
    connect(&core_.data.IbLancamentos, &RecordSet::displaySwitched, &service, [this](bool on) {
        if (on && reminders_)
            reminders_->entriesChanged();
    });
    // "Salvar" of the configuration page: the settings or the password gate may have changed.
    connect(configurationPage_, &ConfigurationPage::saved, this, [this] {
        if (!reminders_)
            return;
        reminders_->setGate(gateShut());
        reminders_->checkNow();
    });
}

// Needs a service and an open database. The gate is set before start, so the first check already
// knows whether the window is locked.
void TfrmPrincipalTesourim::startReminders()
{
    if (!reminders_ || !core_.data.IBDatabase.isOpen())
        return;
    reminders_->setGate(gateShut());
    reminders_->start(core_.data.IBDatabase.databaseName());
}

void TfrmPrincipalTesourim::stopReminders()
{
    if (reminders_)
        reminders_->stop();
}

void TfrmPrincipalTesourim::ContasAVencer1Click()
{
    if (!reminders_ || !passGate())
        return;
    // The window is created on first use, then reused, and its entry requests lead to openEntry.
    if (!contasAVencer_) {
        contasAVencer_ = new ContasAVencer(*reminders_, this);
        connect(contasAVencer_, &ContasAVencer::entryRequested, this,
                &TfrmPrincipalTesourim::openEntry);
    }
    contasAVencer_->show();
    contasAVencer_->raise();
    contasAVencer_->activateWindow();
}

// Passes the gate first, then moves to the ledger page and shows the entry at its due date. When
// settle is true, the page also settles it.
void TfrmPrincipalTesourim::openEntry(int entry, const QDate& due, bool settle)
{
    if (!passGate())
        return;
    cxpagecontrol2->setCurrentWidget(ledgerPage_);
    ledgerPage_->showEntry(due, entry, settle);
}

void TfrmPrincipalTesourim::SilenciarAvisos1Click()
{
    if (reminders_)
        reminders_->silenceUntilTomorrow();
}

// With the gate shut and a login callback set, the login decides, and the result is whether the
// window ended up visible. Otherwise a minimised window comes back maximised, and the window is
// shown, raised and activated; the result is true.
bool TfrmPrincipalTesourim::passGate()
{
    if (gateShut() && showLoginWindow) {
        // The login shows the main window once the password is right; closed without it (possible
        // after a first login) it leaves the window as it was.
        showLoginWindow();
        return isVisible();
    }
    if (isMinimized())
        showMaximized();
    show();
    raise();
    activateWindow();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Showing, hiding and closing

bool TfrmPrincipalTesourim::event(QEvent* e)
{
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

// Hides from the window system, such as a minimise, arrive as spontaneous and leave the flag
// alone. Only hides the program asks for set it to 1.
void TfrmPrincipalTesourim::hideEvent(QHideEvent* e)
{
    QMainWindow::hideEvent(e);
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

// With the flag at 1 and the decision EndProgram, the close is accepted and the program ends. The
// two other outcomes refuse the close and let Sair1Click hide or minimise the window.
void TfrmPrincipalTesourim::closeEvent(QCloseEvent* e)
{
    switch (decideClose(FecharPermitido, hasNotificationArea())) {
        case CloseOutcome::EndProgram:
            e->accept();
            endProgram();
            return;
        case CloseOutcome::HideToTray:
        case CloseOutcome::Minimise:
            e->ignore();
            Sair1Click();
            return;
    }
}

// False when no gate callback is set.
bool TfrmPrincipalTesourim::gateShut()
{
    return passwordGateOn && passwordGateOn();
}

// With a tray, the window hides, and an open bill list hides with it only when the gate is shut.
// Without a tray, the window minimises unless both a lock callback is set and the gate is shut. In
// that last case the window and the list hide, and the login runs queued, but only if the window
// is still hidden by then.
void TfrmPrincipalTesourim::Sair1Click()
{
    // The bills listed go behind the gate with the window.
    const bool listShown = contasAVencer_ && contasAVencer_->isVisible();
    if (hasNotificationArea()) {
        hide();
        if (listShown && gateShut())
            contasAVencer_->hide();
        return;
    }
    if (!lockBehindLogin || !gateShut()) {
        showMinimized();
        return;
    }
    hide();
    if (listShown)
        contasAVencer_->hide();
    // The login asks in an event loop of its own, once the menu or the close request is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible() && lockBehindLogin)
                lockBehindLogin();
        },
        Qt::QueuedConnection);
}

void TfrmPrincipalTesourim::FecharSistema1Click()
{
    Sair1Click();
}

void TfrmPrincipalTesourim::TrayIcon1Click()
{
    passGate();
}

// The flag is set before close() so that closeEvent's decision sees it. A hidden window gets no
// close event, so the program ends directly.
void TfrmPrincipalTesourim::FinalisarSistema1Click()
{
    FecharPermitido = 1;
    if (isVisible())
        close();
    else
        endProgram();
}

// ending_ makes later calls do nothing. Both closeEvent and FinalisarSistema1Click can reach this
// method, and it may be reached more than once.
void TfrmPrincipalTesourim::endProgram()
{
    if (ending_)
        return;
    ending_ = true;
    TFrmStatusCpr::programEnding();
    emit endRequested();
    QApplication::quit();
}

// --- printing and export -----------------------------------------------------------------------

void TfrmPrincipalTesourim::buildReportLinks()
{
    dxComponentPrinter2 = new ComponentPrinter(this);
    dxComponentPrinter2->setObjectName(QStringLiteral("dxComponentPrinter2"));
    Ledger& ledger = core_.ledger;
    // Captures the ledger and builds the title when a report is printed, so it always reflects the
    // month and filter in force at that moment.
    auto ledgerSubject = [&ledger] {
        return ReportTitle::ledgerSubject(ledger.month(), ledger.filter());
    };
    PageReportLinks::addTo(
        *dxComponentPrinter2,
        {ledgerPage_->grid(), bankPage_->statementGrid(), bankPage_->accountsGrid(),
         counterpartyPage_->grid(), standardPage_->grid()},
        {ledgerSubject, [this, ledgerSubject] {
             const QString account = core_.accounts.feeAccountName();
             return account.isEmpty() ? ledgerSubject()
                                      : account + QStringLiteral(" · ") + ledgerSubject();
         }});

    connect(ledgerPage_, &LedgerPage::printRequested, this, &TfrmPrincipalTesourim::cxLabel3Click);
    connect(counterpartyPage_, &CounterpartyPage::printRequested, this,
            &TfrmPrincipalTesourim::cxLabel7Click);
    connect(standardPage_, &StandardPage::printRequested, this,
            &TfrmPrincipalTesourim::cxLabel8Click);
    connect(bankPage_, &BankPage::printRequested, this, &TfrmPrincipalTesourim::cxLabel10Click);
    forecastPage_->setReportLink(
        PageReportLinks::addForecast(*dxComponentPrinter2, forecastPage_->grid()));
    connect(forecastPage_, &ForecastPage::printRequested, this,
            [this] { printLink(PageReportLinks::Forecast); });

    // Proposes a workbook path for the shown month. The forecast export and the ledger export both
    // use it.
    chooseExportFile = [this] {
        return WorkbookSaveDialog::ask(this, proposedWorkbookPath(core_.ledger.month()));
    };
    // The workbook lists the entries in the order the ledger grid shows them.
    connect(Panel4, &HeaderPanel::exportRequested, this, [this] {
        // The row order is read when the export runs, so it follows the grid's grouping and
        // sorting at that moment.
        ExportarExcel(core_.data.IbLancamentos, chooseExportFile,
                      [this] { return ledgerPage_->grid()->groupingModel()->sourceRowsInOrder(); });
    });
    connect(forecastPage_, &ForecastPage::exportRequested, this,
            [this] { forecastPage_->exportTo(chooseExportFile); });
}

// Selects the report link by its name and opens its preview.
void TfrmPrincipalTesourim::printLink(const char* name)
{
    dxComponentPrinter2->setCurrentLink(dxComponentPrinter2->link(QString::fromLatin1(name)));
    dxComponentPrinter2->preview(this);
}

void TfrmPrincipalTesourim::cxLabel3Click()
{
    printLink(PageReportLinks::Ledger);
}

void TfrmPrincipalTesourim::cxLabel7Click()
{
    printLink(PageReportLinks::Counterparties);
}

void TfrmPrincipalTesourim::cxLabel8Click()
{
    printLink(PageReportLinks::StandardEntries);
}

void TfrmPrincipalTesourim::cxLabel10Click()
{
    // The bank page asks which of its two grids to print; None prints nothing.
    switch (bankPage_->chooseReport()) {
        case BankPage::Report::Statement:
            printLink(PageReportLinks::Statement);
            return;
        case BankPage::Report::Accounts:
            printLink(PageReportLinks::Accounts);
            return;
        case BankPage::Report::None:
            return;
    }
}
