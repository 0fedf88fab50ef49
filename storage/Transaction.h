#pragma once
#include <QtGlobal>

class Database;

// The shared transaction (`IBTransaction1`). Snapshot isolation, read-write, waiting on lock
// conflicts (the engine's defaults). Started on demand; "commit retaining" commits and starts the
// next one at once, which keeps every record set, holding its rows in memory, open and in place.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) {}

    bool inTransaction() const { return active_; }
    // Whether a statement has written in the running transaction since it began: its changes
    // are seen by that transaction only until the commit.
    bool holdsChanges() const { return active_ && wrote_; }
    // Called by whatever writes through the shared transaction.
    void noteWrite() { wrote_ = true; }
    void start();
    void ensureStarted();
    void commit();
    void commitRetaining();
    void rollback();
    // Forgets the transaction when the connection went away underneath it.
    void reset() { active_ = wrote_ = false; }
    // Changes with every transaction started: a statement prepared in one is run in that one
    // only.
    quint64 serial() const { return serial_; }

private:
    Database& db_;
    quint64 serial_ = 0;
    bool active_ = false;
    bool wrote_ = false;
};
