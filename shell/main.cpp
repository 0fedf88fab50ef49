/*
 * Sets up the desktop, the engine environment, the application, both interface languages and the
 * dialog prompter in that order. It then returns runTesourim's result as the exit code.
 */
#include "base/InterfaceLanguage.h"
#include "base/linux/LinuxDesktop.h"
#include "base/ui/FileDialogLanguage.h"
#include "shell/ui/DialogPrompter.h"
#include "shell/ui/Startup.h"
#include "storage/Database.h"

#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char* argv[])
{
    // Runs before QApplication or the database engine exist.
    LinuxDesktop::blockTerminationSignals();
    LinuxDesktop desktop(&QSystemTrayIcon::isSystemTrayAvailable);
    Desktop::install(&desktop);
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    InterfaceLanguage::install();
    FileDialogLanguage::install();
    DialogPrompter prompter;
    Prompter::install(&prompter);
    return runTesourim();
}
