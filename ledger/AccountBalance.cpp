#include "ledger/AccountBalance.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/StatementRows.h"

#include <algorithm>
#include <cmath>

namespace {

// The counts of the balance's statement are packed in one sum, this many bits each: up to two
// million entries per account each.
constexpr int kCountBits = 21;

// The smallest date the engine takes: an account without an opening date counts every payment.
const QDate kFirstDay(1, 1, 1);

bool addChecked(qint64& sum, qint64 value)
{
    return !__builtin_add_overflow(sum, value, &sum);
}

// The statement's expressions over one row of TITULOS.
QString positive(const QString& column)
{
    return QStringLiteral("iif(%1 > 0, %2, 0)").arg(column, AccountBalance::centsSql(column));
}

}  // namespace

qint64 AccountBalance::cents(double value, bool* fits)
{
    const double scaled = value * 100;
    const double whole = std::floor(scaled + 0.5);
    // 2^63 is a double exactly; the whole numbers below it fit.
    const bool ok = whole >= -9223372036854775808.0 && whole < 9223372036854775808.0;
    if (fits)
        *fits = ok;
    return ok ? qint64(whole) : 0;
}

EntryParts AccountBalance::parts(const EntryRow& e)
{
    const qint64 p = std::max<qint64>(e.pay, 0);
    const qint64 r = std::max<qint64>(e.receive, 0);
    EntryParts parts;
    if (e.settled) {
        parts.settled = r - p;
        return parts;
    }
    const qint64 s = std::max<qint64>(e.settledAmount, 0);
    // The settled amount covers the pay column first, then the receive column.
    const qint64 paid = std::min(s, p);
    const qint64 received = std::min(s - paid, r);
    parts.settled = received - paid;
    parts.toPay = p - paid;
    parts.toReceive = r - received;
    return parts;
}

namespace {

// The part of one entry in its account's balance at the end of `date`, and what it adds to the
// balance's counts.
void take(const EntryRow& e, const QDate& openedOn, const QDate& date, Balance& b)
{
    if (e.tooLarge) {
        b.overflow = true;
        return;
    }
    const qint64 settled = AccountBalance::parts(e).settled;
    if (settled == 0)
        return;
    const QDate paid = e.paymentDate();
    if (!paid.isValid()) {
        ++b.settledWithoutDate;
        return;
    }
    if (paid > date)
        return;
    if (openedOn.isValid() && paid < openedOn) {
        ++b.beforeOpening;
        return;
    }
    if (!addChecked(b.cents, settled))
        b.overflow = true;
}

}  // namespace

Balance AccountBalance::compute(const AccountRow& account, const std::vector<EntryRow>& entries,
                                const QDate& date)
{
    Balance b;
    for (const EntryRow& e : entries)
        if (e.account == account.code)
            take(e, account.openedOn, date, b);
    return withOpenings({account}, {{account.code, b}}).at(account.code);
}

std::map<int, Balance> AccountBalance::computeAll(const std::vector<AccountRow>& accounts,
                                                  const std::vector<EntryRow>& entries,
                                                  const QDate& date)
{
    std::map<int, QDate> openedOn;
    for (const AccountRow& a : accounts)
        openedOn[a.code] = a.openedOn;
    std::map<int, Balance> sums;
    for (const EntryRow& e : entries) {
        const auto it = openedOn.find(e.account);
        take(e, it == openedOn.end() ? QDate() : it->second, date, sums[e.account]);
    }
    return withOpenings(accounts, sums);
}

std::map<int, Balance> AccountBalance::withOpenings(const std::vector<AccountRow>& accounts,
                                                    const std::map<int, Balance>& sums)
{
    std::map<int, Balance> balances = sums;
    for (const AccountRow& a : accounts) {
        Balance& b = balances[a.code];
        b.withoutOpening = !a.opening;
        if (a.opening && !addChecked(b.cents, *a.opening))
            b.overflow = true;
    }
    return balances;
}

QString AccountBalance::centsSql(const QString& column)
{
    return QStringLiteral("cast(floor(%1 * 100 + 0.5) as bigint)").arg(column);
}

QString AccountBalance::dateSql(const QDate& date)
{
    return date.toString(QStringLiteral("''MM/dd/yyyy''"));
}

QString AccountBalance::accountsStatement()
{
    return QStringLiteral(
        "select CD_BANCO, BANCO, LIMITE, DATAABERTURA, SALDOINICIAL from BANCO order by CD_BANCO");
}

AccountRow AccountBalance::accountFrom(const Row& row)
{
    AccountRow a;
    a.code = row(0).toInt();
    a.name = row(1).toString();
    bool fits = true;
    const QVariant limit = row(2);
    if (!limit.isNull())
        a.limit = std::llabs(cents(limit.toDouble(), &fits));
    a.openedOn = row(3).toDate();
    const QVariant opening = row(4);
    if (!opening.isNull())
        a.opening = cents(opening.toDouble(), &fits);
    if (!fits)
        throw DatabaseError(
            QStringLiteral("Os valores são grandes demais para calcular a previsão."));
    return a;
}

QString AccountBalance::entryColumns()
{
    return QStringLiteral(
        "CODIGO, coalesce(BANCO, 1) as CONTA, FORNECEDOR, TIPO, DATA, DATA_LIQUIDACAO, VALOR_PAGO, "
        "VALOR_RECEBIDO, VALOR_INTEGRALIZADO, EFETIVADO, HISTORICO");
}

EntryRow AccountBalance::entryFrom(const Row& row)
{
    EntryRow e;
    e.code = row(0).toInt();
    e.account = row(1).toInt();
    e.counterparty = row(2).toInt();
    e.type = row(3).toString().trimmed();
    e.date = row(4).toDate();
    e.paidOn = row(5).toDate();
    bool fits = true;
    for (auto [column, cents_] : {std::pair{6, &e.pay}, {7, &e.receive}, {8, &e.settledAmount}}) {
        const QVariant v = row(column);
        bool ok = true;
        *cents_ = v.isNull() ? 0 : cents(v.toDouble(), &ok);
        fits = fits && ok;
    }
    e.tooLarge = !fits;
    // A fixed-length column may come padded with blanks.
    e.settled = row(9).toString().trimmed() == QLatin1String("S");
    e.history = row(10).toString();
    return e;
}

QString AccountBalance::statement(const QDate& date, const std::vector<AccountRow>& accounts,
                                  int account)
{
    const QString P = positive(QStringLiteral("VALOR_PAGO"));
    const QString R = positive(QStringLiteral("VALOR_RECEBIDO"));
    const QString S = centsSql(QStringLiteral("VALOR_INTEGRALIZADO"));
    // The settled part (see parts()): a settled entry whole; otherwise the settled amount on the
    // pay column first, then on the receive column.
    const QString settled = QStringLiteral(
                                "iif(EFETIVADO = 'S', %1 - %2, iif(VALOR_INTEGRALIZADO > 0, "
                                "minvalue(maxvalue(%3 - %2, 0), %1) - minvalue(%3, %2), 0))")
                                .arg(R, P, S);
    const QString paid = QStringLiteral("coalesce(DATA_LIQUIDACAO, DATA)");
    // The first payment date that counts, by account, and the latest of them.
    QString from;
    QDate latest = kFirstDay;
    for (const AccountRow& a : accounts)
        if (a.openedOn.isValid()) {
            from += QStringLiteral(" when %1 then date %2").arg(a.code).arg(dateSql(a.openedOn));
            latest = std::max(latest, a.openedOn);
        }
    from = from.isEmpty() ? QStringLiteral("date ") + dateSql(kFirstDay)
                          : QStringLiteral("case coalesce(BANCO, 1)%1 else date %2 end")
                                .arg(from, dateSql(kFirstDay));
    // Most entries have no payment date of their own and fall due after every opening date and
    // by `date`: they count whole and are none of the exceptions, which a short test tells.
    const QString plain =
        QStringLiteral("DATA_LIQUIDACAO is null and DATA between date %1 and date %2")
            .arg(dateSql(latest), dateSql(date));
    QString where;
    if (account > 0)
        where = QStringLiteral(" where BANCO = %1").arg(account);
    if (account == 1)
        where += QStringLiteral(" or BANCO is null");
    // The three counts travel packed in one sum (see kCountBits): one aggregate instead of three.
    return QStringLiteral(
               "select BANCO,\n"
               " sum(iif(%5, %4, iif(%1 between %2 and date %3, %4, 0))) as SOMA,\n"
               " sum(iif(%5, 0, iif(%1 is null, iif(%4 <> 0, %7, 0), iif(%1 < %2 and %1 <= date "
               "%3, "
               "iif(%4 <> 0, 1, 0), 0)) + iif(DATA_LIQUIDACAO > date %3, %8, 0))) as CONTAGENS\n"
               "from TITULOS%6\n"
               "group by BANCO")
        .arg(paid, from, dateSql(date), settled, plain, where)
        .arg(qint64(1) << kCountBits)
        .arg(qint64(1) << (2 * kCountBits));
}

void AccountBalance::addSums(const Row& row, std::map<int, Balance>& sums, int* paidLater)
{
    // Entries without an account are the cash box's.
    const QVariant code = row(0);
    Balance& b = sums[code.isNull() ? 1 : code.toInt()];
    b.cents += row(1).toLongLong();
    const qint64 counts = row(2).toLongLong();
    const qint64 mask = (qint64(1) << kCountBits) - 1;
    b.beforeOpening += int(counts & mask);
    b.settledWithoutDate += int((counts >> kCountBits) & mask);
    if (paidLater)
        *paidLater += int(counts >> (2 * kCountBits));
}

std::map<int, Balance> AccountBalance::readAll(Database& db, const QDate& date)
{
    std::vector<AccountRow> accounts;
    StatementRows::each(db, accountsStatement(),
                        [&](const Row& row) { accounts.push_back(accountFrom(row)); });
    std::map<int, Balance> sums;
    StatementRows::each(db, statement(date, accounts), [&](const Row& row) { addSums(row, sums); });
    return withOpenings(accounts, sums);
}

Balance AccountBalance::read(Database& db, int account, const QDate& date)
{
    std::vector<AccountRow> accounts;
    StatementRows::each(db, accountsStatement(), [&](const Row& row) {
        AccountRow a = accountFrom(row);
        if (a.code == account)
            accounts.push_back(a);
    });
    std::map<int, Balance> sums;
    StatementRows::each(db, statement(date, accounts, account),
                        [&](const Row& row) { addSums(row, sums); });
    std::map<int, Balance> balances = withOpenings(accounts, sums);
    return balances[account];
}
