#include "shell/ui/Startup.h"

#include "base/Desktop.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "shell/Core.h"
#include "shell/SingleInstance.h"
#include "shell/ui/FrameTrace.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "shell/ui/TfrmLogin.h"
#include "reports/StatusSummary.h"
#include "reports/ui/TFrmStatusCpr.h"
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

// Watches for the end of the desktop session or a kill from outside for the whole run, from the
// first message on: the program ends in order, committing, whatever window is open.
class TerminationDuringRun {
public:
    TerminationDuringRun()
    {
        Desktop::instance().watchTermination([this] {
            requested = true;
            ServerWatch::programEnding();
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
        Prompter::instance().notice(QStringLiteral(
            "O Sistema Tesourim ja esta aberto, clique no icone verde, ao lado do relogio"));
        // Where there is no icon to click, the running copy's window must still be reachable.
        bringRunningCopyForward(QStringLiteral("frmPrincipalTesourim"));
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

    // The login window lives for the whole run: the tray icon shows it again while the gate is
    // on. It reads the profile of whatever database is open at each showing.
    TfrmLogin frmLogin([&core]() -> Database& { return core.data.IBDatabase; });
    frmPrincipalTesourim.passwordGateOn = [&frmLogin] { return frmLogin.gateOn(); };
    frmPrincipalTesourim.showLoginWindow = [&frmLogin] { frmLogin.exec(); };
    QObject::connect(&frmLogin, &TfrmLogin::loginAccepted, &frmPrincipalTesourim,
                     [&frmPrincipalTesourim] {
                         if (frmPrincipalTesourim.isVisible())
                             return;
                         frmPrincipalTesourim.showMaximized();
                     });
    if (frmLogin.gateOn() && frmLogin.exec() != QDialog::Accepted)
        return 0;
    if (termination.requested)
        return 0;

    // Without a window manager nothing maximises the window: give it the whole screen.
    if (QScreen* screen = frmPrincipalTesourim.screen())
        frmPrincipalTesourim.setGeometry(screen->availableGeometry());
    frmPrincipalTesourim.showMaximized();

    if (StatusSummary::shownAtStart())
        TFrmStatusCpr::execute(core.data, core.ledger.month().first(), &frmPrincipalTesourim);
    if (!runEventLoop || termination.requested)
        return 0;
    return QApplication::exec();
}
