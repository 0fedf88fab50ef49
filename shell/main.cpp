#include "shell/ui/DialogPrompter.h"
#include "shell/ui/Startup.h"
#include "storage/Database.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    DialogPrompter prompter;
    Prompter::install(&prompter);
    return runTesourim();
}
