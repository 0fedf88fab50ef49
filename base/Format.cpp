/*
 * Writes numbers, amounts and dates in the program's fixed forms and reads them back, whatever the
 * regional settings. The writers start from QString::number and swap '.' for ','. grouped adds the
 * thousands dots that currency and currencyWhole reuse. The readers first match a
 * regular-expression shape, so only accepted forms reach the conversion.
 */
#include "base/Format.h"

#include <QRegularExpression>

#include <cmath>

namespace Format {

QString number(double value)
{
    QString s = QString::number(value, 'g', 15);
    // A value that 'g' would write in exponent form, such as 1e20 as "1e+20", is written with six
    // fixed decimals instead.
    if (s.contains(QLatin1Char('e')))
        s = QString::number(value, 'f', 6);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString grouped(double value, int decimals)
{
    // The sign is kept only when the rounded digits are not zero: -0.004 with 2 decimals gives
    // "0,00", not "-0,00".
    const bool negative = value < 0 && std::round(std::fabs(value) * std::pow(10, decimals)) != 0;
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    const QString frac = decimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    // Dots go in every three digits from the right, so "1234567" becomes "1.234.567"; stopping
    // before index 0 leaves no leading dot.
    for (int i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char('.'));
    QString out = intPart;
    if (decimals > 0)
        out += QLatin1Char(',') + frac;
    return negative ? QLatin1Char('-') + out : out;
}

QString currency(double value)
{
    QString body = grouped(std::fabs(value), 2);
    const bool negative = value < 0 && body != QLatin1String("0,00");
    return (negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + body;
}

QString currencyWhole(double value)
{
    QString body = grouped(std::fabs(value), 0);
    const bool negative = value < 0 && body != QLatin1String("0");
    return (negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + body;
}

QString date(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString integer(qlonglong value, const QString& format)
{
    QString s = QString::number(std::llabs(value));
    int width = 0;
    for (QChar c : format)
        if (c == QLatin1Char('0'))
            ++width;
    // The width is the number of '0' characters in the format; any other character in it is
    // ignored.
    while (s.size() < width)
        s.prepend(QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + s : s;
}

bool amountAllowed(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaximumAmount;
}

QString amountTooLargeMessage()
{
    return QStringLiteral("Atenção, o valor máximo aceito é %1.\rOperação Cancelada!")
        .arg(currency(kMaximumAmount));
}

bool parseNumber(const QString& text, double* value)
{
    QString s = text.trimmed();
    s.remove(QStringLiteral("R$"));
    s = s.trimmed();
    s.remove(QLatin1Char(' '));
    if (s.isEmpty())
        return false;
    static const QRegularExpression shape(
        QStringLiteral("^[+-]?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$|^[+-]?,\\d+$"));
    if (!shape.match(s).hasMatch())
        return false;
    s.remove(QLatin1Char('.'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

QDate parseDate(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return QDate();
    int year = m.captured(3).toInt();
    // Two-digit years pivot at 50: "49" gives 2049 and "50" gives 1950.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

QString lineBreaks(QString text)
{
    // "\r\n" is replaced first so that it becomes one "\n" and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace Format
