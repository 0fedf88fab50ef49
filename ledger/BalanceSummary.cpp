#include "ledger/BalanceSummary.h"

#include "storage/Columns.h"
#include "base/Format.h"
#include "storage/RecordSet.h"

#include <cmath>

QString AlinharDireita(const QString& texto, int n)
{
    return texto.size() >= n ? texto : QString(n - texto.size(), QLatin1Char(' ')) + texto;
}

namespace {
// Far beyond any real amount and any sum of them, and still far inside the 128-bit range, so
// that adding up billions of rows held at it cannot overflow either.
constexpr double kLimite = 1e30;
}  // namespace

Decimilesimos decimilesimosDe(double valor)
{
    if (std::isnan(valor))
        return 0;
    if (valor * 10000.0 >= kLimite)
        return Decimilesimos(kLimite);
    if (valor * 10000.0 <= -kLimite)
        return -Decimilesimos(kLimite);
    // The whole part is scaled as an integer: scaled as a double, an amount of sixteen digits
    // would lose its last ones.
    const double inteiro = std::trunc(valor);
    return Decimilesimos(inteiro) * 10000 + Decimilesimos(std::round((valor - inteiro) * 10000.0));
}

QString FormatarMoeda(Decimilesimos decimilesimos)
{
    // Rounded to cents half away from zero, as the amount pattern does.
    const bool negativo = decimilesimos < 0;
    Decimilesimos centavos = (negativo ? -decimilesimos : decimilesimos);
    centavos = (centavos + 50) / 100;
    QString digitos = QString::number(int(centavos % 100)).rightJustified(2, QLatin1Char('0'));
    Decimilesimos inteiros = centavos / 100;
    QString parteInteira;
    int n = 0;
    do {
        if (n > 0 && n % 3 == 0)
            parteInteira.prepend(QLatin1Char('.'));
        parteInteira.prepend(QLatin1Char(char('0' + int(inteiros % 10))));
        inteiros /= 10;
        ++n;
    } while (inteiros > 0);
    const bool sinal = negativo && centavos != 0;
    const QString text = (sinal ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + parteInteira +
                         QLatin1Char(',') + digitos;
    return AlinharDireita(text, 13);
}

QStringList balanceLines(RecordSet& ibsaldo)
{
    QStringList lines;
    Decimilesimos total = 0;
    Decimilesimos efetivado = 0;
    Field& tipo = ibsaldo.fieldByName(Saldo::TIPO);
    Field& valor = ibsaldo.fieldByName(Saldo::VALOR);
    Field& integralizado = ibsaldo.fieldByName(Saldo::INTEGRALIZADO);
    for (int row = 0; row < ibsaldo.recordCount(); ++row) {
        const QString code = ibsaldo.valueAt(row, tipo).toString();
        const Decimilesimos v = decimilesimosDe(ibsaldo.valueAt(row, valor).toDouble());
        const Decimilesimos i = decimilesimosDe(ibsaldo.valueAt(row, integralizado).toDouble());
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
