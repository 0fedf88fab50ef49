#pragma once
#include "ledger/AccountBalance.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// A standard entry (row of TITULOS_FIXOS) as the forecast projects it.
struct StandardEntryRow {
    int code = 0;
    int counterparty = 0;
    QString type;                  // TIPO
    QDate date;                    // DATA: its day of the month
    std::optional<qint64> amount;  // VALOR_PAGO, cents: received for "R", paid for other types
    bool tooLarge = false;
    QString history;
    int account = 1;                 // BANCO, empty = 1
    std::optional<int> instalments;  // PARCELAS
    int currentInstalment = 0;       // PARCELA_ATUAL, empty = 0
};

// An entry dated in a month of the horizon whose history holds " Ref ": a candidate for an entry
// "Novo Mês" produced.
struct MarkRow {
    int counterparty = 0;
    QString type;
    QDate date;
    QString history;
};

// Open entries of one account gathered as sums instead of rows: those certainly overdue (due
// more than a week before today, whatever business day they move to), those due after the rows
// read, and those without a due date.
struct OpenSums {
    qint64 overduePay = 0;
    int overduePayCount = 0;
    qint64 overdueReceive = 0;
    int overdueReceiveCount = 0;
    int beyond = 0;
    int undated = 0;
};

// Everything the forecast is computed from: read once from the database (ForecastData) or made
// from plain rows (fromRows).
struct ForecastInput {
    QDate today;
    std::vector<AccountRow> accounts;  // BANCO's rows
    std::map<int, Balance> balances;   // AccountBalance at the end of today, by account
    // Entries with a part that may fall after today: every entry, or those the reads kept.
    std::vector<EntryRow> entries;
    std::map<int, OpenSums> sums;  // by account
    std::vector<StandardEntryRow> standardEntries;
    std::vector<MarkRow> marks;
    QHash<int, QString> counterparties;  // FORNECEDOR's names by code
};

struct ForecastOptions {
    std::optional<int> account;   // empty: "Todas"
    int horizon = 90;             // days: 30, 60, 90 or 180
    bool includeStandard = true;  // "Incluir lançamentos padrão ainda não gerados"
    bool includeOverdue = true;   // "Incluir títulos vencidos em aberto"
};

// One row of the forecast's table.
struct ForecastEvent {
    enum class Kind {
        Opening,         // "Saldo atual em 13/12": today's balance, no amount
        Settled,         // a settled part paid after today
        Due,             // an open entry's remaining part on its due date
        OverduePay,      // "Pagamentos vencidos em aberto (n)", today
        OverdueReceive,  // "Recebimentos vencidos em aberto (n)", today
        Standard,        // a standard entry not produced yet
        StandardLate,    // one whose day in this month has passed: today
    };
    Kind kind = Kind::Due;
    QDate date;  // the day it is placed on
    int account = 0;
    qint64 amount = 0;  // receipts positive, payments negative
    QString description;
    int count = 1;       // the entries an overdue row gathers
    int code = 0;        // the entry's or the standard entry's CODIGO
    QDate dueDate;       // the date as stored (an overdue row: its oldest known one)
    int instalment = 0;  // a projected instalment: k of n
    int instalments = 0;
    // End-of-day forecast of the account or accounts shown, on each day's last row; the opening
    // row holds today's balance.
    std::optional<qint64> balance;
    // An overdue row: the entries gathered whose rows were read (the rest are in the sums).
    std::vector<int> entries;
};

// One account's daily line.
struct ForecastAccount {
    int code = 0;
    QString name;  // "Conta 7 (apagada)" for a code without its account
    bool deleted = false;
    qint64 limit = 0;
    Balance balance;            // AccountBalance at the end of today
    std::vector<qint64> daily;  // end of each day, today to today + horizon
    QDate firstNegative;        // the first day below zero within the horizon
    QDate firstBelowLimit;      // the first day below -limit
};

struct ForecastResult {
    QDate today;
    int horizon = 0;
    std::vector<ForecastAccount> accounts;  // every account, by code
    // The line shown: the chosen account's, or the sum of every account for "Todas".
    std::vector<qint64> daily;
    qint64 opening = 0;  // today's balance of the accounts shown
    qint64 limit = 0;    // the chosen account's credit limit; 0 for none and for "Todas"
    std::vector<ForecastEvent> events;  // of the accounts shown, in table order
    QString headline;
    QStringList notes;
    // Set instead of everything else when the forecast cannot be computed.
    QString error;
    bool nothing = false;  // "Nada a prever: ..."

    QDate day(int index) const { return today.addDays(index); }
};

// The cash-flow forecast ("Saldo previsto"): each account's balance day by day from today's
// balance, open entries on their due dates (the next business day), overdue ones today, standard
// entries in the months "Novo Mês" has not produced yet. A pure function: no database, no clock.
class Forecast {
public:
    // Open entries due this many days before today or earlier are overdue whatever business day
    // they move to; the reads gather them as sums.
    static constexpr int kCertainlyOverdueDays = 7;
    // The longest horizon: the reads keep what it needs.
    static constexpr int kLongestHorizon = 180;
    // From this share of the open entries on the cash box on, a note says so.
    static constexpr int kCashBoxShareNote = 30;

    static ForecastResult compute(const ForecastInput& input, const ForecastOptions& options);

    // The input from every entry, standard entry and account as plain rows: the balances
    // computed, the marks found among the entries.
    static ForecastInput fromRows(const std::vector<AccountRow>& accounts,
                                  const std::vector<EntryRow>& entries,
                                  const std::vector<StandardEntryRow>& standardEntries,
                                  const QHash<int, QString>& counterparties, const QDate& today);

    // The reminders' line when an account's forecast goes below zero: "Saldo previsto negativo em
    // 5 dias (Itaú, -R$ 312,40)", for the account that goes first (its balance that day); empty
    // when none does. Computed over every account, whatever the result shows.
    static QString negativeWarning(const ForecastResult& result);

    // Whether an entry is still (partly) open and overdue: its due date, moved to the next
    // business day, is before today. Such entries make the rows "... vencidos em aberto".
    static bool overdue(const EntryRow& entry, const QDate& today);

    // "Conta 7 (apagada)".
    static QString deletedAccountName(int code);
    // An amount in cents as the program shows it: "-R$ 312,40".
    static QString currency(qint64 cents);
};
