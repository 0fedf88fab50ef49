#pragma once
#include "accounts/import/CsvProfile.h"
#include "accounts/import/DuplicateCheck.h"
#include "accounts/import/Matcher.h"

#include <QDate>
#include <QString>

#include <vector>

class Database;

// Reads from the database what the matcher weighs a statement against: the open entries of every
// account due within the window of dates around the statement's lines (through the index of open
// entries by due date), the entries settled by hand on the imported account or the cash box near
// the lines' dates that no imported line is linked to, the counterparties, the learned rules and
// the accounts; also the lines imported before on the account, its confirmed bank ids and its
// saved CSV mapping.
//
// Local files are read straight through the client library where it sees what the ledger sees
// (DirectSelect), otherwise through the driver. Throws DatabaseError with the engine's text.
class CandidateReader {
public:
    explicit CandidateReader(Database& db) : db_(db) {}

    Matcher::Input read(int account, std::vector<Matcher::Line> lines,
                        const Matcher::Settings& settings = {});

    // The lines imported on the account from `first` to `last` (a day either side included).
    std::vector<DuplicateCheck::Imported> importedLines(int account, const QDate& first,
                                                        const QDate& last);
    // The account confirmed for these bank ids; 0 when none was.
    int confirmedAccount(const QString& bankId, const QString& branchId, const QString& acctId);
    // The mapping saved for the account's CSV files with this header; the account's latest one
    // (its roles to be checked against the header) when none has it; empty when there is none.
    CsvProfile savedProfile(int account, const QString& header);
    // The account last used with a CSV mapping made for this header; 0 when none.
    int accountOfProfile(const QString& header);

    // The statements, as the engine runs them.
    static QString openEntriesStatement(const QDate& from, const QDate& to);
    static QString settledEntriesStatement(int account, const QDate& from, const QDate& to);
    static QString counterpartiesStatement();
    static QString rulesStatement();
    static QString accountsStatement();

private:
    Database& db_;
};
