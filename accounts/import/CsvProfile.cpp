/*
 * Checks whether a CSV column mapping is complete, and converts it to and from a
 * semicolon-separated key=value text. toText writes every field except the header as an integer,
 * behind a version tag v=1. fromText reads that text key by key; absent or out-of-range values
 * keep their defaults, and everything is discarded unless the v=1 tag was present.
 */
#include "accounts/import/CsvProfile.h"

#include <QStringList>

namespace {

QString number(int v)
{
    return QString::number(v);
}

QString numbers(const QList<int>& list)
{
    QStringList out;
    for (int v : list)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

}  // namespace

bool CsvProfile::hasRoles() const
{
    if (date < 0)
        return false;
    // Which columns must be set depends on the amount layout; all three layouts also need the date
    // column checked above.
    switch (amountColumns) {
        case AmountColumns::Single:
            return amount >= 0;
        case AmountColumns::CreditDebit:
            return credit >= 0 && debit >= 0;
        case AmountColumns::Indicator:
            return amount >= 0 && indicator >= 0;
    }
    return false;
}

QString CsvProfile::toText() const
{
    QStringList parts;
    // The delimiter is stored as its UTF-16 code, or 0 for a null QChar (e.g. "delim=59" for ';');
    // enums are stored as their underlying ints.
    parts << QStringLiteral("v=1")
          << QStringLiteral("delim=%1").arg(delimiter.isNull() ? 0 : int(delimiter.unicode()))
          << QStringLiteral("date=") + number(date)
          << QStringLiteral("desc=") + numbers(description)
          << QStringLiteral("cols=%1").arg(int(amountColumns))
          << QStringLiteral("amount=") + number(amount)
          << QStringLiteral("credit=") + number(credit) << QStringLiteral("debit=") + number(debit)
          << QStringLiteral("ind=") + number(indicator)
          << QStringLiteral("id=") + number(identifier) << QStringLiteral("doc=") + number(document)
          << QStringLiteral("bal=") + number(balance) << QStringLiteral("pos=%1").arg(int(positive))
          << QStringLiteral("order=%1").arg(int(dateOrder))
          << QStringLiteral("enc=%1").arg(int(encoding));
    // A profile with delimiter ';', date 0 and description {1,2} begins
    // "v=1;delim=59;date=0;desc=1,2;cols=0;".
    return parts.join(QLatin1Char(';'));
}

CsvProfile CsvProfile::fromText(const QString& text)
{
    CsvProfile p;
    bool versioned = false;
    // Keys may come in any order, and a later duplicate overwrites an earlier one, except desc,
    // whose columns accumulate.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        // Everything after the first '=' is the value, so a part without '=' has an empty value
        // that fails toInt.
        const QString value = part.section(QLatin1Char('='), 1);
        bool ok = false;
        const int n = value.toInt(&ok);
        // Unknown keys, and values failing their range check, leave the default in place: cols,
        // pos and order accept 0 to 2, enc accepts 0 to 3.
        if (key == QLatin1String("v"))
            versioned = ok && n == 1;
        else if (key == QLatin1String("delim") && ok && n > 0 && n < 0x10000)
            p.delimiter = QChar(char16_t(n));
        else if (key == QLatin1String("date") && ok)
            p.date = n;
        else if (key == QLatin1String("desc"))
            for (const QString& d : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                p.description << d.toInt();
        else if (key == QLatin1String("cols") && ok && n >= 0 && n <= 2)
            p.amountColumns = AmountColumns(n);
        else if (key == QLatin1String("amount") && ok)
            p.amount = n;
        else if (key == QLatin1String("credit") && ok)
            p.credit = n;
        else if (key == QLatin1String("debit") && ok)
            p.debit = n;
        else if (key == QLatin1String("ind") && ok)
            p.indicator = n;
        else if (key == QLatin1String("id") && ok)
            p.identifier = n;
        else if (key == QLatin1String("doc") && ok)
            p.document = n;
        else if (key == QLatin1String("bal") && ok)
            p.balance = n;
        else if (key == QLatin1String("pos") && ok && n >= 0 && n <= 2)
            p.positive = Positive(n);
        else if (key == QLatin1String("order") && ok && n >= 0 && n <= 2)
            p.dateOrder = DateOrder(n);
        else if (key == QLatin1String("enc") && ok && n >= 0 && n <= 3)
            p.encoding = TextEncoding::Choice(n);
    }
    // A text lacking "v=1", such as an empty string, yields a default profile, whose date of -1
    // makes hasRoles() false.
    return versioned ? p : CsvProfile();
}
