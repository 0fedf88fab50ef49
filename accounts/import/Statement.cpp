/*
 * Small queries on a statement: counting its movement lines, wording the heading over its
 * unreadable lines, and warning on movements dated before the account's opening.
 */
#include "accounts/import/Statement.h"

int Statement::movementCount() const
{
    int n = 0;
    for (const Line& l : lines)
        n += l.lineClass == LineClass::Movement ? 1 : 0;
    return n;
}

QString Statement::unreadableHeading() const
{
    const int n = int(unreadable.size());
    if (n == 0)
        return QString();
    if (n == 1)
        return QStringLiteral("1 linha não pôde ser lida e não será importada:");
    return QStringLiteral("%1 linhas não puderam ser lidas e não serão importadas:").arg(n);
}

void Statement::markBeforeOpening(const QDate& opening)
{
    if (!opening.isValid())
        return;
    const QString warning = QStringLiteral("Linha anterior à abertura da conta (%1).")
                                .arg(opening.toString(QStringLiteral("dd/MM/yyyy")));
    // Only movements strictly before the opening date get the warning, and never twice, so a
    // second call with the same date adds nothing; an invalid date marks none.
    for (Line& l : lines)
        if (l.lineClass == LineClass::Movement && l.date < opening && !l.warnings.contains(warning))
            l.warnings << warning;
}
