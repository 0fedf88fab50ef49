#pragma once
#include "storage/BackgroundQuery.h"
#include "storage/RecordSet.h"

#include <QDate>
#include <QStringList>

class DataModule;

// What is still open to pay and to receive: overdue up to today and due in the selected month up
// to today, read with one fixed statement (`IbExecuta_sql`) through a transaction of its own on
// the main database, so it sees what the main window has committed and nothing it has pending.
// The numbers are read once, when opened.
class StatusSummary {
public:
    // The statement's lines, joined with line breaks; `DATA` is today, `DATA2` the first day of
    // the selected month.
    static const QStringList& statement();

    // The statement with its parameters bound in order (DATA, DATA, DATA2, DATA, DATA, DATA2),
    // for a reader off the window's thread.
    static BackgroundQuery::Statement boundStatement(const QDate& today, const QDate& monthStart);

    // Reads through the status connection when `ownConnection`, otherwise only shows what take()
    // is given.
    explicit StatusSummary(DataModule& dm, bool ownConnection = true);
    ~StatusSummary();
    StatusSummary(const StatusSummary&) = delete;
    StatusSummary& operator=(const StatusSummary&) = delete;

    // Reads the four sums as of `today` from `monthStart` (`dtINI`) on, in a fresh snapshot.
    // Throws DatabaseError when the database refuses the statement.
    void open(const QDate& today, const QDate& monthStart);
    // Shows the sums read elsewhere (a reader's answer to boundStatement).
    void take(const BackgroundQuery::Result& read);

    // The label `F_1` (27 characters wide) and the sum `SUM` (null over no rows), in the order
    // the database returns them.
    RecordSet IbExecuta_sql;

    // "logo"/"status": the summary is shown at start unless it is exactly "N".
    static bool shownAtStart();
    // What "Sair" stores: "N" when the user asked not to see it again, otherwise "S".
    static void storeChoice(bool dontShowAgain);

private:
    Database* connection_;  // the status connection when it reads on its own
};
