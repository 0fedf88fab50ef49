#pragma once
#include "storage/ServerWatch.h"
#include "storage/Transaction.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

class QSqlError;

class DatabaseError;

// The one connection to the Firebird database (`IBDatabase`): user sysdba with the fixed
// password, SQL dialect 3, no login prompt. The database name is either a local file, opened by
// the embedded engine, or a server connection string "host:path".
class Database {
public:
    static const char* const kUser;
    static const char* const kPassword;

    // Points the embedded engine's lock folder at a per-user folder when the shared one is not
    // writable for this user. Must run before the client library first attaches a database.
    static void prepareEngineEnvironment();

    explicit Database(const QString& connectionName = QStringLiteral("IBDatabase"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the named database. Throws DatabaseError with the engine's text on failure; a
    // server that does not answer within ServerWatch::kConnectTimeoutSeconds counts as one.
    void open(const QString& databaseName);
    // Whether the engine's text of a failed open says that another program (another copy of
    // this one, with its own embedded engine) holds the database file.
    static bool heldByAnotherProgram(const QString& engineText);
    // Commits what is pending and closes the connection (without the commit when the connection
    // to the server is lost).
    void close();
    bool isOpen() const;
    // True when the connection to the server was lost (or cut because the server stopped
    // answering) since it was opened.
    bool isLost() const;

    // Marks a call to the database in progress, for the watch over a server connection.
    ServerWatch::Call call() { return ServerWatch::Call(watch_.get()); }
    // An error of the engine on this connection as the user reads it: the engine's own text, or
    // only a Portuguese sentence when it means that the connection to the server is gone.
    DatabaseError error(const QSqlError& e);
    QString databaseName() const { return name_; }
    QString connectionName() const { return connectionName_; }

    QSqlDatabase connection() const;
    // The first column of the first row a select gives, with `binds` for its "?" parameters;
    // null when it gives no row. Throws DatabaseError with the engine's text on failure.
    QVariant selectValue(const QString& sql, const QVariantList& binds = {}) const;
    Transaction& transaction() { return *transaction_; }

    // Creates an empty database file (default character set WIN1252 unless another is named)
    // through the client library. Throws DatabaseError when the engine refuses, for example
    // because the file exists.
    static void createDatabaseFile(const QString& databaseName,
                                   const char* characterSet = "WIN1252");

    // The pages of the engine's cache for a local database file: enough to hold the whole file,
    // within kMaxCacheBytes, and never fewer than the engine's own default.
    static int cachePagesFor(const QString& path);
    static constexpr qint64 kMaxCacheBytes = 128ll << 20;
    // Keeps in the header of a local database file the size of the cache the embedded engine
    // gives it (the engine reads it when the database is first attached): walking the ledger's
    // date index over the whole history reads each data page many times over through a cache
    // smaller than the file. Nothing changes when the file cannot be written or is in use.
    static void sizeCache(const QString& path);
    // The cache size the database's header keeps; 0 for the engine's default.
    static int storedCachePages(const QString& path);

    // A second attachment to the open local database file, for reads that run beside the
    // connection (DirectSelect). Its character set is NONE, so texts come as the file stores
    // them. Attached on first use and detached with the connection; 0 when the engine refuses.
    // The client library's handle, a plain number.
    unsigned readingAttachment();

    // Another attachment of the client library to `databaseName` (a file or "host:path") as the
    // program's user, apart from every connection, for work in transactions of its own; 0 when
    // the engine refuses, with its text in `error`. The client library's handle, a plain number.
    static unsigned attachBeside(const QString& databaseName, QString* error = nullptr);
    static void detachBeside(unsigned handle);

private:
    void detachReading();

    QString connectionName_;
    QString name_;
    Transaction* transaction_;
    std::unique_ptr<ServerWatch> watch_;
    bool lost_ = false;
    unsigned reading_ = 0;
};
