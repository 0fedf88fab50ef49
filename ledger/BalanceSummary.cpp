#include "ledger/BalanceSummary.h"

#include "storage/Columns.h"
#include "base/Format.h"
#include "storage/RecordSet.h"

#include <cmath>

QString AlinharDireita(const QString& texto, int n)
{
    return texto.size() >= n ? texto : QString(n - texto.size(), QLatin1Char(' ')) + texto;
}

QString FormatarMoeda(qint64 decimilesimos)
{
    const double value = double(decimilesimos) / 10000.0;
    // Rounded to cents half away from zero, as the amount pattern does.
    const qint64 cents = qint64(std::llround(value * 100.0));
    QString body = Format::grouped(double(std::llabs(cents)) / 100.0, 2);
    const QString text = (cents < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + body;
    return AlinharDireita(text, 13);
}

QStringList balanceLines(RecordSet& ibsaldo)
{
    QStringList lines;
    qint64 total = 0;
    qint64 efetivado = 0;
    Field& tipo = ibsaldo.fieldByName(Saldo::TIPO);
    Field& valor = ibsaldo.fieldByName(Saldo::VALOR);
    Field& integralizado = ibsaldo.fieldByName(Saldo::INTEGRALIZADO);
    auto fixed = [](const QVariant& v) { return qint64(std::llround(v.toDouble() * 10000.0)); };
    for (int row = 0; row < ibsaldo.recordCount(); ++row) {
        const QString code = ibsaldo.valueAt(row, tipo).toString();
        const qint64 v = fixed(ibsaldo.valueAt(row, valor));
        const qint64 i = fixed(ibsaldo.valueAt(row, integralizado));
        QString sign;
        if (code == QLatin1String("P ") || code == QLatin1String("EP")) {
            sign = QStringLiteral(" - ");
            total -= v;
            efetivado -= i;
        } else if (code == QLatin1String("R ") || code == QLatin1String("ER")) {
            sign = QStringLiteral(" + ");
            total += v;
            efetivado += i;
        } else {
            continue;
        }
        lines << sign + FormatarMoeda(v) + QStringLiteral(" -> Efetivado: ") + FormatarMoeda(i);
    }
    lines << QStringLiteral(" ") + QString(54, QLatin1Char('-')) + QStringLiteral(" ");
    lines << QStringLiteral(" = ") + FormatarMoeda(total) + QStringLiteral(" -> Efetivado: ") +
                 FormatarMoeda(efetivado);
    return lines;
}
