#pragma once
#include "storage/SchemaCatalog.h"

#include <QString>

class Database;
class RecordSet;

// Brings an older database up to date at every start: creates the user-profile and account tables
// that older databases lack, adds missing columns, creates the account generator and seeds the
// first accounts and the transfer counterparty. A database already up to date is left unchanged.
// It first looks, through one read of the system tables (SchemaCatalog) and without a lock: a
// database already up to date costs that one statement and nothing is written. When something is
// missing, one copy of the program at a time makes it (SchemaLock), another one waits, then looks
// again.
// Every statement goes through the metadata record set; a statement the database refuses throws
// DatabaseError and what ran before it stays committed.
class Bootstrap {
public:
    Bootstrap(Database& db, RecordSet& ibSQLExec) : db_(db), exec_(ibSQLExec) {}

    void run();

    // Creates the table with the statement unless it exists; true when it created it.
    bool CriarTabela(const QString& table, const QString& statement);
    // Adds the column unless the table has it; true when it added it.
    bool CriarCampo(const QString& table, const QString& column, const QString& type);

private:
    // Every look and every statement of the step, in order.
    void makeWhatIsMissing();
    // The catalog, read again after the step made something.
    const SchemaCatalog& catalog();
    void execute(const QString& statement);
    // Commits what the step made so far (and keeps the transaction going).
    void commitMade();
    // `unique`: an index of that name made plain before is made again unique.
    void ensureIndex(const QString& index, const QString& table, const QString& column,
                     bool unique = false);
    // Creates the generator unless the database has one of that name; true when it created it.
    bool ensureGenerator(const QString& generator);
    // The tables of the bank statement import: imports, their lines, the accounts of the bank
    // files, the learned text rules and the saved CSV mappings.
    void statementImportTables();
    // The generator of Changes and the triggers that step it.
    void ensureChangeCount();
    // ABERTOS_MES, the trigger that keeps it and its first totals.
    void ensureOpenTotals();
    // The tables and generator of the undo journal.
    void ensureUndoJournal();
    // An index over an expression (COMPUTED BY), made unless one of that name exists.
    void ensureExpressionIndex(const QString& index, const QString& table,
                               const QString& expression);

    Database& db_;
    RecordSet& exec_;
    SchemaCatalog catalog_;
    bool catalogStale_ = true;
    // While run() looks ahead, the first statement the step would send stops it instead.
    bool lookingAhead_ = false;
};
