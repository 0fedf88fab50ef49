#pragma once
#include "storage/StatementRows.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class Database;

// One entry (row of TITULOS) as balances and forecasts read it, its amounts in whole cents.
struct EntryRow {
    int code = 0;
    int account = 1;  // BANCO; an empty one is the cash box, account 1
    int counterparty = 0;
    QString type;              // TIPO
    QDate date;                // DATA, the due date
    QDate paidOn;              // DATA_LIQUIDACAO, the day a bank statement says it was paid
    qint64 pay = 0;            // VALOR_PAGO (empty = 0)
    qint64 receive = 0;        // VALOR_RECEBIDO
    qint64 settledAmount = 0;  // VALOR_INTEGRALIZADO
    bool settled = false;      // EFETIVADO is exactly "S"
    bool tooLarge = false;     // an amount that whole cents of 64 bits do not hold
    QString history;

    // The day the settled part moved: DATA_LIQUIDACAO when known, the due date otherwise.
    QDate paymentDate() const { return paidOn.isValid() ? paidOn : date; }
};

// An entry split into what has moved and what is still to move. Only amounts above zero count;
// a settled entry has moved whole; otherwise the settled amount covers the pay column first, then
// the receive column. settled + toReceive - toPay is the entry's amount (receipts less payments).
struct EntryParts {
    qint64 settled = 0;    // signed: receipts positive, payments negative, on the payment date
    qint64 toPay = 0;      // still to pay, on the due date
    qint64 toReceive = 0;  // still to receive, on the due date
};

// A bank account or cash box (row of BANCO).
struct AccountRow {
    int code = 0;
    QString name;
    std::optional<qint64> opening;  // SALDOINICIAL, cents; empty when not filled in
    QDate openedOn;                 // DATAABERTURA
    qint64 limit = 0;               // LIMITE as a positive number of cents; 0 for none
};

// An account's balance at a date and what the figure leaves out.
struct Balance {
    qint64 cents = 0;
    bool withoutOpening = false;  // SALDOINICIAL empty: the figure starts from zero
    int beforeOpening = 0;        // entries paid before DATAABERTURA, held by the opening balance
    int settledWithoutDate = 0;   // entries with a settled part and no date at all
    bool overflow = false;        // the sum passes what 64-bit cents hold

    bool operator==(const Balance& o) const
    {
        return cents == o.cents && withoutOpening == o.withoutOpening &&
               beforeOpening == o.beforeOpening && settledWithoutDate == o.settledWithoutDate &&
               overflow == o.overflow;
    }
};

// The balance of an account at the end of a day: its opening balance ("Saldo Inicial", empty =
// 0) plus the settled parts of its entries paid up to that day; when the account has an opening
// date, only payments from that date on count (the opening balance holds the earlier ones). The
// one figure the forecast starts from and the bank statement's footer shows.
class AccountBalance {
public:
    // Whole cents of an amount: value × 100 rounded half up, as the engine's statement computes
    // it. `fits` becomes false when 64 bits do not hold it.
    static qint64 cents(double value, bool* fits = nullptr);
    static EntryParts parts(const EntryRow& entry);

    // Over plain rows (rows of other accounts are passed over).
    static Balance compute(const AccountRow& account, const std::vector<EntryRow>& entries,
                           const QDate& date);
    // Every account of `accounts` and every code the entries name (a deleted account's), by code.
    static std::map<int, Balance> computeAll(const std::vector<AccountRow>& accounts,
                                             const std::vector<EntryRow>& entries,
                                             const QDate& date);

    // Through the engine, on the connection's transaction. Throws DatabaseError.
    static Balance read(Database& db, int account, const QDate& date);
    static std::map<int, Balance> readAll(Database& db, const QDate& date);

    // One row of a statement: the value of a column by its position.
    using Row = StatementRows::Row;
    // The accounts of BANCO, by code, and one of its rows.
    static QString accountsStatement();
    static AccountRow accountFrom(const Row& row);
    // The columns of TITULOS an EntryRow is made of, in order, and one row of them.
    static QString entryColumns();
    static EntryRow entryFrom(const Row& row);

    // The engine's statement: one row per value of BANCO, with the sum of the settled parts that
    // count at the end of `date` and, packed in one sum, the entries paid before the account's
    // opening date, those with a settled part and no date, and those a bank statement says were
    // paid after `date`. The opening dates of `accounts` are written into it. `account` > 0
    // keeps that account only.
    static QString statement(const QDate& date, const std::vector<AccountRow>& accounts,
                             int account = 0);
    // Takes one row of that statement into `sums` (cents without the opening balance; an empty
    // BANCO is the cash box's) and adds the entries paid after the date to `paidLater`.
    static void addSums(const Row& row, std::map<int, Balance>& sums, int* paidLater = nullptr);
    // The balances from those sums: opening balances added, accounts without entries included
    // (codes without a row of BANCO have no opening balance, and no note asks for one).
    static std::map<int, Balance> withOpenings(const std::vector<AccountRow>& accounts,
                                               const std::map<int, Balance>& sums);

    // An amount column as whole cents in a statement: the same rounding as cents().
    static QString centsSql(const QString& column);
    // A date as the statements write it: 'mm/dd/yyyy'.
    static QString dateSql(const QDate& date);
};
