#pragma once
#include <QDate>
#include <QSet>
#include <QString>

class DataModule;
class Ledger;
class RecordSet;
class SelectedMonth;

// The standard entries (rent, salary, instalment plans) and their replication into the selected
// month as open entries, written through the ledger so that the entry rules apply to each.
class StandardEntries {
public:
    StandardEntries(DataModule& dm, Ledger& ledger);

    void ibLancFixoAfterInsert(RecordSet& rs);
    void ibLancFixoCalcFields(RecordSet& rs);
    void ibLancFixoAfterPost(RecordSet& rs);

    // "Novo Mês": after the user confirms, every standard entry becomes an open entry of the
    // selected month, unless it is already there (it produced an entry for that month before):
    // that one is skipped, its counter left alone, and the user is told how many were skipped
    // after the run. Answers the number of entries produced. Each new entry, its origin and the
    // step of its standard entry's instalment counter are one statement (a block prepared once
    // per run), so they are written together or not at all; the run is committed once with its
    // lines in the undo journal, so a run cut short by the process killed leaves nothing and
    // never a counter advanced without its entry. A database error stops the run: what was
    // produced before it is committed, no half-built entry is left pending and the ledger's
    // display is switched back on; the error is passed on. The balance summary follows.
    int replicateInto(const SelectedMonth& month);

    // The codes of the standard entries that already have an entry in the month: those linked to
    // it by the replication, and, for entries made before the link was kept, those whose history
    // the replication wrote (the standard entry's history, then the month's mark) on an entry of
    // their counterparty and type dated in the month, each such entry counted for one standard
    // entry only.
    QSet<int> alreadyIn(const SelectedMonth& month);

    // The day of the standard entry in the target month; a day the month lacks (the 29th to the
    // 31st) falls on its last day, and an empty date counts as day 30.
    static QDate dueDate(const QDate& standardDate, int month, int year);

private:
    // Begins the entry of the current standard entry and steps its counter, under the rules,
    // the writes held; answers the entry's history without the instalment text.
    QString replicate(RecordSet& standard, const SelectedMonth& month);

    DataModule& dm_;
    Ledger& ledger_;
    bool commitsHeld_ = false;  // while one entry and its counter step are written
};
