#include "accounts/import/Amounts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Whole digits to a number; false when there are too many for an amount.
bool digitsValue(const QString& digits, qint64* value)
{
    // Fifteen digits are at most 999 999 999 999 999, so the later times 100 still fits a qint64.
    if (digits.size() > 15)
        return false;
    qint64 v = 0;
    for (QChar c : digits)
        v = v * 10 + (c.unicode() - u'0');
    *value = v;
    return true;
}

bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Thousands groups after the first: every group of exactly three digits, the first of one to three.
bool groupedThousands(const QStringList& groups)
{
    // An empty first group, as in ".123" or "1..234", is not a grouping.
    if (groups.isEmpty() || groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (int i = 1; i < groups.size(); ++i)
        if (groups.at(i).size() != 3)
            return false;
    return true;
}

}  // namespace

Amounts::Reading Amounts::parse(const QString& text)
{
    Reading r;
    QString s;
    s.reserve(text.size());
    // Ordinary whitespace and both no-break spaces are dropped anywhere, so "1 234,56" and "150,00
    // D" close up.
    for (QChar c : text)
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F))
            s.append(c);
    bool negative = false;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }
    // A trailing indicator: D debit, C credit.
    if (s.size() > 1 && s.at(s.size() - 2).isDigit()) {
        const QChar last = s.back().toUpper();
        if (last == QLatin1Char('D') || last == QLatin1Char('C')) {
            negative = negative != (last == QLatin1Char('D'));
            s.chop(1);
        }
    }
    const auto takeSign = [&] {
        if (s.isEmpty())
            return;
        const QChar c = s.front();
        if (c == QLatin1Char('-') || c == QChar(0x2212)) {
            negative = !negative;
            s.remove(0, 1);
        } else if (c == QLatin1Char('+')) {
            s.remove(0, 1);
        }
    };
    takeSign();
    if (s.startsWith(QLatin1String("R$"), Qt::CaseInsensitive)) {
        s.remove(0, 2);
        takeSign();
    }
    // The size check keeps a lone "-" from being removed as a trailing sign.
    if (s.endsWith(QLatin1Char('-')) && s.size() > 1) {  // "29,90-"
        negative = !negative;
        s.chop(1);
    }
    if (s.isEmpty())
        return r;
    for (QChar c : s)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(','))
            return r;
    if (!std::any_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }))
        return r;
    // isDigit accepts digits of other scripts, but digitsValue subtracts '0', so they are rejected
    // here.
    for (QChar c : s)
        if (c.unicode() > 0x7F)  // digits of other scripts
            return r;

    const int dots = int(s.count(QLatin1Char('.')));
    const int commas = int(s.count(QLatin1Char(',')));
    QString whole = s;
    QString fraction;
    bool marked = false;
    if (dots && commas) {
        const int lastDot = int(s.lastIndexOf(QLatin1Char('.')));
        const int lastComma = int(s.lastIndexOf(QLatin1Char(',')));
        // The later of the two marks is the decimal mark. For "1.234,56", ',' is the mark and '.'
        // groups, giving whole "1234" and fraction "56", which is 123456 cents.
        const QChar mark = lastDot > lastComma ? QLatin1Char('.') : QLatin1Char(',');
        const QChar group = mark == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        if (s.count(mark) != 1)
            return r;
        const int at = int(s.lastIndexOf(mark));
        if (!groupedThousands(s.left(at).split(group)))
            return r;
        whole = s.left(at).remove(group);
        fraction = s.mid(at + 1);
        marked = true;
    } else if (dots + commas == 1) {
        const QChar mark = dots ? QLatin1Char('.') : QLatin1Char(',');
        const int at = int(s.indexOf(mark));
        whole = s.left(at);
        fraction = s.mid(at + 1);
        marked = true;
        // Leading-zero and longer whole parts are not taken as thousands. "0.123" and "1234.567"
        // fall through to TooManyDecimals.
        if (fraction.size() == 3 && !whole.isEmpty() && whole != QLatin1String("0") &&
            !whole.startsWith(QLatin1Char('0')) && whole.size() <= 3) {
            // "1.234": thousands or three decimals; both readings are kept.
            qint64 thousands = 0, units = 0, decimals = 0;
            digitsValue(whole + fraction, &thousands);
            digitsValue(whole, &units);
            // For "1.234" the first reading is 123400 cents. The alternative keeps only two
            // decimals, giving 1*100 + 23 = 123 cents.
            digitsValue(fraction.left(2), &decimals);
            r.status = Status::Ambiguous;
            r.cents = (negative ? -1 : 1) * thousands * 100;
            r.alternativeCents = (negative ? -1 : 1) * (units * 100 + decimals);
            r.decimalMark = true;
            return r;
        }
    } else if (dots + commas > 1) {
        // One kind of mark, several times: it groups thousands.
        const QChar group = dots ? QLatin1Char('.') : QLatin1Char(',');
        if (!groupedThousands(s.split(group)))
            return r;
        whole = s;
        whole.remove(group);
    }
    if (!allDigits(whole) || !allDigits(fraction))
        return r;
    if (fraction.size() > 2) {
        r.status = Status::TooManyDecimals;
        return r;
    }
    qint64 units = 0;
    if (!digitsValue(whole, &units)) {
        r.status = Status::TooLarge;
        return r;
    }
    qint64 decimals = 0;
    // A missing fraction or whole part reads as zero: "12," is 1200 cents and ",5" is 50 cents.
    digitsValue(fraction.leftJustified(2, QLatin1Char('0')), &decimals);
    const qint64 cents = units * 100 + decimals;
    if (cents > kMaximumCents) {
        r.status = Status::TooLarge;
        return r;
    }
    r.status = Status::Ok;
    r.cents = negative ? -cents : cents;
    r.decimalMark = marked;
    return r;
}

QString Amounts::plain(qint64 cents)
{
    const bool negative = cents < 0;
    // Adding one after negating cents+1 avoids overflowing on the most negative qint64.
    const quint64 v = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString whole = QString::number(v / 100);
    // Dots are inserted from the right every three digits: 1234567 becomes "1.234.567".
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    const QString out =
        whole + QLatin1Char(',') + QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + out : out;
}

QString Amounts::currency(qint64 cents)
{
    // The sign goes before "R$", so -123456 becomes "-R$ 1.234,56".
    const QString body = plain(cents < 0 ? -cents : cents);
    return (cents < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + body;
}

qint64 Amounts::fromDouble(double value)
{
    // Rounded half away from zero, as std::llround, without its floating-point environment
    // calls (a candidate read converts hundreds of thousands of amounts).
    const double cents = value * 100.0;
    // The 0.5 is added to the magnitude before truncating, so -0.5 gives -50.5 and then -50 cents.
    return cents >= 0 ? qint64(cents + 0.5) : -qint64(-cents + 0.5);
}
