#include "ledger/ReplicationMark.h"

#include <QRegularExpression>

QString ReplicationMark::text(int month, int year)
{
    return QStringLiteral(" Ref ") + QString::number(month) + QLatin1Char('/') +
           QString::number(year);
}

bool ReplicationMark::carries(const QString& history, int month, int year)
{
    // Whole or cut, a mark holds " Ref ".
    if (!history.contains(QLatin1String(" Ref ")))
        return false;
    // A mark cut off by the column's length: the history is full and ends in its beginning.
    if (history.size() >= kHistoryLength) {
        const QString mark = text(month, year);
        for (int n = mark.size() - 1; n >= 5; --n)
            if (history.endsWith(QStringView(mark).left(n)))
                return true;
    }
    static const QRegularExpression marks(
        QStringLiteral(" Ref (1[0-2]|[1-9])/([0-9]{4})(?![0-9])"));
    int lastMonth = 0, lastYear = 0;
    for (auto it = marks.globalMatch(history); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        lastMonth = m.captured(1).toInt();
        lastYear = m.captured(2).toInt();
    }
    return lastMonth == month && lastYear == year;
}
