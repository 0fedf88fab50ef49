#include "shell/TerminationSignals.h"
#include "shell/ui/DialogPrompter.h"
#include "shell/ui/Startup.h"
#include "storage/Database.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    TerminationSignals::blockInAllThreads();
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    DialogPrompter prompter;
    Prompter::install(&prompter);
    return runTesourim();
}
