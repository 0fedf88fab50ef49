#pragma once
#include "storage/Database.h"
#include "storage/RecordSet.h"

#include <QString>

// The data side of the main window: the connection `IBDatabase`, its shared transaction and the
// record sets every page works with.
class DataModule {
public:
    DataModule();
    ~DataModule();

    // The local database file beside the program.
    static QString localDatabasePath();

    // Opens the database named by the server field, or the local file when the field is blank.
    // A missing local file is created as delivered first. Throws DatabaseError on any failure;
    // an existing file is never overwritten.
    void openDatabase(const QString& edtServidor);
    // Brings the schema up to date. Throws DatabaseError when the database refuses a statement.
    void runBootstrap();

    Database IBDatabase;
    Transaction& IBTransaction1;
    RecordSet ibSQLExec;
};
