#pragma once
#include "accounts/import/CsvProfile.h"
#include "accounts/import/Matcher.h"
#include "accounts/import/Statement.h"

#include <QList>
#include <QString>

#include <functional>

class Accounts;
class DataModule;
class Ledger;
class ReviewModel;

// "Aplicar": writes a reviewed statement through the one write path for entries, all of it in
// one transaction or nothing. For each ticked line: the bill it settles is settled
// (`Ledger::settle`, under the entry rules), moved to the imported account and given the bank's
// date as its payment date; a bill paid with interest also gets a settled "JUROS/MULTA" entry for
// the excess; a partial payment adds to the settled amount; an entry settled by hand is linked; a
// fee is booked as the fee dialog books it, a transfer as the transfer writes it, any other line as
// a new settled entry on the account (`Ledger::book`). Each line recorded (the ticked ones and
// those ignored with I) gets its row in EXTRATO_LINHA, so that a later import of the same line
// finds it; the texts linked to a counterparty teach a rule (REGRA_TEXTO), the bank's ids are
// remembered for the account (CONTA_EXTRATO) and a CSV file's mapping for its header.
//
// The whole import is one action of the undo journal ("Desfazer importação de extrato_dez.ofx
// (27 linhas)"): the entries as they were before, the entries made, the import's rows. The rules
// learned, the bank's ids and the CSV mapping stay after an undo.
//
// Before anything is written, a pending ledger change is posted, and every entry the review
// proposes to touch is read again: one changed or deleted since the review read it leaves the
// whole import unwritten, and its lines go back to "Precisa de atenção".
class ImportApply {
public:
    struct Source {
        QString fileName;  // the file's name, without its folder
        QString sha256;
        QString format;    // "OFX 1.02"
        QString encoding;  // "Windows-1252"
        int account = 0;   // the imported account
        const Statement* statement = nullptr;
        CsvProfile csvProfile;  // CSV files: the mapping used (its header not empty)
    };

    struct Result {
        bool applied = false;
        int lines = 0;    // rows of EXTRATO_LINHA written
        int settled = 0;  // existing entries settled, in part, or linked
        int created = 0;  // entries made
        int staleEntries = 0;
        bool textReplaced = false;  // characters outside the database's character set
        QString message;            // what the user is told
    };

    ImportApply(DataModule& dm, Ledger& ledger, Accounts& accounts);

    // Writes the ticked and the ignored rows of `review`; `seen` is what the review was built
    // from (the entries as read). Throws nothing: a database failure rolls everything back and
    // is answered in `message`.
    Result apply(ReviewModel& review, const Source& source, const Matcher::Input& seen);

    // The description of the import in the undo journal.
    static QString undoDescription(const QString& fileName, int lines);
    // The bank's text as HISTORICO takes it: in the database's character set, at most 150
    // characters, "…" where it was cut.
    static QString historyText(const QString& bankText, bool* replaced = nullptr);

    // Told after each write of the transaction with its number, from 1 (a test stops the process
    // there); the commit is the last one.
    std::function<void(int)> afterWrite;

private:
    QList<int> staleEntries(const ReviewModel& review, const Matcher::Input& seen);
    void write(ReviewModel& review, const Source& source, const Matcher::Input& seen,
               Result& result);
    void wrote();

    DataModule& dm_;
    Ledger& ledger_;
    Accounts& accounts_;
    int writes_ = 0;
};
