#pragma once
#include <QString>
#include <QVariant>

#include <memory>

class Database;

// A select statement read straight through the client library, each value given as the Qt
// driver gives it over the program's UTF-8 connection (whole numbers, scaled numbers as double,
// dates, texts). Reading a large table this way costs a fraction of the driver's per-row and
// per-value work.
//
// The rows are read on the database's reading attachment, in a read-only, read-committed
// transaction of their own. That sees what the shared transaction would see only when the shared
// one holds nothing uncommitted and no other program writes to the database, so it is used for a
// local database file (the embedded engine keeps it to this program) while the shared transaction
// has no pending change; usable() tells.
//
// A thread of the reader's own fetches the rows from the engine while the caller takes the ones
// already fetched, so the engine's work and the caller's run side by side. Texts come in the
// file's own character set (no transliteration in the engine) and are decoded here.
class DirectSelect {
public:
    static bool usable(Database& db);

    // Prepares and runs the statement (no parameters). Throws DatabaseError with the engine's
    // text when the engine refuses it.
    DirectSelect(Database& db, const QString& statement);
    ~DirectSelect();
    DirectSelect(const DirectSelect&) = delete;
    DirectSelect& operator=(const DirectSelect&) = delete;

    // False when a column has a type this reader does not convert (blobs, arrays, texts in a
    // character set other than WIN1252 or UTF8), or when the statement's text goes beyond ASCII:
    // read the statement through the driver instead.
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
