#include "ledger/BalanceSummary.h"

#include "storage/Columns.h"
#include "base/Format.h"
#include "storage/RecordSet.h"

#include <cmath>

QString AlinharDireita(const QString& text, int n)
{
    return text.size() >= n ? text : QString(n - text.size(), QLatin1Char(' ')) + text;
}

namespace {
// Far beyond any real amount and any sum of them, and still far inside the 128-bit range, so
// that adding up billions of rows held at it cannot overflow either.
constexpr double kLimit = 1e30;
}  // namespace

TenThousandths toTenThousandths(double amount)
{
    if (std::isnan(amount))
        return 0;
    if (amount * 10000.0 >= kLimit)
        return TenThousandths(kLimit);
    if (amount * 10000.0 <= -kLimit)
        return -TenThousandths(kLimit);
    // The whole part is scaled as an integer: scaled as a double, an amount of sixteen digits
    // would lose its last ones.
    const double whole = std::trunc(amount);
    return TenThousandths(whole) * 10000 + TenThousandths(std::round((amount - whole) * 10000.0));
}

QString FormatarMoeda(TenThousandths amount)
{
    // Rounded to cents half away from zero, as the amount pattern does.
    const bool negative = amount < 0;
    TenThousandths cents = (negative ? -amount : amount);
    cents = (cents + 50) / 100;
    QString centDigits = QString::number(int(cents % 100)).rightJustified(2, QLatin1Char('0'));
    TenThousandths wholeUnits = cents / 100;
    QString wholePart;
    int n = 0;
    do {
        if (n > 0 && n % 3 == 0)
            wholePart.prepend(QLatin1Char('.'));
        wholePart.prepend(QLatin1Char(char('0' + int(wholeUnits % 10))));
        wholeUnits /= 10;
        ++n;
    } while (wholeUnits > 0);
    const bool minus = negative && cents != 0;
    const QString text = (minus ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + wholePart +
                         QLatin1Char(',') + centDigits;
    return AlinharDireita(text, 13);
}

QStringList balanceLines(RecordSet& ibsaldo)
{
    QStringList lines;
    TenThousandths total = 0;
    TenThousandths settled = 0;
    Field& type = ibsaldo.fieldByName(Saldo::TIPO);
    Field& amount = ibsaldo.fieldByName(Saldo::VALOR);
    Field& settledAmount = ibsaldo.fieldByName(Saldo::INTEGRALIZADO);
    for (int row = 0; row < ibsaldo.recordCount(); ++row) {
        const QString code = ibsaldo.valueAt(row, type).toString();
        const TenThousandths v = toTenThousandths(ibsaldo.valueAt(row, amount).toDouble());
        const TenThousandths i = toTenThousandths(ibsaldo.valueAt(row, settledAmount).toDouble());
        QString sign;
        if (code == QLatin1String("P ") || code == QLatin1String("EP")) {
            sign = QStringLiteral(" - ");
            total -= v;
            settled -= i;
        } else if (code == QLatin1String("R ") || code == QLatin1String("ER")) {
            sign = QStringLiteral(" + ");
            total += v;
            settled += i;
        } else {
            continue;
        }
        lines << sign + FormatarMoeda(v) + QStringLiteral(" -> Efetivado: ") + FormatarMoeda(i);
    }
    lines << QStringLiteral(" ") + QString(54, QLatin1Char('-')) + QStringLiteral(" ");
    lines << QStringLiteral(" = ") + FormatarMoeda(total) + QStringLiteral(" -> Efetivado: ") +
                 FormatarMoeda(settled);
    return lines;
}
