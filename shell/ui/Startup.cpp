#include "shell/ui/Startup.h"

#include "base/Desktop.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "shell/Core.h"
#include "shell/SingleInstance.h"
#include "shell/ui/FrameTrace.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "shell/ui/TfrmLogin.h"
#include "maintenance/Backup.h"
#include "reports/StatusSummary.h"
#include "reports/ui/TFrmStatusCpr.h"
#include "reminders/ReminderService.h"
#include "storage/DataModule.h"
#include "storage/ServerWatch.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include <functional>

namespace {
// Closes the message boxes and dialogs that are open, so that their own event loops return and
// the code that opened them goes on to its end.
void closeModalWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->done(QDialog::Rejected);
        else
            w->close();
    }
}

// Resolves where a data file lives and tells the user when it was copied out of a program folder
// that cannot be written.
void reportTakenOver(const std::function<QString(QString*)>& resolve)
{
    QString from;
    const QString path = resolve(&from);
    if (from.isEmpty())
        return;
    Prompter::instance().notice(
        QStringLiteral("Atenção a pasta do sistema não permite gravação.\rO arquivo %1 foi copiado "
                       "para %2 e o sistema passa a usar essa cópia.")
            .arg(from, path));
}

// The second start's message on a desktop that shows no icons beside the clock.
QString alreadyOpenWithoutNotificationArea(bool broughtForward)
{
    return (broughtForward
                ? QStringLiteral("O Sistema Tesourim ja esta aberto e a janela dele foi trazida "
                                 "para a frente.")
                : QStringLiteral("O Sistema Tesourim ja esta aberto.")) +
           QStringLiteral(
               "\rNesta área de trabalho não há ícones ao lado do relógio: quando a "
               "janela está minimizada, ela volta pela lista de janelas abertas ou "
               "abrindo o Tesourim de novo.");
}

// Watches for the end of the desktop session or a kill from outside for the whole run, from the
// first message on: the program ends in order, committing, whatever window is open.
class TerminationDuringRun {
public:
    TerminationDuringRun()
    {
        Desktop::instance().watchTermination([this] {
            requested = true;
            ServerWatch::programEnding();
            TFrmStatusCpr::programEnding();
            FecharPermitido = 1;
            closeModalWindows();
            QApplication::quit();
        });
    }
    ~TerminationDuringRun() { Desktop::instance().watchTermination({}); }
    bool requested = false;
};
}  // namespace

int runTesourim(bool runEventLoop)
{
    TerminationDuringRun termination;

    if (SistemaAberto(QStringLiteral("frmPrincipalTesourim"))) {
        if (Desktop::instance().hasNotificationArea()) {
            Prompter::instance().notice(QStringLiteral(
                "O Sistema Tesourim ja esta aberto, clique no icone verde, ao lado do relogio"));
            bringRunningCopyForward(QStringLiteral("frmPrincipalTesourim"));
            return 0;
        }
        // Where there is no icon to click, the running copy's window comes forward by itself.
        const bool forward = bringRunningCopyForward(QStringLiteral("frmPrincipalTesourim"));
        Prompter::instance().notice(alreadyOpenWithoutNotificationArea(forward));
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Tesourim"));
    // Ties the windows to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("tesourim"));

    // What the user keeps beside the program is found even where the program cannot write.
    reportTakenOver([](QString* from) { return ArquivoIni(from); });
    reportTakenOver([](QString* from) { return DataModule::localDatabasePath(from); });

    // A file that is no settings file is read as a missing one; the user is told why.
    const QString settingsProblem = iniFileProblem();
    if (!settingsProblem.isEmpty())
        Prompter::instance().notice(settingsProblem);
    if (termination.requested)
        return 0;

    // The core outlives the main window: the pages and their grids go before the record sets.
    Core core;
    TfrmPrincipalTesourim frmPrincipalTesourim(core);
    if (!frmPrincipalTesourim.FormCreate())
        return 1;
    FrameTrace::installIfAsked(frmPrincipalTesourim, core.ledger);
    if (termination.requested)
        return 0;
    // What a backup or a restore cut short left behind goes; a safety archive it did not get to
    // write is written now, while the program is used.
    core.safety.takeUp(Backup(core.data.IBDatabase.databaseName(), Backup::defaultFolder()));

    // The login window lives for the whole run: the tray icon shows it again while the gate is
    // on. It reads the profile of whatever database is open at each check.
    TfrmLogin frmLogin([&core]() -> Database& { return core.data.IBDatabase; });
    frmPrincipalTesourim.passwordGateOn = [&frmLogin] { return frmLogin.gateOn(); };
    frmPrincipalTesourim.showLoginWindow = [&frmLogin] { frmLogin.ask(); };
    frmPrincipalTesourim.lockBehindLogin = [&frmLogin] { frmLogin.lock(); };
    QObject::connect(&frmLogin, &TfrmLogin::loginAccepted, &frmPrincipalTesourim,
                     [&frmPrincipalTesourim] {
                         if (frmPrincipalTesourim.isVisible())
                             return;
                         frmPrincipalTesourim.showMaximized();
                     });
    // The reminders of bills due, on the tray and the desktop's notifications for the whole run.
    ReminderService reminders;
    frmPrincipalTesourim.setReminders(reminders);
    if (frmLogin.gateOn() && frmLogin.exec() != QDialog::Accepted)
        return 0;
    if (termination.requested)
        return 0;
    // From now on "Cancelar" on the login shown again from the notification area ends the
    // program as well.
    QObject::connect(&frmLogin, &TfrmLogin::endRequested, &frmPrincipalTesourim,
                     &TfrmPrincipalTesourim::FinalisarSistema1Click);

    // Without a window manager nothing maximises the window: give it the whole screen.
    if (QScreen* screen = frmPrincipalTesourim.screen())
        frmPrincipalTesourim.setGeometry(screen->availableGeometry());
    frmPrincipalTesourim.showMaximized();

    if (StatusSummary::shownAtStart())
        TFrmStatusCpr::execute(core.data, core.ledger.month().first(), &frmPrincipalTesourim);
    // Only now, never two things on screen at once: the reminders' first round follows the
    // login, the main window and the status summary.
    if (!termination.requested)
        frmPrincipalTesourim.startReminders();
    if (!runEventLoop || termination.requested)
        return 0;
    return QApplication::exec();
}
