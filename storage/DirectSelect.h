#pragma once
#include <QString>
#include <QVariant>

#include <memory>

class Database;

// A select statement read straight through the client library, each value given as the Qt
// driver gives it (whole numbers, scaled numbers as double, dates, texts from the connection's
// UTF-8). Reading a large table this way costs a fraction of the driver's per-row and per-value
// work.
//
// The rows are read in a read-only, read-committed transaction of their own. That sees what the
// shared transaction would see only when the shared one holds nothing uncommitted and no other
// program writes to the database, so it is used for a local database file (the embedded engine
// keeps it to this program) while the shared transaction has no pending change; usable() tells.
class DirectSelect {
public:
    static bool usable(Database& db);

    // Prepares and runs the statement (no parameters). Throws DatabaseError with the engine's
    // text when the engine refuses it.
    DirectSelect(Database& db, const QString& statement);
    ~DirectSelect();
    DirectSelect(const DirectSelect&) = delete;
    DirectSelect& operator=(const DirectSelect&) = delete;

    // False when a column has a type this reader does not convert (blobs, arrays): read the
    // statement through the driver instead.
    bool supported() const;
    int columnCount() const;
    QString columnName(int column) const;
    // The column of that name, in any letter case; -1 when there is none.
    int indexOf(const QString& name) const;

    // Moves to the next row; false after the last. Throws DatabaseError on a failed fetch.
    bool next();
    QVariant value(int column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
