/*
 * Builds the ledger's select on TITULOS: a where clause from the selected period's first and last
 * day and the header's filter boxes, then the three statement lines wrapped around that clause.
 */
#include "ledger/LedgerStatement.h"

QString sqlDate(const QDate& d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

QString ledgerCondition(const QDate& first, const QDate& last, const LedgerFilter& filter)
{
    // With "Mostrar Tudo" every other box is ignored and the condition is empty, so the statement
    // reads all entries.
    if (filter.showAll)
        return QString();
    QString c = QStringLiteral(" where        ");
    // Overdue widens the period test to any unsettled entry of any date; the parentheses keep the
    // later "and" filters applying to both halves.
    if (filter.showOverdue)
        c += QStringLiteral(" (( data between ") + sqlDate(first) + QStringLiteral(" and ") +
             sqlDate(last) + QStringLiteral(") or ") + QStringLiteral(" (EFETIVADO <> 'S' ))");
    else
        c += QStringLiteral("  data between ") + sqlDate(first) + QStringLiteral(" and ") +
             sqlDate(last) + QStringLiteral(" ");
    if (filter.hideSettled)
        c += QStringLiteral(" and EFETIVADO <> 'S'");
    if (filter.kinds == LedgerFilter::Pay)
        c += QStringLiteral(" and valor_pago > 0 ");
    else if (filter.kinds == LedgerFilter::Receive)
        c += QStringLiteral(" and valor_recebido > 0 ");
    return c;
}

QStringList ledgerStatement(const QString& condition)
{
    return {QStringLiteral(" select *            from TITULOS "),
            QStringLiteral(" ") + condition + QStringLiteral(" "),
            QStringLiteral(" order by data        ")};
}
