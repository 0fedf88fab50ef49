#include "ledger/LedgerStatement.h"

QString sqlDate(const QDate& d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

QString ledgerCondition(const QDate& first, const QDate& last, const LedgerFilter& filter)
{
    if (filter.mostrarTudo)
        return QString();
    QString c = QStringLiteral(" where        ");
    if (filter.mostrarAtrasados)
        c += QStringLiteral(" (( data between ") + sqlDate(first) + QStringLiteral(" and ") +
             sqlDate(last) + QStringLiteral(") or ") + QStringLiteral(" (EFETIVADO <> 'S' ))");
    else
        c += QStringLiteral("  data between ") + sqlDate(first) + QStringLiteral(" and ") +
             sqlDate(last) + QStringLiteral(" ");
    if (filter.ocultarEfetivados)
        c += QStringLiteral(" and EFETIVADO <> 'S'");
    if (filter.tipoContas == LedgerFilter::Pagar)
        c += QStringLiteral(" and valor_pago > 0 ");
    else if (filter.tipoContas == LedgerFilter::Receber)
        c += QStringLiteral(" and valor_recebido > 0 ");
    return c;
}

QStringList ledgerStatement(const QString& condition)
{
    return {QStringLiteral(" select *            from TITULOS "),
            QStringLiteral(" ") + condition + QStringLiteral(" "),
            QStringLiteral(" order by data        ")};
}
