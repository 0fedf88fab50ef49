#include "shell/ui/Startup.h"

#include "base/Desktop.h"
#include "base/Prompter.h"
#include "shell/Core.h"
#include "shell/SingleInstance.h"
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QScreen>

namespace {

bool passPasswordGate(TfrmPrincipalTesourim&)
{
    return true;
}

void showStatusSummary(TfrmPrincipalTesourim&)
{
}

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

    if (!passPasswordGate(frmPrincipalTesourim))
        return 0;

    // Without a window manager nothing maximises the window: give it the whole screen.
    if (QScreen* screen = frmPrincipalTesourim.screen())
        frmPrincipalTesourim.setGeometry(screen->availableGeometry());
    frmPrincipalTesourim.showMaximized();

    showStatusSummary(frmPrincipalTesourim);

    if (!runEventLoop)
        return 0;

    // The end of the desktop session, or a kill from outside: end in order, committing.
    Desktop::instance().watchTermination([] {
        FecharPermitido = 1;
        QApplication::quit();
    });
    const int status = QApplication::exec();
    Desktop::instance().watchTermination({});
    return status;
}
