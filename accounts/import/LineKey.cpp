/*
 * Builds stable keys for statement lines. tuple joins account, FITID when present, ISO date and
 * cents, using the normalized text when there is no FITID. key hashes the tuple plus an occurrence
 * number with SHA-1 into 40 hex digits. keys walks the lines in order, numbering repeats of each
 * tuple.
 */
#include "accounts/import/LineKey.h"

#include "accounts/import/TextNormalizer.h"

#include <QCryptographicHash>
#include <QHash>

QString LineKey::tuple(int account, const Statement::Line& line)
{
    const QString date = line.date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString cents = QString::number(line.cents);
    const QChar bar = QLatin1Char('|');
    if (!line.fitid.isEmpty())
        return QString::number(account) + bar + line.fitid + bar + date + bar + cents;
    return QString::number(account) + bar + date + bar + cents + bar +
           TextNormalizer::normalize(line.text);
}

QString LineKey::key(const QString& tuple, int n)
{
    const QByteArray bytes = (tuple + QLatin1Char('|') + QString::number(n)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QStringList LineKey::keys(int account, const std::vector<Statement::Line>& lines)
{
    QStringList out;
    QHash<QString, int> seen;
    for (const Statement::Line& l : lines) {
        if (l.lineClass == Statement::LineClass::Balance) {
            out << QString();
            continue;
        }
        const QString t = tuple(account, l);
        // seen[t] starts at 0, so of two identical lines the first gets n = 0 and the second n =
        // 1; the keys therefore depend on the order of lines in the file.
        int& n = seen[t];
        out << key(t, n);
        ++n;
    }
    return out;
}
