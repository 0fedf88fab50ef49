#include "shell/Prompter.h"
#include "shell/SingleInstance.h"
#include "shell/ui/DialogPrompter.h"
#include "shell/ui/MainWindow.h"
#include "storage/Database.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    DialogPrompter prompter;
    Prompter::install(&prompter);

    if (SistemaAberto(QStringLiteral("frmPrincipalTesourim"))) {
        prompter.notice(QStringLiteral(
            "O Sistema Tesourim ja esta aberto, clique no icone verde, ao lado do relogio"));
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Tesourim"));

    TfrmPrincipalTesourim frmPrincipalTesourim;
    if (!frmPrincipalTesourim.FormCreate())
        return 1;

    // The login window and its password gate come here, before the main window is shown.

    frmPrincipalTesourim.showMaximized();

    // The status summary follows here unless the settings switch it off.

    return app.exec();
}
