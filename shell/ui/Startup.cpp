#include "shell/ui/Startup.h"

#include "base/Desktop.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "shell/SingleInstance.h"
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QScreen>

int runTesourim(bool runEventLoop)
{
    if (SistemaAberto(QStringLiteral("frmPrincipalTesourim"))) {
        Prompter::instance().notice(QStringLiteral(
            "O Sistema Tesourim ja esta aberto, clique no icone verde, ao lado do relogio"));
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Tesourim"));

    // A file that is no settings file is read as a missing one; the user is told why.
    const QString settingsProblem = ProblemaArquivoIni();
    if (!settingsProblem.isEmpty())
        Prompter::instance().notice(settingsProblem);

    TfrmPrincipalTesourim frmPrincipalTesourim;
    if (!frmPrincipalTesourim.FormCreate())
        return 1;

    // The login window and its password gate come here, before the main window is shown.

    // Without a window manager nothing maximises the window: give it the whole screen.
    if (QScreen* screen = frmPrincipalTesourim.screen())
        frmPrincipalTesourim.setGeometry(screen->availableGeometry());
    frmPrincipalTesourim.showMaximized();

    // The status summary follows here unless the settings switch it off.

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
