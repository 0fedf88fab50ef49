/*
 * Month arithmetic behind the selected month: the month's length, its label, one-month steps that
 * carry into the year, and the day a standard entry falls on.
 */
#include "ledger/SelectedMonth.h"

#include <algorithm>

int DiasNoMes(const QDate& d)
{
    // The day before the first of the next month; December gives 31 whatever the year.
    const int next = d.month() == 12 ? 1 : d.month() + 1;
    const int year = d.month() == 12 ? d.year() + 1 : d.year();
    return QDate(year, next, 1).addDays(-1).day();
}

QString SelectedMonth::label() const
{
    // The month is padded to two digits: month 3 of 2009 gives "03/2009".
    return QStringLiteral("%1/%2").arg(month_, 2, 10, QLatin1Char('0')).arg(year_);
}

void SelectedMonth::stepBack()
{
    if (month_ == 1) {
        month_ = 12;
        --year_;
    } else {
        --month_;
    }
}

void SelectedMonth::stepForward()
{
    if (month_ == 12) {
        month_ = 1;
        ++year_;
    } else {
        ++month_;
    }
}

QDate SelectedMonth::dayOf(const QDate& standardDate) const
{
    const int day = standardDate.isValid() ? standardDate.day() : 30;
    // A standard date on the 31st gives 30 April in April; no date gives day 30, cut to 28 in
    // February 2027.
    return QDate(year_, month_, std::min(day, DiasNoMes(first())));
}
