#pragma once
#include "ledger/EntryChanges.h"
#include "ledger/EntryRules.h"
#include "ledger/EntryValues.h"
#include "ledger/LedgerStatement.h"
#include "ledger/SelectedMonth.h"

#include <QObject>
#include <QStringList>

#include <functional>

class DataModule;

// The monthly ledger without its widgets: the selected month, the filters, the reload of the
// ledger record set, the month's balance summary, the entry rules and the bulk settlement.
class Ledger : public QObject {
    Q_OBJECT
public:
    explicit Ledger(DataModule& dm, QObject* parent = nullptr);

    const SelectedMonth& month() const { return month_; }
    LedgerFilter& filter() { return filter_; }
    // The condition of the last reload; the bank statement reuses it.
    const QString& condition() const { return condition_; }
    // The balance summary's lines (`memSaldo`).
    const QStringList& balance() const { return balance_; }

    // The selected month := the current month (the start of the main window's initialisation).
    void selectCurrentMonth();
    void selectMonth(const SelectedMonth& m);
    // The month of `due` with the entry `code` current: a pending change is posted first (a
    // refusal keeps the ledger as it is), the month is selected and reloaded when it is another
    // one, and the entry made current. Answers whether the ledger shows it (the filters may
    // leave it out).
    bool showEntry(const QDate& due, int code);

    // Rebuilds the ledger statement from the month and the filters and reopens the ledger.
    // A pending change is posted first; answers false, reloading nothing, when the post was
    // refused and the user stays on the row to correct it (or "Cancelar" it).
    bool reload();
    // Months back (negative) or forward, then reload and recompute the balance.
    void stepMonth(int months);

    // Recomputes the balance summary of the selected month (not while the ledger's display is
    // switched off).
    void recomputeBalance();

    // Settles every loaded open entry after the user confirms. The question names the months
    // those entries fall in and their number. The entry rules run over each entry first; the
    // entries settled are then written at once with their action of the undo journal, in one
    // commit (SettlementWriter). An entry another user changed since it was loaded is left as
    // stored, and the user told. The balance summary follows.
    void settleAll();
    // Told while the bulk settlement writes the entries, with those written and their number.
    std::function<void(int done, int total)> settleProgress;
    // What the bulk settlement would change now: the open entries loaded, and the months they
    // fall in as the question names them ("05/2027 e meses anteriores").
    int openLoaded() const;
    QString settleScope() const;

    EntryRules& rules() { return rules_; }

    // Writes one entry through the ledger record set, the one write path for entries: begins a
    // new entry (its defaults first), sets the given columns and posts it under the entry rules.
    // Answers false when the post was refused, its message already shown; a refused or failed
    // entry is never left pending. A database error is passed on. `code` gets the new entry's
    // key. An entry with an origin gets it in the same commit.
    bool book(const EntryValues& values, QVariant* code = nullptr);

    // Changes one existing entry through the same record set and rules as `book`: the entry is
    // reached by its key, also when it lies outside the month shown (the ledger is then opened on
    // the entries `reach` named, and the caller reloads it when done). Answers false when the
    // entry is not there or the post was refused (its message shown); nothing is left pending.
    // A database error is passed on.
    bool settle(const QVariant& code, const EntryChanges& changes);
    // Opens the ledger record set on exactly these entries, so that `settle` finds each of them
    // at once; `reload` shows the month again.
    void reach(const QList<int>& codes);

    // The date a new entry starts with: today in the current month; in another month shown,
    // today's day of that month (its last day when it is shorter).
    QDate newEntryDate() const;

signals:
    // The month changed; its displays follow before the ledger reloads.
    void monthChanged();
    // The ledger was reloaded: groups expanded, columns fitted.
    void reloaded();
    // A month step ended (`lblMES2` follows `lblMES`).
    void monthStepped();
    void balanceChanged();
    // An entry was booked for the user (a replication, a transfer, a fee).
    void booked();
    // A post was refused by the entry rules for an amount in the wrong column: the entry stays
    // as typed, and `field` is the one to mend.
    void postRefused(const QString& field);

private:
    bool postPending();

    DataModule& dm_;
    SelectedMonth month_;
    LedgerFilter filter_;
    QString condition_;
    QStringList balance_;
    EntryRules rules_;
};
