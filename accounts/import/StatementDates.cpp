/*
 * Turns the date fields of bank files into QDate. ofx() reads a fixed yyyyMMdd prefix. split()
 * extracts the numbers of a CSV date, fromParts() places day and month once the file's order is
 * known, and csv() chains the two.
 */
#include "accounts/import/StatementDates.h"

#include <QRegularExpression>

QDate StatementDates::ofx(const QString& field)
{
    const QString s = field.trimmed();
    // An invalid date results from fewer than eight characters, a non-digit among them, or a part
    // out of range such as month 13.
    if (s.size() < 8)
        return QDate();
    for (int i = 0; i < 8; ++i)
        if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9'))
            return QDate();
    return QDate(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
}

StatementDates::Parts StatementDates::split(const QString& field)
{
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T].*)?$"));
    // The separator is captured and repeated through \2, so a date mixing "/" and "-" does not
    // match.
    static const QRegularExpression local(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?:\\s.*)?$"));
    Parts p;
    const QString s = field.trimmed();
    QRegularExpressionMatch m = iso.match(s);
    if (m.hasMatch()) {
        p.year = m.captured(1).toInt();
        p.first = m.captured(3).toInt();  // as day/month
        p.second = m.captured(2).toInt();
        p.iso = true;
        p.ok = true;
        return p;
    }
    m = local.match(s);
    if (!m.hasMatch())
        return p;
    p.first = m.captured(1).toInt();
    p.second = m.captured(3).toInt();
    p.year = m.captured(4).toInt();
    // A two-digit year yy is read as 20yy.
    if (m.captured(4).size() == 2)
        p.year += 2000;
    p.ok = true;
    return p;
}

QDate StatementDates::fromParts(const Parts& p, Order order)
{
    if (!p.ok)
        return QDate();
    // ISO dates ignore the order because split() has already put their day in first.
    if (p.iso || order == Order::DayMonth)
        return QDate(p.year, p.second, p.first);
    return QDate(p.year, p.first, p.second);
}

QDate StatementDates::csv(const QString& field, Order order)
{
    return fromParts(split(field), order);
}
