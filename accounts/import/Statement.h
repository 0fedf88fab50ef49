#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// One account's statement as read from a bank file, in plain values: the account's ids, the
// balance the bank informs, the lines with their date, amount in cents, FITID and text, and
// every line that could not be read with its place in the file. Readers fill it; nothing here
// knows the database.
//
// The accounting of a statement: every transaction the file opens (an OFX `STMTTRN`, a CSV row
// after the header) is either a line (a movement or a balance row) or an unreadable line.
class Statement {
public:
    enum class LineClass {
        Movement,  // money in or out
        Balance,   // the bank's "Saldo Anterior", "Saldo do dia": never imported
    };

    struct Line {
        int number = 0;  // line of the file where the transaction starts, from 1
        QDate date;      // the bank's date (OFX: DTPOSTED)
        qint64 cents = 0;
        QString fitid;
        QString text;  // the bank's text as read (OFX: NAME and MEMO joined by " - ")
        LineClass lineClass = LineClass::Movement;
        QString trntype;    // OFX TRNTYPE, as written (OFC's 0 and 1 as CREDIT and DEBIT)
        QString document;   // CHECKNUM, REFNUM or the CSV's document column
        QDate userDate;     // OFX DTUSER, when given
        QString rawAmount;  // the amount's text as written, shown beside the value read
        // "1.234": `cents` reads it as thousands, `alternativeCents` as decimals.
        bool ambiguousAmount = false;
        qint64 alternativeCents = 0;
        // Dated after the statement's end or after today: a scheduled payment exported by
        // mistake, proposed unticked.
        bool future = false;
        QStringList warnings;  // the texts shown on the line
    };

    struct Unreadable {
        int number = 0;  // line of the file
        QString raw;     // the transaction's text as written
        QString reason;
    };

    // A question the reader cannot answer alone; the caller asks it and reads again with the
    // answer (see StatementFile::Options and CsvProfile).
    struct Question {
        enum class Kind {
            PositiveDebits,   // every amount positive while some lines are debits
            DateOrder,        // CSV dates that read as day/month and as month/day
            PositiveMeaning,  // CSV amounts nearly all positive: money in, or money out?
            UnknownColumns,   // CSV header not recognized
            FormatChanged,    // CSV header differs from the saved mapping
            AmbiguousAmount,  // one line's amount
        };
        Kind kind;
        QString text;
        QStringList choices;
        QStringList samples;  // rows of the file that show the doubt
        int line = -1;        // AmbiguousAmount: index into `lines`
    };

    QString bankId;
    QString branchId;
    QString accountId;
    QString accountType;
    QString currency;
    QDate start;
    QDate end;
    bool hasBalance = false;
    qint64 balanceCents = 0;
    QDate balanceDate;

    std::vector<Line> lines;
    std::vector<Unreadable> unreadable;
    std::vector<Question> questions;
    QStringList warnings;  // about the whole statement, as shown
    // Not empty: the statement cannot be imported, and this says why.
    QString refusal;
    // Transactions the file opened for this statement (the accounting check).
    int openings = 0;

    int movementCount() const;
    // Warns on the lines dated before the account was opened ("Linha anterior à abertura da
    // conta (01/03/2025).") once the account is known; they stay importable.
    void markBeforeOpening(const QDate& opening);
    // "3 linhas não puderam ser lidas e não serão importadas:"; empty when all were read.
    QString unreadableHeading() const;
    // Whether the accounting holds: openings = lines + unreadable lines.
    bool accountsForEveryOpening() const
    {
        return openings == int(lines.size() + unreadable.size());
    }
};
