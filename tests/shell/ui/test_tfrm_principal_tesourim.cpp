#include "ScriptedPrompter.h"
#include "WidgetByName.h"
#include "TempDatabase.h"
#include "TestDesktop.h"

#include "accounts/ui/BankPage.h"
#include "ledger/ui/HeaderPanel.h"
#include "ledger/ui/LedgerPage.h"
#include "maintenance/HelpPages.h"
#include "maintenance/ui/HelpBrowser.h"
#include "maintenance/ui/OnlinePage.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

// Fixture members are built before each test body, so every Core and window is created while the
// temporary database and the prompter exist; the prompter's collected errors are printed whenever
// initialisation stops.
class TfrmPrincipalTesourimTest : public ::testing::Test {
protected:
    TempDatabase db;
    ScriptedPrompter prompter;
};

TEST_F(TfrmPrincipalTesourimTest, InitialisationOpensTheDatabaseAndSelectsTheMonthPage)
{
    Core core;
    TfrmPrincipalTesourim w(core);
    // FormCreate returning true is not enough: a stop in initialisation shows through
    // initialisationStopped, and its reason through the prompter's errors.
    ASSERT_TRUE(w.FormCreate());
    EXPECT_FALSE(w.initialisationStopped()) << prompter.errors.join("|").toStdString();
    EXPECT_EQ(w.objectName(), "frmPrincipalTesourim");
    EXPECT_EQ(w.windowTitle(), "Tesourim Premium 1.5");
    const PageControl* pages = widget<PageControl>(w, "cxpagecontrol2");
    EXPECT_EQ(pages->currentWidget(), static_cast<QWidget*>(w.ledgerPage()));
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Mensal", "Banco", "Fornecedor/Cliente", "Lançamento Padrão",
                                 "Gráficos", "Previsão", "Configuração", "On-line"}));
    EXPECT_EQ(pages->tabToolTip(0), "Gerênciamento de Contas por Mês");
    // West places the tab bar down the left side of the pages.
    EXPECT_EQ(pages->tabPosition(), QTabWidget::West);
    for (RecordSet* rs :
         {&w.core().data.ibFornecedor, &w.core().data.ibLancFixo, &w.core().data.IbLancamentos,
          &w.core().data.ibconfig, &w.core().data.ibBanco, &w.core().data.ibBancoLCK,
          &w.core().data.ibBancoLancamento})
        EXPECT_TRUE(rs->active()) << rs->name().toStdString();
    // Right after FormCreate the bank record set must hold three records.
    EXPECT_EQ(w.core().data.ibBanco.recordCount(), 3);
}

// A backup or a restore closes the data side and runs the initialisation again: whatever was
// shown before, the month page is selected and the header, the ledger and the period pickers
// are back on the current month.
TEST_F(TfrmPrincipalTesourimTest, InitialisationRunAgainReturnsToTheMonthPageAndTheCurrentMonth)
{
    Core core;
    TfrmPrincipalTesourim w(core);
    ASSERT_TRUE(w.FormCreate());
    // Moving to the bank page and clicking cxButton1 twice takes the header off the current month;
    // the assert confirms it really moved before the rerun.
    widget<PageControl>(w, "cxpagecontrol2")->setCurrentWidget(w.bankPage());
    widget<QToolButton>(*w.header(), "cxButton1")->click();
    widget<QToolButton>(*w.header(), "cxButton1")->click();
    const SelectedMonth current = SelectedMonth::current();
    ASSERT_NE(widget<QLabel>(*w.header(), "lblMES")->text(), current.label());
    // Closing the data side mimics what a backup or restore does before initialisation runs again.
    core.data.closeDatabase();

    ASSERT_TRUE(w.FormCreate());
    EXPECT_FALSE(w.initialisationStopped()) << prompter.errors.join("|").toStdString();
    EXPECT_EQ(widget<PageControl>(w, "cxpagecontrol2")->currentWidget(),
              static_cast<QWidget*>(w.ledgerPage()));
    EXPECT_EQ(core.ledger.month(), current);
    EXPECT_EQ(widget<QLabel>(*w.header(), "lblMES")->text(), current.label());
    EXPECT_EQ(widget<QDateEdit>(*w.ledgerPage(), "dtINI")->date(), current.first());
    EXPECT_EQ(widget<QDateEdit>(*w.ledgerPage(), "dtfim")->date(), current.last());
    EXPECT_TRUE(core.data.ibBancoLancamento.active());
}

TEST_F(TfrmPrincipalTesourimTest, MenusAndTrayItemsCarryTheirCaptions)
{
    Core core;
    TfrmPrincipalTesourim w(core);
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"Arquivo", "Thema", "Ajuda"}));
    QStringList tray;
    for (QAction* a : widget<QMenu>(w, "PopupMenu1")->actions())
        tray << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(tray, QStringList({"Abrir Sistema Tesourim", "Minimizar Sistema Tesourim", "-",
                                 "Finalisar Sistema Tesourim"}));
    EXPECT_EQ(widget<QCheckBox>(*w.header(), "cbPendentes")->toolTip(),
              "Mostra todas as contas Atrasadas  em todos os meses");
    EXPECT_TRUE(widget<QGroupBox>(*w.header(), "rgpagar")->isHidden());
}

TEST_F(TfrmPrincipalTesourimTest, FlagFollowsTheWindowsTransitions)
{
    Core core;
    TfrmPrincipalTesourim w(core);
    w.show();
    // Preset to 1 so that only the activation can bring it to 0.
    FecharPermitido = 1;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_EQ(FecharPermitido, 0);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&w, &deactivate);
    EXPECT_EQ(FecharPermitido, 1);
    QApplication::sendEvent(&w, &activate);
    // Hiding while active must set the flag back to 1.
    w.hide();
    EXPECT_EQ(FecharPermitido, 1);
    // Preset to 0 so the check shows that WMEndSession itself sets it.
    FecharPermitido = 0;
    w.WMEndSession();
    EXPECT_EQ(FecharPermitido, 1);
}

TEST_F(TfrmPrincipalTesourimTest, CloseRequestsHideMinimiseOrEndTheProgram)
{
    // One pass with a notification area and one without; each pass builds its own window and
    // signal spy.
    for (bool tray : {true, false}) {
        Core core;
        TfrmPrincipalTesourim w(core);
        TestDesktop::installed().setNotificationArea(tray);
        QSignalSpy ends(&w, &TfrmPrincipalTesourim::endRequested);

        // The active window's close only hides it (or minimises it without a tray).
        w.show();
        // FormActivate is called directly to put the window in its active state before the close.
        w.FormActivate();
        w.close();
        EXPECT_EQ(ends.count(), 0) << tray;
        if (tray)
            EXPECT_FALSE(w.isVisible());
        else
            EXPECT_TRUE(w.isMinimized());

        // "Sair" does the same.
        w.showNormal();
        w.FormActivate();
        w.Sair1Click();
        EXPECT_EQ(ends.count(), 0) << tray;
        // Either outcome counts here: hidden with a tray, minimised without one.
        EXPECT_EQ(!w.isVisible() || w.isMinimized(), true) << tray;

        // A close that reaches the window while it is inactive ends the program.
        w.showNormal();
        w.FormDeactivate();
        w.close();
        // The spy counts across the whole pass, so 1 means only this last close ended the program.
        EXPECT_EQ(ends.count(), 1) << tray;
    }
}

TEST_F(TfrmPrincipalTesourimTest, FinalisarEndsTheProgramVisibleOrHidden)
{
    for (bool visible : {true, false}) {
        Core core;
        TfrmPrincipalTesourim w(core);
        // The tray is available, yet Finalisar must still end the program rather than hide the
        // window.
        TestDesktop::installed().setNotificationArea(true);
        QSignalSpy ends(&w, &TfrmPrincipalTesourim::endRequested);
        if (visible) {
            w.show();
            w.FormActivate();
        }
        w.FinalisarSistema1Click();
        // FecharPermitido must be 1 along with the end request.
        EXPECT_EQ(FecharPermitido, 1);
        EXPECT_EQ(ends.count(), 1) << visible;
    }
}

TEST_F(TfrmPrincipalTesourimTest, WithoutNotificationAreaTheFileMenuOffersTheWayOut)
{
    for (bool tray : {true, false}) {
        Core core;
        TfrmPrincipalTesourim w(core);
        TestDesktop::installed().setNotificationArea(tray);
        QMenu* arquivo = w.menuBar()->actions().front()->menu();
        // aboutToShow is emitted by hand because the item's visibility is decided when the menu
        // opens.
        emit arquivo->aboutToShow();
        EXPECT_EQ(widget<QAction>(w, "FinalisarMenu1")->isVisible(), !tray);
        QSignalSpy ends(&w, &TfrmPrincipalTesourim::endRequested);
        // Triggering the item ends the program whether or not it was shown.
        widget<QAction>(w, "FinalisarMenu1")->trigger();
        EXPECT_EQ(ends.count(), 1);
    }
}

TEST_F(TfrmPrincipalTesourimTest, TrayClickShowsTheLoginWhileTheGateIsOn)
{
    Core core;
    TfrmPrincipalTesourim w(core);
    int logins = 0;
    bool gate = true;
    // The gate and the login window are replaced by lambdas so the test can count logins and
    // switch the gate.
    w.passwordGateOn = [&] { return gate; };
    w.showLoginWindow = [&] { ++logins; };
    w.show();
    w.TrayIcon1Click();
    EXPECT_EQ(logins, 1);
    gate = false;
    w.hide();
    // With the gate off, the click brings the hidden window back without a login.
    w.TrayIcon1Click();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(w.isVisible());
}

// The page-list button beside the tabs shows its arrow and lists every page; choosing one opens
// it.
TEST_F(TfrmPrincipalTesourimTest, PageListButtonOpensAnyPage)
{
    Core core;
    TfrmPrincipalTesourim w(core);
    ASSERT_TRUE(w.FormCreate());
    w.resize(1366, 740);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    PageControl* pages = widget<PageControl>(w, "cxpagecontrol2");
    // The page-list button is the tab widget's top-left corner widget.
    auto* all = qobject_cast<QToolButton*>(pages->cornerWidget(Qt::TopLeftCorner));
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->isVisible());
    // It has room of its own above the tabs.
    QTRY_VERIFY(!all->geometry().isEmpty());
    EXPECT_LE(all->geometry().bottom(), pages->tabBar()->geometry().top());
    EXPECT_FALSE(all->icon().isNull());
    ASSERT_TRUE(all->menu());
    ASSERT_EQ(all->menu()->actions().size(), pages->count());
    // Action i opens page i; the last and the second actions are tried.
    for (int i : {pages->count() - 1, 1}) {
        all->menu()->actions().at(i)->trigger();
        EXPECT_EQ(pages->currentIndex(), i);
    }
}

// The guide is one menu item away, and the about box's fields show the shipped guide and
// questions in the program's own "On-line" page rather than hand them to an outside browser.
TEST_F(TfrmPrincipalTesourimTest, HelpMenuAndAboutBoxShowTheShippedPagesInTheProgram)
{
    Core core;
    TfrmPrincipalTesourim w(core);
    ASSERT_TRUE(w.FormCreate());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The Help menu is the third top-level menu.
    QMenu* ajuda = w.menuBar()->actions().at(2)->menu();
    QStringList items;
    for (QAction* a : ajuda->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, QStringList({"Guia do Tesourim", "Dicas", "-", "Sobre Tesourim"}));
    const auto* pages = widget<PageControl>(w, "cxpagecontrol2");

    ajuda->actions().front()->trigger();
    // Processing events lets the page switch and the guide load before the checks.
    QApplication::processEvents();
    EXPECT_EQ(pages->currentWidget(), static_cast<QWidget*>(w.onlinePage()));
    ASSERT_TRUE(w.onlinePage()->currentBrowser());
    EXPECT_EQ(w.onlinePage()->currentBrowser()->source(), HelpPages::homePage());
    EXPECT_TRUE(w.onlinePage()->currentBrowser()->toPlainText().contains("Guia do usuário"));

    widget<PageControl>(w, "cxpagecontrol2")->setCurrentWidget(w.ledgerPage());
    // Queued before SobreTesourim1Click, this runs inside the about box's modal loop and clicks
    // its edtForum field.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        QTest::mouseClick(widget<QLineEdit>(*box, "edtForum"), Qt::LeftButton);
    });
    w.SobreTesourim1Click();
    EXPECT_EQ(pages->currentWidget(), static_cast<QWidget*>(w.onlinePage()));
    EXPECT_EQ(w.onlinePage()->currentBrowser()->source(), HelpPages::forumPage());
    EXPECT_TRUE(w.onlinePage()->currentBrowser()->toPlainText().contains("Perguntas e respostas"));
    // No address reached the desktop, so the pages were shown only inside the program.
    EXPECT_TRUE(TestDesktop::installed().opened.isEmpty());
}
