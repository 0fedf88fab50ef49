#pragma once
#include <QDate>
#include <QVariant>
#include <functional>

class DataModule;
class Field;
class RecordSet;

// The rules every entry passes, whoever writes it (the ledger grid, the bulk settlement, the
// new-month replication, transfers and bank fees): defaults of a new entry, month and year,
// pay and receive columns kept apart, the settled amount and flag completed before each post,
// a commit after each post and the month's balance following every change.
class EntryRules {
public:
    // `balanceChanged` recomputes the month's balance summary; `newEntryDate` gives the date of
    // a new entry (today when not given).
    EntryRules(DataModule& dm, std::function<void()> balanceChanged,
               std::function<QDate()> newEntryDate = {});

    void IbLancamentosAfterInsert(RecordSet& rs);
    void IbLancamentosCalcFields(RecordSet& rs);
    void IbLancamentosVALOR_PAGOChange(Field& f);
    void IbLancamentosVALOR_PAGOValidate(Field& f, const QVariant& newValue);
    void IbLancamentosBeforePost(RecordSet& rs);
    void IbLancamentosAfterPost(RecordSet& rs);
    void IbLancamentosAfterDelete(RecordSet& rs);

    // Whether an entry whose amount is fully covered by its settled amount is marked settled.
    // Always for a new entry and when the stored settled amount is empty; for an edited entry,
    // only when this edit changed its amount or its settled amount, so that posting again an
    // entry the user deliberately left open does not settle it behind their back.
    static bool settleTest(bool newEntry, const QVariant& amount, const QVariant& storedAmount,
                           const QVariant& settled, const QVariant& storedSettled);

    // The amount columns an entry of a type may carry: a pay entry ("P") takes no receive
    // amount and a receive entry ("R") no pay amount (the refusals before each post).
    static bool takesPayAmount(const QString& tipo) { return tipo.trimmed() != QLatin1String("R"); }
    static bool takesReceiveAmount(const QString& tipo)
    {
        return tipo.trimmed() != QLatin1String("P");
    }

    // While held, posts are not committed: the caller commits or rolls back several entries
    // as one (a transfer is written whole or not at all).
    void holdCommits(bool held) { commitsHeld_ = held; }
    // Told, after the message, when a post is refused because the amount stands in the column
    // the type does not take: the field to mend. The entry stays as typed, in insert or edit.
    std::function<void(const QString& field)> refused;
    bool commitsHeld() const { return commitsHeld_; }

private:
    std::function<QDate()> newEntryDate_;
    bool commitsHeld_ = false;
    DataModule& dm_;
    std::function<void()> balanceChanged_;
};
