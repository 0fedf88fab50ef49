#pragma once
#include "ledger/SelectedMonth.h"

#include <QObject>
#include <QString>

class DataModule;
class Ledger;

// The initialisation of the data side, run at start-up and again after a backup or a restore:
// opens the database, brings the schema up to date, selects a month, loads the ledger, computes
// the month's balance and opens the remaining record sets. Windows follow through the signals,
// each emitted at its place in the order.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Ready,       // everything is open
        NoDatabase,  // the database could not be opened: the program must end
        Stopped,     // an error stopped the remaining steps; it has been shown
    };

    StartupSequence(DataModule& dm, Ledger& ledger, QObject* parent = nullptr);

    // The whole sequence on the database named by the server field (the local file when blank),
    // on `month` (the current one at start-up).
    Outcome run(const QString& server, const SelectedMonth& month = SelectedMonth::current());

    // The steps after the connection and the schema: the month, the lists the ledger looks up,
    // the ledger itself, its balance, then the user profile, the accounts and the statement.
    // Throws DatabaseError when a record set cannot be opened.
    void openRecordSets(const SelectedMonth& month = SelectedMonth::current());

signals:
    // The ledger holds the selected month's entries.
    void ledgerLoaded();
    // The month's balance summary is computed.
    void balanceComputed();
    // Every record set the pages show is open.
    void recordSetsOpened();
    // The start with the user's session has never been registered.
    void autostartDue();

private:
    DataModule& dm_;
    Ledger& ledger_;
};
