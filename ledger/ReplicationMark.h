#pragma once
#include <QString>

// The mark "Novo Mês" writes into the history of every entry it produces: " Ref " + the month
// without a leading zero + "/" + the year (" Ref 3/2027"), after the standard entry's own history
// and before the instalment text, the whole cut at the column's 150 characters. The forecast reads
// it back to tell the months already produced from those still to come.
class ReplicationMark {
public:
    static constexpr int kHistoryLength = 150;

    // " Ref 3/2027".
    static QString text(int month, int year);

    // Whether `history` says it was produced for that month: its last whole mark names it, or the
    // history fills the column and ends in the first part (at least " Ref ") of that month's mark,
    // cut there. A mark needs a month from 1 to 12 without a leading zero and a year of four
    // digits, and no digit right after it ("Ref 13/2026", "Ref 1/27" and "Ref 03/2026" are none).
    static bool carries(const QString& history, int month, int year);
};
