#pragma once
#include "ledger/EntryValues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataModule;
class Ledger;
class RecordSet;

// Bank accounts and cash boxes with the statement of the current account, transfers between
// accounts, bank fees and interest, and the counterparties' commit after a post.
class Accounts {
public:
    Accounts(DataModule& dm, Ledger& ledger);

    // The statement of the current account, rebuilt from the ledger's last condition.
    void ibBancoAfterScroll(RecordSet& rs);
    void ibBancoAfterPost(RecordSet& rs);
    void ibFornecedorAfterPost(RecordSet& rs);

    // The statement's select for the ledger condition.
    static QStringList statementSql(const QString& ledgerCondition);

    // Moves money from one account to another: a settled payment out of the origin and a
    // settled receipt into the destination, against "MOV BANCOS". Both entries are written or
    // neither. Answers false, writing nothing, when the accounts are the same or not real
    // accounts, or when a rule refused an entry (its message already shown).
    bool transfer(const QVariant& from, const QVariant& to, const QDate& date, double amount);

    // The two entries of a transfer, as `transfer` writes them, in the caller's transaction (its
    // commits held): throws Abort when a rule refused one, DatabaseError as the database
    // refuses. The codes of the new entries are given back when asked for.
    void writeTransfer(const QVariant& from, const QString& fromName, const QVariant& to,
                       const QString& toName, const QDate& date, double amount,
                       QVariant* paymentCode = nullptr, QVariant* receiptCode = nullptr);
    // The entry of a fee paid to the bank (kind 0) or received from it (kind 1), as the fee
    // dialog writes it.
    static EntryValues feeValues(int kind, const QDate& date, double amount,
                                 const QVariant& account);

    // A fee paid to the bank (kind 0) or received from it (kind 1) on the current account.
    // Answers false, writing nothing, when there is no account to book it on.
    bool bookFee(int kind, const QDate& date, double amount);
    // The name of the account a fee is booked on now (the current account); empty when none.
    QString feeAccountName() const;

    // The ledger the entries are written through.
    Ledger& ledger() { return ledger_; }

    static const int kMovBancos = 9999;
    static const int kCaixa = 1;

    // Refusals of deletes that would leave entries or standard entries naming what no longer
    // exists (and of the counterparty and the account the program itself books on): each tells
    // the user why, with the counts, and stops the delete. Deletes that go through are recorded
    // for "Desfazer".
    void ibFornecedorBeforeDelete(RecordSet& rs);
    void ibBancoBeforeDelete(RecordSet& rs);
    void ibTiposBeforeDelete(RecordSet& rs);

private:
    // Stops the delete with a message when entries or standard entries still name `code` in
    // `column`; `what` names the row ("o fornecedor/cliente \"Loja\""), `pronoun` stands for it.
    void refuseWhileReferenced(const QString& column, const QVariant& code, const QString& what,
                               const QString& pronoun);
    // The name of an account as the database holds it now; null when there is no such account.
    QVariant storedAccountName(const QVariant& code) const;
    void reopenAccountList();
    void reopenStatement();

    DataModule& dm_;
    Ledger& ledger_;
};
