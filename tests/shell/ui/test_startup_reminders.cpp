// The reminders in the program's real start-up: they start only once it has ended.
#include "ScriptedPrompter.h"
#include "TempDatabase.h"
#include "TestDesktop.h"
#include "WidgetByName.h"

#include "base/IniFile.h"
#include "reports/ui/TFrmStatusCpr.h"
#include "shell/Embaralhar.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TfrmLogin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// The first round of the reminders is the first thing shown after the login (when the password
// gate is on), the main window and the status summary: never while one of them is open. Behind
// the gate it names no bill and no amount.
TEST(StartupReminders, FirstRoundFollowsTheLoginTheWindowAndTheStatusSummary)
{
    struct Case {
        bool gate;
        QStringList shownBefore;
        const char* summary;
    };
    const Case cases[] = {
        {false, {"status"}, "2 contas vencidas em aberto (R$ 150,00)"},
        {true, {"login", "status"}, "Tesourim: 2 contas precisam de atenção"},
    };
    for (const Case& c : cases) {
        TempDatabase db;
        ScriptedPrompter prompter;
        TestNotifications& server = TestDesktop::installed().recorder;
        server.reset();
        // At any hour the test runs: no quiet hours.
        GravarIni(QStringLiteral("lembretes"), QStringLiteral("silencio"), QStringLiteral("N"));
        const QDate today = QDate::currentDate();
        QStringList rows = {
            QStringLiteral("insert into FORNECEDOR (CODIGO, NOME) values (1, 'Cemig')"),
        };
        for (const auto& [code, days, amount] : {std::tuple{1, 20, 100}, {2, 30, 50}})
            rows << QStringLiteral(
                        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                        "VALOR_PAGO, EFETIVADO, BANCO) values (%1, 1, 'P', '%2', %3, "
                        "'N', 1)")
                        .arg(code)
                        .arg(today.addDays(-days).toString(Qt::ISODate))
                        .arg(amount);
        QString senha = Embaralhar(QStringLiteral("segredo"), kPasswordKey);
        senha.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (c.gate)
            rows << QStringLiteral(
                        "insert into USUARIO (CODIGO, NOME, SENHA, "
                        "ATIVAR_CONTROLE_USUARIO) values (1, 'MARIA', '%1', 1)")
                        .arg(senha);
        db.exec(rows);

        // Each window is left open for a while, long enough for a check to answer, before it
        // is answered as the user would.
        QStringList shown;
        qsizetype sentWhileOpen = 0;
        QWidget* open = nullptr;
        QElapsedTimer openFor;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != open) {
                open = modal;
                openFor.start();
                return;
            }
            if (modal && openFor.elapsed() < 1000)
                return;
            if (auto* login = qobject_cast<TfrmLogin*>(modal)) {
                shown << QStringLiteral("login");
                sentWhileOpen += server.sent.size();
                widget<QLineEdit>(*login, "edtAdmin")->setText(QStringLiteral("maria"));
                widget<QLineEdit>(*login, "edtSenha")->setText(QStringLiteral("segredo"));
                widget<QPushButton>(*login, "btnOK")->click();
            } else if (auto* status = qobject_cast<TFrmStatusCpr*>(modal)) {
                shown << QStringLiteral("status");
                sentWhileOpen += server.sent.size();
                widget<QPushButton>(*status, "BtnSair")->click();
            } else if (!modal && !server.sent.isEmpty()) {
                QApplication::quit();
            }
        });
        watch.start(20);
        // Should the round never come.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, qApp, &QApplication::quit);
        giveUp.start(60000);
        EXPECT_EQ(runTesourim(true), 0);
        watch.stop();
        giveUp.stop();

        EXPECT_EQ(shown, c.shownBefore) << c.gate;
        EXPECT_EQ(sentWhileOpen, 0) << c.gate;
        ASSERT_EQ(server.sent.size(), 1) << c.gate;
        EXPECT_EQ(server.sent[0].summary.toStdString(), c.summary);
        EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join("|").toStdString();
        EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    }
}
