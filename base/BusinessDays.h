#pragma once
#include <QDate>
#include <QString>

// Brazil's national bank holidays and the business day a due date moves to. A boleto that falls
// due on a weekend or a national holiday may be paid on the next business day without interest
// (Lei 7.089/83); reminders, the forecast and the statement matching all place due dates that way.
//
// The holidays: 1 January, Carnaval (Monday and Tuesday, 48 and 47 days before Easter), Good Friday,
// 21 April, 1 May, Corpus Christi (60 days after Easter), 7 September, 12 October, 2 November,
// 15 November, 20 November (national from 2024 on) and 25 December. City and state holidays are
// not known: a due date on one of them is taken as a business day.
namespace BusinessDays {

// Easter Sunday of a Gregorian year.
QDate easter(int year);
// The holiday's name ("Carnaval", "Natal", ...), or empty when the date is no national holiday.
QString holidayName(const QDate& date);
bool isHoliday(const QDate& date);
// Neither a Saturday, a Sunday nor a national holiday.
bool isBusinessDay(const QDate& date);
// The date itself when it is a business day, otherwise the first business day after it. An
// invalid date stays invalid.
QDate nextBusinessDay(const QDate& date);

}  // namespace BusinessDays
