// The reminders of bills due in the main window: the tray icon's badge, tooltip and items, the
// "Arquivo" item, the banner, the list and the notification's "Abrir" through the password gate,
// the ledger opened on a bill, the check after each committed entry and the pause around a backup.
#include "ScriptedPrompter.h"
#include "TempDatabase.h"
#include "TestDesktop.h"
#include "WidgetByName.h"

#include "base/IniFile.h"
#include "base/ui/PageControl.h"
#include "grid/ui/DataGrid.h"
#include "ledger/Ledger.h"
#include "ledger/ui/LedgerPage.h"
#include "maintenance/ui/TfrmZIP.h"
#include "reminders/ReminderListModel.h"
#include "reminders/ReminderService.h"
#include "reminders/ui/ContasAVencer.h"
#include "reminders/ui/ReminderBanner.h"
#include "reminders/ui/TrayBadge.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "storage/DataModule.h"
#include "storage/Database.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

struct TestClock : ReminderClock {
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2026, 3, 17), QTime(10, 0)};
};

QStringList captions(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Tuesday 17/03/2026: Condomínio overdue since Saturday, Cemig due on Thursday; the main window
// initialised with the reminders' service wired, not yet started.
class TfrmPrincipalTesourimReminders : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Cemig')",
                 "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Condomínio')",
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
                 "EFETIVADO, BANCO) values (1, 2, 'P', '2026-03-14', 850, 'Março', 'N', 1)",
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
                 "EFETIVADO, BANCO) values (2, 1, 'P', '2026-03-19', 187.35, 'Luz', 'N', 1)"});
        ASSERT_TRUE(w.FormCreate());
        w.setReminders(service);
    }
    void start()
    {
        w.startReminders();
        settle();
    }
    // Waits for the check under way and its answer.
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service.check().running(); }, 10000));
        QTest::qWait(50);
    }
    // The service's timer turns `ms` later.
    void later(qint64 ms)
    {
        clock.time = clock.time.addMSecs(ms);
        service.tick();
        settle();
    }
    QSystemTrayIcon* tray() { return widget<QSystemTrayIcon>(w, "TrayIcon1"); }
    // The pixels of the badge's red in the lower right quarter of the tray's 22-pixel picture.
    int badgePixels()
    {
        const QImage picture = tray()->icon().pixmap(22, 22).toImage();
        int n = 0;
        for (int y = picture.height() / 2; y < picture.height(); ++y)
            for (int x = picture.width() / 2; x < picture.width(); ++x)
                n += QColor(picture.pixel(x, y)) == TrayBadge::kBadge;
        return n;
    }
    TestNotifications& server() { return TestDesktop::installed().recorder; }
    int currentEntry() { return core.data.IbLancamentos[QStringLiteral("CODIGO")].asInteger(); }
    // The list of bills, once the main window made it; none before.
    ContasAVencer* reminderList()
    {
        return w.findChild<ContasAVencer*>(QStringLiteral("frmContasAVencer"));
    }
    // The list, once it shows `rows` bills.
    ContasAVencer* list(int rows)
    {
        ContasAVencer* l = reminderList();
        if (!l)
            return nullptr;
        auto* model = widget<ReminderListModel>(*l, "model");
        return QTest::qWaitFor([&] { return model->rowCount() == rows; }, 10000) ? l : nullptr;
    }

    TempDatabase db;
    ScriptedPrompter prompter;
    Core core;
    TfrmPrincipalTesourim w{core};
    TestClock clock;
    ReminderService service{clock};
};

}  // namespace

// The tray's menu gains its two items, the icon its badge and the tooltip says what is due;
// "Silenciar avisos até amanhã" keeps today's round away (the badge stays) until tomorrow's.
TEST_F(TfrmPrincipalTesourimReminders, TrayItemsTooltipAndBadge)
{
    EXPECT_EQ(tray()->toolTip(), "Tesourim");
    widget<QAction>(w, "SilenciarAvisos1")->trigger();
    EXPECT_EQ(LerIni("lembretes", "ultimaRodada"), "17/03/2026");
    start();
    EXPECT_TRUE(server().sent.isEmpty());
    EXPECT_EQ(
        captions(widget<QMenu>(w, "PopupMenu1")->actions()),
        QStringList({"Abrir Sistema Tesourim", "Contas a vencer (2)…", "Minimizar Sistema Tesourim",
                     "Silenciar avisos até amanhã", "-", "Finalisar Sistema Tesourim"}));
    EXPECT_EQ(tray()->toolTip().toStdString(),
              "Tesourim — 1 vencida (R$ 850,00) · 1 vence em até 3 dias (R$ 187,35)");
    EXPECT_GT(badgePixels(), 20);
    const QStringList arquivo = captions(w.menuBar()->actions().front()->menu()->actions());
    const qsizetype sair = arquivo.indexOf(QStringLiteral("Sair"));
    ASSERT_GE(sair, 2);
    EXPECT_EQ(arquivo.mid(sair - 2, 2), QStringList({"Contas a vencer (2)…", "-"}));

    later(15 * 60 * 1000);
    EXPECT_TRUE(server().sent.isEmpty());
    clock.time = QDateTime(QDate(2026, 3, 18), QTime(9, 0));
    service.tick();
    settle();
    ASSERT_EQ(server().sent.size(), 1);
    EXPECT_EQ(server().sent[0].summary.toStdString(), "1 conta vencida e 1 a vencer (R$ 1.037,35)");
}

// A bill settled in the ledger, one by one or all at once ("Marcar tudo Liquidado"), is seen by
// the next check 2 s after the commit rather than 15 minutes later: once both bills of the
// notification are settled it is withdrawn, and the icon and the tooltip are the program's own
// again.
TEST_F(TfrmPrincipalTesourimReminders,
       SettlingInTheLedgerRefreshesTheTrayAndWithdrawsTheNotification)
{
    start();
    ASSERT_EQ(server().sent.size(), 1);
    const quint32 shown = service.shownId();
    ASSERT_NE(shown, 0u);
    RecordSet& ledger = core.data.IbLancamentos;
    ASSERT_TRUE(core.ledger.showEntry(QDate(2026, 3, 14), 1));
    ASSERT_TRUE(ledger.edit());
    ledger[QStringLiteral("EFETIVADO")].setValue(QStringLiteral("S"));
    ASSERT_TRUE(ledger.post());
    EXPECT_EQ(service.nextDue(), clock.time.addMSecs(ReminderService::kRefreshDelayMs));
    later(ReminderService::kRefreshDelayMs);
    EXPECT_EQ(tray()->toolTip().toStdString(), "Tesourim — 1 vence em até 3 dias (R$ 187,35)");
    EXPECT_TRUE(server().closedIds.isEmpty());

    prompter.answers = {true};
    core.ledger.settleAll();
    EXPECT_EQ(service.nextDue(), clock.time.addMSecs(ReminderService::kRefreshDelayMs));
    later(ReminderService::kRefreshDelayMs);
    EXPECT_EQ(server().closedIds, QList<quint32>{shown});
    EXPECT_EQ(tray()->toolTip().toStdString(), "Tesourim — nenhuma conta a vencer");
    EXPECT_EQ(badgePixels(), 0);
    EXPECT_EQ(widget<QAction>(w, "ContasAVencer1")->text(), "Contas a vencer…");
}

// The notification's "Abrir" of one bill shows the main window on the month of that bill with it
// current; of several bills, the list of them, whose "Quitar…" does the same for its bill, ready
// to settle it.
TEST_F(TfrmPrincipalTesourimReminders, OpenAndSettleGoToTheEntryInItsMonth)
{
    start();
    core.ledger.selectMonth(SelectedMonth(1, 2025));
    ASSERT_TRUE(core.ledger.reload());
    emit service.openRequested(1, QDate(2026, 3, 14));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(core.ledger.month() == SelectedMonth(3, 2026));
    EXPECT_EQ(currentEntry(), 1);
    EXPECT_EQ(widget<PageControl>(w, "cxpagecontrol2")->currentWidget(),
              static_cast<QWidget*>(w.ledgerPage()));
    EXPECT_FALSE(reminderList());

    core.ledger.stepMonth(-1);
    ASSERT_FALSE(core.ledger.month() == SelectedMonth(3, 2026));
    server().invoke(service.shownId(), QStringLiteral("abrir"));
    ContasAVencer* l = list(2);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->isVisible());
    EXPECT_FALSE(core.ledger.month() == SelectedMonth(3, 2026));
    DataGrid* grid = widget<DataGrid>(*l, "grid");
    grid->view()->setCurrentIndex(grid->indexOfSourceRow(1));
    widget<QPushButton>(*l, "btnQuitar")->click();
    EXPECT_TRUE(core.ledger.month() == SelectedMonth(3, 2026));
    EXPECT_EQ(currentEntry(), 2);
    ASSERT_TRUE(w.focusWidget());
    EXPECT_EQ(w.focusWidget()->objectName(), "VALOR_INTEGRALIZADO");
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
}

// With the password gate on, the notification and the tooltip carry counts only, and the list
// and the notification's "Abrir" ask for the login first: closed without it, nothing opens.
TEST_F(TfrmPrincipalTesourimReminders, TheGateComesFirstAndHidesNamesAndAmounts)
{
    int logins = 0;
    bool right = false;
    w.passwordGateOn = [] { return true; };
    w.showLoginWindow = [&] {
        ++logins;
        // A right password shows the main window, as the login window does.
        if (right)
            w.showMaximized();
    };
    start();
    ASSERT_EQ(server().sent.size(), 1);
    EXPECT_EQ(server().sent[0].summary.toStdString(), "Tesourim: 2 contas precisam de atenção");
    EXPECT_EQ(server().sent[0].body.toStdString(), "Abra o Tesourim para ver.");
    EXPECT_EQ(tray()->toolTip().toStdString(), "Tesourim — 2 contas precisam de atenção");

    const SelectedMonth before = core.ledger.month();
    widget<QAction>(w, "ContasAVencer1")->trigger();
    server().invoke(service.shownId(), QStringLiteral("abrir"));
    EXPECT_EQ(logins, 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(reminderList());
    EXPECT_TRUE(core.ledger.month() == before);

    right = true;
    widget<QAction>(w, "ContasAVencer1")->trigger();
    EXPECT_EQ(logins, 3);
    ASSERT_TRUE(list(2));
    EXPECT_TRUE(reminderList()->isVisible());
}

// Without a notification server or a tray, the round is told by the banner at the top of the
// main window, whose "Ver contas" opens the list.
TEST_F(TfrmPrincipalTesourimReminders, WithoutServerOrTrayTheBannerTells)
{
    server().setAnswer(false);
    auto* banner = widget<ReminderBanner>(w, "reminderBanner");
    EXPECT_FALSE(banner->isVisibleTo(&w));
    start();
    EXPECT_TRUE(banner->isVisibleTo(&w));
    auto* label = widget<QLabel>(*banner, "lblLembrete");
    EXPECT_EQ(label->text().toStdString(),
              "1 conta vencida e 1 a vencer. <a href=\"contas\">Ver contas</a>");
    emit label->linkActivated(QStringLiteral("contas"));
    ASSERT_TRUE(list(2));
    EXPECT_TRUE(w.isVisible());
}

// A backup or a restore closes the database: the reminders let go of it first, so that nothing
// holds the file while the dialog is open, and come back on it after the initialisation.
TEST_F(TfrmPrincipalTesourimReminders, BackupStopsAndRestartsTheReminders)
{
    start();
    QSignalSpy checks(&service, &ReminderService::planned);
    bool runningMeanwhile = true;
    int attachmentsMeanwhile = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmZIP*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        runningMeanwhile = service.isRunning();
        Database probe(QStringLiteral("reminders-backup-probe"));
        probe.open(db.path());
        QSqlQuery q(probe.connection());
        if (q.exec(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                                  "and MON$ATTACHMENT_ID <> CURRENT_CONNECTION")) &&
            q.next())
            attachmentsMeanwhile = q.value(0).toInt();
        q.finish();
        probe.close();
        dialog->reject();
    });
    w.FazerBackup1Click();
    EXPECT_FALSE(runningMeanwhile);
    EXPECT_EQ(attachmentsMeanwhile, 0);
    EXPECT_TRUE(service.isRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !checks.isEmpty(); }, 10000));
    EXPECT_EQ(tray()->toolTip().toStdString(),
              "Tesourim — 1 vencida (R$ 850,00) · 1 vence em até 3 dias (R$ 187,35)");
}
