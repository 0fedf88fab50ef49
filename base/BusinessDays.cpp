/*
 * Finds Brazil's national holidays from fixed month-day pairs and from offsets to Easter, and from
 * them the next business day. isHoliday and isBusinessDay both go through holidayName, so a
 * holiday added there also changes nextBusinessDay.
 */
#include "base/BusinessDays.h"

namespace BusinessDays {

QDate easter(int year)
{
    // The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // Traced for 2024: a=10, h=4, l=5, m=0, so month = 123/31 = 3 and day = 123%31+1 = 31, putting
    // Easter on 31 March.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

QString holidayName(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // The key is month*100+day, so 21 April becomes 421. A 20 November before 2024 breaks out to
    // the Easter checks, which no November date can match.
    switch (date.month() * 100 + date.day()) {
    case 101: return QStringLiteral("Confraternização Universal");
    case 421: return QStringLiteral("Tiradentes");
    case 501: return QStringLiteral("Dia do Trabalho");
    case 907: return QStringLiteral("Independência do Brasil");
    case 1012: return QStringLiteral("Nossa Senhora Aparecida");
    case 1102: return QStringLiteral("Finados");
    case 1115: return QStringLiteral("Proclamação da República");
    case 1120:
        if (date.year() >= 2024)
            return QStringLiteral("Dia da Consciência Negra");
        break;
    case 1225: return QStringLiteral("Natal");
    default: break;
    }
    // With Easter 2024 on 31 March, -48 and -47 give 12 and 13 February, -2 gives 29 March and +60
    // gives 30 May.
    const qint64 fromEaster = easter(date.year()).daysTo(date);
    if (fromEaster == -48 || fromEaster == -47)
        return QStringLiteral("Carnaval");
    if (fromEaster == -2)
        return QStringLiteral("Sexta-feira Santa");
    if (fromEaster == 60)
        return QStringLiteral("Corpus Christi");
    return QString();
}

bool isHoliday(const QDate& date)
{
    return !holidayName(date).isEmpty();
}

bool isBusinessDay(const QDate& date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a value below 6 leaves out Saturday and
    // Sunday.
    return date.isValid() && date.dayOfWeek() < 6 && !isHoliday(date);
}

QDate nextBusinessDay(const QDate& date)
{
    if (!date.isValid())
        return date;
    QDate d = date;
    // No run of weekends and holidays is longer than a week (Carnaval: Saturday to Tuesday).
    while (!isBusinessDay(d))
        d = d.addDays(1);
    return d;
}

}  // namespace BusinessDays
