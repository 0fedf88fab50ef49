#pragma once
#include <QString>

// Keeps the schema step of one copy of the program apart from that of every other copy on the
// same database (several copies starting together on a server): while one runs it, another one
// waits at the lock, then finds the work done. The lock is a row of TRAVA_ESQUEMA inserted in a
// transaction of an attachment of its own and never committed: a second copy's insert of the
// same key waits for that transaction, which the first copy rolls back when its step is over
// (or the server when the copy dies). The lock touches no table the schema step changes, so the
// copy that holds it never waits for the one that waits. The table is made by the first copy
// that needs it. A read-only database takes no lock: no copy can change it.
class SchemaLock {
public:
    // How long a copy waits for another one's schema step before giving up.
    static constexpr int kWaitSeconds = 120;

    // Takes the lock on the database `databaseName` (a file or "host:path"), waiting for another
    // copy that holds it up to `waitSeconds`. Throws DatabaseError: in Portuguese when the wait
    // ran out, with the engine's text when the engine refuses.
    explicit SchemaLock(const QString& databaseName, int waitSeconds = kWaitSeconds);
    // Lets the lock go.
    ~SchemaLock();
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    void release();

    unsigned attachment_ = 0;
    unsigned transaction_ = 0;
};
