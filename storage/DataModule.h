#pragma once
#include "storage/BackgroundQuery.h"
#include "storage/Database.h"
#include "storage/RecordSet.h"
#include "storage/UndoJournal.h"

#include <QString>

#include <vector>

// The data side of the main window: the connection `IBDatabase`, its shared transaction and the
// record sets every page works with, each with its statements, generator, field objects, lookups
// and master link. Event handlers are attached by the pages and rules that own them.
class DataModule {
public:
    // `connectionName` names the connection in the process; a second data module on the same
    // database (another user, in tests) takes another name.
    explicit DataModule(const QString& connectionName = QStringLiteral("IBDatabase"));
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // The local database file beside the program (see Desktop::dataFilePath; `takenOverFrom`
    // gets the path of a file copied from a read-only program folder by this call).
    static QString localDatabasePath(QString* takenOverFrom = nullptr);

    // Opens the database named by the server field, or the local file when the field is blank.
    // A missing local file is created as delivered first. Throws DatabaseError on any failure;
    // an existing file is never overwritten. Record sets still open are closed first.
    void openDatabase(const QString& edtServidor);
    // Brings the schema up to date. Throws DatabaseError when the database refuses a statement.
    void runBootstrap();
    // Closes every record set and the status connection, then the connection itself, which
    // commits what is pending.
    void closeDatabase();

    // All twelve record sets, details before their masters.
    std::vector<RecordSet*> recordSets();
    // Closes all twelve record sets, details before their masters.
    void closeRecordSets();

    // The status summary reads through a transaction of its own: a second connection on the same
    // database, opened on demand and closed with the main one.
    Database& openStatusConnection();
    void closeStatusConnection();

    Database IBDatabase;
    Transaction& IBTransaction1;

    RecordSet IbLancamentos;
    RecordSet ibLancFixo;
    RecordSet ibTipos;
    RecordSet ibFornecedor;
    RecordSet ibBanco;
    RecordSet ibBancoLCK;
    RecordSet ibBancoLancamento;
    RecordSet ibconfig;
    RecordSet ibsaldo;
    RecordSet IBpgarGrafico;
    RecordSet ibcompara;
    RecordSet ibSQLExec;

    Database statusConnection;
    // The readers that run the status summary's and the charts' statements off the window's
    // thread, each over a connection of its own, closed with the main one.
    BackgroundQuery statusReader;
    BackgroundQuery chartsReader;
    // A number that moves whenever an entry, a counterparty or an entry type is written by anyone
    // (the generator the database's triggers step); -1 when the database has none.
    qint64 changeCount();

    // The last mass changes and deletes, for "Desfazer".
    UndoJournal undoJournal;

private:
    void closeRecordSetsOverALostConnection();
    void defineLancamentos();
    void defineLancFixo();
    void defineTipos();
    void defineFornecedor();
    void defineBanco();
    void defineBancoLancamento();
    void defineConfig();
    void defineSaldo();
    void defineCompara();
};
