#include "shell/MailTo.h"
#include "shell/TerminationSignals.h"
#include "shell/ui/DialogPrompter.h"
#include "shell/ui/Startup.h"
#include "storage/Database.h"

#include <QApplication>
#include <QUrl>

int main(int argc, char* argv[])
{
    TerminationSignals::blockInAllThreads();
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    DialogPrompter prompter;
    Prompter::install(&prompter);
    // The desktop's mail program is started with the termination signals it expects.
    mailOpener() = [](const QUrl& url) {
        return TerminationSignals::launch(QStringLiteral("xdg-open"),
                                          {url.toString(QUrl::FullyEncoded)});
    };
    return runTesourim();
}
