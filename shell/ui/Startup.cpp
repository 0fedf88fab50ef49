#include "shell/ui/Startup.h"

#include "base/Desktop.h"
#include "base/Prompter.h"
#include "shell/Core.h"
#include "shell/SingleInstance.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/TfrmLogin.h"
#include "reports/StatusSummary.h"
#include "reports/ui/TFrmStatusCpr.h"

#include <QApplication>
#include <QScreen>

namespace {

// A request to end (a termination signal, the end of the session) that came while a start-up
// window was open: the start-up stops there instead of going on to the event loop.
bool endRequestedDuringStart = false;

}  // namespace

int runTesourim(bool runEventLoop)
{
    if (SistemaAberto(QStringLiteral("frmPrincipalTesourim"))) {
        Prompter::instance().notice(QStringLiteral(
            "O Sistema Tesourim ja esta aberto, clique no icone verde, ao lado do relogio"));
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Tesourim"));

    // The core outlives the main window: the pages and their grids go before the record sets.
    Core core;
    TfrmPrincipalTesourim frmPrincipalTesourim(core);
    if (!frmPrincipalTesourim.FormCreate())
        return 1;

    // From here on a termination signal ends the program in order, also while the login or the
    // status summary is open: every event loop is left and the start-up goes no further.
    endRequestedDuringStart = false;
    Desktop::instance().watchTermination([] {
        FecharPermitido = 1;
        endRequestedDuringStart = true;
        QApplication::exit(0);
    });
    struct StopWatching {
        ~StopWatching() { Desktop::instance().watchTermination({}); }
    } stopWatching;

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
    if (endRequestedDuringStart)
        return 0;

    // Without a window manager nothing maximises the window: give it the whole screen.
    if (QScreen* screen = frmPrincipalTesourim.screen())
        frmPrincipalTesourim.setGeometry(screen->availableGeometry());
    frmPrincipalTesourim.showMaximized();

    if (StatusSummary::shownAtStart())
        TFrmStatusCpr::execute(core.data, core.ledger.month().first(), &frmPrincipalTesourim);
    if (endRequestedDuringStart || !runEventLoop)
        return 0;

    // The end of the desktop session, or a kill from outside: end in order, committing.
    return QApplication::exec();
}
