#include "shell/StartupSequence.h"

#include "base/DatabaseError.h"
#include "base/IniFile.h"
#include "base/Prompter.h"
#include "ledger/Ledger.h"
#include "storage/DataModule.h"

#include <QLocale>

StartupSequence::StartupSequence(DataModule& dm, Ledger& ledger, QObject* parent)
    : QObject(parent), dm_(dm), ledger_(ledger)
{
}

StartupSequence::Outcome StartupSequence::run(const QString& server, const SelectedMonth& month)
{
    try {
        dm_.openDatabase(server);
    } catch (const DatabaseError& e) {
        // Another copy of the program, started apart from this one, has the file open.
        if (Database::heldByAnotherProgram(e.text())) {
            Prompter::instance().notice(
                QStringLiteral("O Sistema Tesourim já está aberto: o banco de dados está em uso "
                               "por outra cópia do programa."));
            return Outcome::NoDatabase;
        }
        Prompter::instance().notice(
            QStringLiteral("Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 "
                           "ou superior ou o servidor esta desligado"));
        return Outcome::NoDatabase;
    }

    // From here on, an error stops the remaining steps and is shown as it is; the program goes on.
    try {
        dm_.runBootstrap();
        // Numbers are shown and read with "," as decimal separator, whatever the regional
        // settings.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        openRecordSets(month);
        if (LerIni(QStringLiteral("PRI"), QStringLiteral("INICIA")) != QLatin1String("S"))
            emit autostartDue();
    } catch (const DatabaseError& e) {
        Prompter::instance().error(e.text());
        return Outcome::Stopped;
    }
    return Outcome::Ready;
}

void StartupSequence::openRecordSets(const SelectedMonth& month)
{
    ledger_.selectMonth(month);
    dm_.ibFornecedor.open();
    dm_.ibLancFixo.open();
    ledger_.reload();
    emit ledgerLoaded();
    ledger_.recomputeBalance();
    emit balanceComputed();
    dm_.ibconfig.open();
    dm_.ibBanco.open();
    dm_.ibBancoLCK.open();
    dm_.ibBancoLancamento.open();
    emit recordSetsOpened();
}
