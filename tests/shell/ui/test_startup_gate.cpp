// The password gate of the whole program, run with its event loop on a database server of the
// test's own that the test stops or freezes: the main window never shows without the password,
// not when the profile cannot be read, not behind the first login, not after "Sair" on a desktop
// without a notification area.
#include "ServerFaultsFixture.h"
#include "TestDesktop.h"
#include "WidgetByName.h"

#include "base/IniFile.h"
#include "shell/Embaralhar.h"
#include "shell/SingleInstance.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "storage/DataModule.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QString kReconnectNow = QStringLiteral("\r\rReconectar agora?");
const QString kConnectionMessage = QStringLiteral(
    "Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 ou superior ou o "
    "servidor esta desligado");

TfrmLogin* askingLogin()
{
    return qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
}

void typeLogin(TfrmLogin& login, const QString& user, const QString& password)
{
    widget<QLineEdit>(login, "edtAdmin")->setText(user);
    widget<QLineEdit>(login, "edtSenha")->setText(password);
    widget<QPushButton>(login, "btnOK")->click();
}

// Counts every time the main window comes on screen while the test says the gate is shut.
class ShowWatch : public QObject {
public:
    bool shut = false;
    int shownWhileShut = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = static_cast<QWidget*>(watched);
        if (shut && (e->type() == QEvent::Show ||
                     (e->type() == QEvent::WindowStateChange && !w->isMinimized())))
            ++shownWhileShut;
        return false;
    }
};

// The user at the screen, step by step: each step waits until the screen is as it expects, then
// acts outside the timer's own call (an act may open a modal window and wait in it).
class ScriptedUser {
public:
    void step(const char* name, std::function<bool()> ready, std::function<void()> act)
    {
        steps_.push_back({name, std::move(ready), std::move(act)});
    }

    // Runs the program with its event loop until it ends, or until `timeoutMs` have passed
    // (`waitingAt` then names the step still waited for). Answers the program's status.
    int run(int timeoutMs)
    {
        size_t next = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (next >= steps_.size() || !steps_[next].ready())
                return;
            QTimer::singleShot(0, &poll, steps_[next].act);
            ++next;
        });
        poll.start(20);
        bool timedOut = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            timedOut = true;
            endStuckRun();
        });
        deadline.start(timeoutMs);
        const int status = runTesourim(true);
        if (timedOut)
            waitingAt = next < steps_.size() ? steps_[next].name : "the end of the program";
        // The request to end leaves the application quitting until its loop runs once more.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        return status;
    }

    // The main window once it exists, watched by `watch`.
    TfrmPrincipalTesourim* main()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TfrmPrincipalTesourim*>(w)) {
                if (!watched_) {
                    m->installEventFilter(&watch);
                    watched_ = true;
                }
                return m;
            }
        return nullptr;
    }
    bool mainShown()
    {
        TfrmPrincipalTesourim* m = main();
        return m && m->isVisible() && !m->isMinimized();
    }

    // "Contas a vencer", once opened.
    static QWidget* billsList()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmContasAVencer"))
                return w;
        return nullptr;
    }

    ShowWatch watch;
    QString waitingAt;

private:
    struct Step {
        const char* name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Ends a run that is stuck, whatever window waits.
    void endStuckRun()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->done(QDialog::Rejected);
        if (TfrmPrincipalTesourim* m = main())
            m->FinalisarSistema1Click();
        QApplication::quit();
    }

    std::vector<Step> steps_;
    bool watched_ = false;
};

// The password of the profile below.
QString password()
{
    return Embaralhar(QStringLiteral("abc123"), kPasswordKey);
}

// A program folder whose settings name the private server's database, with a profile whose
// gate is on (Ana) and the status summary switched off.
class StartupGate : public ServerFaults {
protected:
    void SetUp() override
    {
        ServerFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TestDesktop::installed().setExecutablePath(folder.path() + QStringLiteral("/tesourim"));
        GravarIni(QStringLiteral("logo"), QStringLiteral("server"), name);
        GravarIni(QStringLiteral("logo"), QStringLiteral("status"), QStringLiteral("N"));
        DataModule dm;
        dm.openDatabase(name);
        dm.runBootstrap();
        dm.IBTransaction1.start();
        QSqlQuery q(dm.IBDatabase.connection());
        // The private server's database keeps single bytes with no character set: the
        // password is one whose scrambled form is plain letters.
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into USUARIO (CODIGO, NOME, SENHA, "
                                  "ATIVAR_CONTROLE_USUARIO) values (1, 'Ana', 'abc123', 1)")))
            << q.lastError().text().toStdString();
        dm.IBTransaction1.commit();
    }
    void TearDown() override { server.thaw(); }

    // Brings the server back for the next case.
    void restoreServer()
    {
        server.thaw();
        if (!server.start())
            FAIL() << "the private server did not start again";
    }

    // Another copy of the program switches the gate on or off.
    void switchGate(bool on)
    {
        Database db(QStringLiteral("other-copy"));
        db.open(name);
        ASSERT_TRUE(runStatement(
            db, QStringLiteral("update USUARIO set ATIVAR_CONTROLE_USUARIO = %1").arg(on ? 1 : 0)));
    }

    // The first login, then "Contas a vencer…", through the gate again: the main window and the
    // list of bills are on screen at the end.
    static void logInAndOpenTheBills(ScriptedUser& user)
    {
        user.step(
            "the login at the start", [] { return askingLogin() && !askingLogin()->accepted(); },
            [] { typeLogin(*askingLogin(), QStringLiteral("ana"), password()); });
        user.step(
            "the main window after the login",
            [&user] { return user.mainShown() && !askingLogin(); },
            [&user] { user.main()->ContasAVencer1Click(); });
        user.step(
            "the login before the list", [] { return askingLogin() && askingLogin()->accepted(); },
            [] { typeLogin(*askingLogin(), QStringLiteral("Ana"), password()); });
    }
    static bool windowAndBillsShown(ScriptedUser& user)
    {
        return user.mainShown() && !askingLogin() && ScriptedUser::billsList() &&
               ScriptedUser::billsList()->isVisible();
    }

    QTemporaryDir folder;
};

}  // namespace

// Logged in, with the list of bills open, and hidden in the notification area; the server is
// cut; a tray click or a second start asks whether to connect again and, whatever the answer,
// shows the login, where the right password opens nothing while the profile cannot be read.
TEST_F(StartupGate, ACutServerShowsTheLoginInsteadOfTheWindow)
{
    struct Case {
        const char* name;
        bool freeze;
        bool secondStart;
        bool reconnect;
    };
    const Case cases[] = {
        {"stopped, tray click, no reconnection", false, false, false},
        {"stopped, second start, reconnection", false, true, true},
        {"frozen, tray click, reconnection", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop::installed().setNotificationArea(true);
        prompter.messages.clear();
        prompter.notices.clear();
        prompter.errors.clear();
        bool loginInstead = false, asksAfterPassword = false, hiddenAtTheEnd = false;
        ScriptedUser user;
        logInAndOpenTheBills(user);
        user.step(
            "the main window and the bills", [&] { return windowAndBillsShown(user); },
            [&] {
                TfrmPrincipalTesourim* main = user.main();
                main->Sair1Click();
                user.watch.shut = true;
                if (c.freeze)
                    server.freeze();
                else
                    server.stop();
                prompter.answers = {c.reconnect};
                if (c.secondStart)
                    EXPECT_TRUE(bringRunningCopyForward(QStringLiteral("frmPrincipalTesourim")));
                else
                    main->TrayIcon1Click();
            });
        user.step(
            "the login instead of the main window",
            [] { return askingLogin() && askingLogin()->accepted(); },
            [&] {
                TfrmLogin* login = askingLogin();
                loginInstead = !user.main()->isVisible() && !ScriptedUser::billsList()->isVisible();
                typeLogin(*login, QStringLiteral("Ana"), password());
                asksAfterPassword = login->isVisible() && !user.main()->isVisible();
                // Shown again after a first login, it may be closed without one.
                login->close();
            });
        user.step(
            "the login closed", [] { return !askingLogin(); },
            [&] {
                hiddenAtTheEnd = !user.main()->isVisible();
                server.thaw();
                user.main()->FinalisarSistema1Click();
            });
        EXPECT_EQ(user.run(90000), 0);
        EXPECT_TRUE(user.waitingAt.isEmpty()) << "waited for " << user.waitingAt.toStdString();
        EXPECT_TRUE(loginInstead);
        EXPECT_TRUE(asksAfterPassword);
        EXPECT_TRUE(hiddenAtTheEnd);
        EXPECT_EQ(user.watch.shownWhileShut, 0);
        // The user is told the connection was lost, and, when connecting again fails, why.
        ASSERT_EQ(prompter.messages.size(), 1) << prompter.messages.join("|").toStdString();
        // In Portuguese alone, whether the server stopped or stopped answering.
        EXPECT_EQ(prompter.messages.front().toStdString(),
                  ((c.freeze ? QString::fromUtf8("O servidor do banco de dados não responde: a "
                                                 "conexão foi encerrada.")
                             : QString::fromUtf8(
                                   "A conexão com o servidor do banco de dados foi perdida.")) +
                   kReconnectNow)
                      .toStdString());
        EXPECT_FALSE(prompter.notices.isEmpty());
        for (const QString& notice : prompter.notices)
            EXPECT_EQ(notice, kConnectionMessage);
        EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
        restoreServer();
    }
}

// The first login is still asked when a second start or a tray click comes: the window stays
// hidden behind it, with the server cut or the gate switched off meanwhile by another copy.
TEST_F(StartupGate, NothingShowsBehindTheFirstLogin)
{
    struct Case {
        const char* name;
        bool stopServer;
        bool secondStart;
    };
    const Case cases[] = {
        {"server stopped, second start", true, true},
        {"server stopped, tray click", true, false},
        {"gate switched off by another copy, second start", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop::installed().setNotificationArea(true);
        bool settled = false, hidden = false;
        ScriptedUser user;
        user.step(
            "the login at the start",
            [&] { return askingLogin() && !askingLogin()->accepted() && user.main(); },
            [&] {
                user.watch.shut = true;
                if (c.stopServer)
                    server.stop();
                else
                    switchGate(false);
                if (c.secondStart)
                    EXPECT_TRUE(bringRunningCopyForward(QStringLiteral("frmPrincipalTesourim")));
                else
                    user.main()->TrayIcon1Click();
                // The call to the running copy arrives on its own.
                QTimer::singleShot(1500, &user.watch, [&] { settled = true; });
            });
        user.step(
            "the login still asking", [&] { return settled; },
            [&] {
                hidden = !user.main()->isVisible() && askingLogin();
                widget<QPushButton>(*askingLogin(), "BitBtn1")->click();
            });
        EXPECT_EQ(user.run(60000), 0);
        EXPECT_TRUE(user.waitingAt.isEmpty()) << "waited for " << user.waitingAt.toStdString();
        EXPECT_TRUE(hidden);
        EXPECT_EQ(user.watch.shownWhileShut, 0);
        restoreServer();
        if (!c.stopServer)
            switchGate(true);
    }
}

// Without a notification area, leaving the window while the gate is on hides it behind the
// login, which no close gets past; only the password brings the window back, and none does
// while the server is stopped.
TEST_F(StartupGate, WithoutNotificationAreaLeavingTheWindowLocksIt)
{
    struct Case {
        const char* name;
        bool closeBox;
        bool stopServer;
    };
    const Case cases[] = {
        {"Sair", false, false},
        {"close box", true, false},
        {"Sair with the server stopped", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop::installed().setNotificationArea(false);
        prompter.answers.clear();
        bool lockedAway = false, closeRefused = false, secondStartKeptOut = false, settled = false,
             unlocked = false;
        ScriptedUser user;
        logInAndOpenTheBills(user);
        user.step(
            "the main window and the bills", [&] { return windowAndBillsShown(user); },
            [&] {
                user.watch.shut = true;
                if (c.stopServer)
                    server.stop();
                if (c.closeBox) {
                    FecharPermitido = 0;  // the window is the active one
                    user.main()->close();
                } else {
                    user.main()->Sair1Click();
                }
            });
        user.step(
            "the locked login", [] { return askingLogin() && askingLogin()->accepted(); },
            [&] {
                TfrmLogin* login = askingLogin();
                lockedAway = !user.main()->isVisible() && !ScriptedUser::billsList()->isVisible();
                closeRefused = !login->close();
                QTest::keyClick(login, Qt::Key_Escape);
                closeRefused = closeRefused && login->isVisible();
                EXPECT_TRUE(bringRunningCopyForward(QStringLiteral("frmPrincipalTesourim")));
                QTimer::singleShot(1500, &user.watch, [&] { settled = true; });
            });
        user.step(
            "the second start answered", [&] { return settled; },
            [&] {
                TfrmLogin* login = askingLogin();
                secondStartKeptOut = login && login->isVisible() && !user.main()->isVisible();
                if (!login)
                    return;
                user.watch.shut = c.stopServer;
                typeLogin(*login, QStringLiteral("Ana"), password());
                if (c.stopServer) {
                    unlocked = !login->isVisible() || user.main()->isVisible();
                    widget<QPushButton>(*login, "BitBtn1")->click();  // ends the program
                }
            });
        if (!c.stopServer)
            user.step(
                "the main window back", [&] { return user.mainShown() && !askingLogin(); },
                [&] {
                    unlocked = true;
                    user.main()->FinalisarSistema1Click();
                });
        EXPECT_EQ(user.run(60000), 0);
        EXPECT_TRUE(user.waitingAt.isEmpty()) << "waited for " << user.waitingAt.toStdString();
        EXPECT_TRUE(lockedAway);
        EXPECT_TRUE(closeRefused);
        EXPECT_TRUE(secondStartKeptOut);
        EXPECT_EQ(unlocked, !c.stopServer);
        EXPECT_EQ(user.watch.shownWhileShut, 0);
        restoreServer();
    }
}
