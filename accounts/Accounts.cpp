/*
 * Wires the account, counterparty and type record sets to handlers that rebuild the current
 * account's statement, commit after posts, refresh the account list and refuse deletes still
 * referenced by entries, and records counterparty and account deletes in the undo journal.
 * Transfers and bank fees are booked through the ledger. A transfer first settles any pending
 * ledger edit and commits. It then checks both accounts against the database and writes its two
 * entries with the ledger's commits held, rolling both back on any failure. Fees are checked the
 * same way, on the account row that is current.
 */
#include "accounts/Accounts.h"

#include "base/Abort.h"
#include "base/Prompter.h"
#include "ledger/Ledger.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"

#include <QLocale>

Accounts::Accounts(DataModule& dm, Ledger& ledger) : dm_(dm), ledger_(ledger)
{
    // Each scroll to another account reloads the statement for that account under the ledger's
    // current condition.
    dm_.ibBanco.afterScroll = [this](RecordSet& r) { ibBancoAfterScroll(r); };
    dm_.ibBanco.afterPost = [this](RecordSet& r) { ibBancoAfterPost(r); };
    // A deleted account leaves the lists the dialogs and lookups choose from.
    dm_.ibBanco.afterDelete = [this](RecordSet&) { reopenAccountList(); };
    dm_.ibFornecedor.afterPost = [this](RecordSet& r) { ibFornecedorAfterPost(r); };
    dm_.ibFornecedor.beforeDelete = [this](RecordSet& r) { ibFornecedorBeforeDelete(r); };
    dm_.ibBanco.beforeDelete = [this](RecordSet& r) { ibBancoBeforeDelete(r); };
    dm_.ibTipos.beforeDelete = [this](RecordSet& r) { ibTiposBeforeDelete(r); };
    // The month's balance counts only entries whose counterparty exists.
    dm_.ibFornecedor.afterDelete = [this](RecordSet&) { ledger_.recomputeBalance(); };
    // The description lambdas build the undo journal's label from the row being deleted, trimmed
    // of padding.
    UndoJournal& journal = dm_.undoJournal;
    journal.recordDeletes(dm_.ibFornecedor, Fornecedor::TABLE, Fornecedor::CODIGO,
                          [](const RecordSet& r) {
                              return QStringLiteral("Apagar fornecedor/cliente ") +
                                     r[Fornecedor::NOME].asString().trimmed();
                          });
    journal.recordDeletes(dm_.ibBanco, Banco::TABLE, Banco::CD_BANCO, [](const RecordSet& r) {
        return QStringLiteral("Apagar conta ") + r[Banco::BANCO].asString().trimmed();
    });
    // The statement's pay amount carries the ledger's handlers.
    EntryRules& rules = ledger_.rules();
    Field& payAmount = dm_.ibBancoLancamento[Titulos::VALOR_PAGO];
    // The statement's pay amount is edited through the same change and validation rules as the
    // ledger's own entries.
    payAmount.onChange = [&rules](Field& f) { rules.IbLancamentosVALOR_PAGOChange(f); };
    payAmount.onValidate = [&rules](Field& f, const QVariant& v) {
        rules.IbLancamentosVALOR_PAGOValidate(f, v);
    };
}

// The ledger condition is appended verbatim and followed by " and ", or replaced by " where " when
// empty. The account filter then reads the CD_BANCO parameter. With condition C the lines are
// "select * from TITULOS ", "C and ", "  BANCO =:\"CD_BANCO\" ".
QStringList Accounts::statementSql(const QString& ledgerCondition)
{
    QStringList lines{QStringLiteral("select * from TITULOS ")};
    lines << (ledgerCondition.isEmpty() ? QStringLiteral(" where ")
                                        : ledgerCondition + QStringLiteral(" and "));
    lines << QStringLiteral("  BANCO =:\"CD_BANCO\" ");
    return lines;
}

void Accounts::ibBancoAfterScroll(RecordSet&)
{
    RecordSet& st = dm_.ibBancoLancamento;
    // The select is swapped only while the set is closed, then reopened so it runs with the new
    // condition.
    st.close();
    st.sql() = statementSql(ledger_.condition());
    st.open();
}

void Accounts::ibBancoAfterPost(RecordSet&)
{
    // The commit is retained, and the list is reopened so lookups see a new or renamed account.
    dm_.IBTransaction1.commitRetaining();
    reopenAccountList();
}

void Accounts::ibFornecedorAfterPost(RecordSet&)
{
    dm_.IBTransaction1.commitRetaining();
}

namespace {
// Formats the count in Brazilian Portuguese and picks singular or plural, so 1 gives "1
// lançamento" and 1234 gives "1.234 lançamentos".
QString counted(int n, const QString& one, const QString& many)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n) + QLatin1Char(' ') +
           (n == 1 ? one : many);
}

QString quoted(const QString& name)
{
    return QStringLiteral("\"") + name.trimmed() + QStringLiteral("\"");
}
}  // namespace

void Accounts::refuseWhileReferenced(const QString& column, const QVariant& code,
                                     const QString& what, const QString& pronoun)
{
    // The column name is spliced into the select text, while the code is bound as a parameter.
    // Both the entries and the standard entries tables are counted.
    Database& db = dm_.IBDatabase;
    const int entries =
        db.selectValue(QStringLiteral("select count(*) from TITULOS where %1 = ?").arg(column),
                       {code})
            .toInt();
    const int standard =
        db.selectValue(
              QStringLiteral("select count(*) from TITULOS_FIXOS where %1 = ?").arg(column), {code})
            .toInt();
    // Nothing references the row, so the delete goes on.
    if (entries == 0 && standard == 0)
        return;
    QStringList counts;
    if (entries > 0)
        counts << counted(entries, QStringLiteral("lançamento"), QStringLiteral("lançamentos"));
    if (standard > 0)
        counts << counted(standard, QStringLiteral("lançamento padrão"),
                          QStringLiteral("lançamentos padrão"));
    // The counts are joined with " e ", and the verb is singular only when the total is 1. For
    // example, 3 entries and 1 standard entry read "3 lançamentos e 1 lançamento padrão ainda o
    // usam".
    Prompter::instance().notice(
        QStringLiteral("Não é possível apagar %1: %2 ainda %3 %4.\r"
                       "Nada foi apagado.")
            .arg(what, counts.join(QStringLiteral(" e ")), pronoun,
                 entries + standard == 1 ? QStringLiteral("usa") : QStringLiteral("usam")));
    // Abort is thrown from the before-delete handler to stop the delete after the message is
    // shown.
    throw Abort();
}

void Accounts::ibFornecedorBeforeDelete(RecordSet& rs)
{
    const QVariant code = rs[Fornecedor::CODIGO].value();
    const QString name = rs[Fornecedor::NOME].asString();
    // The counterparty that transfers and fees are booked on is refused outright, before any
    // counting.
    if (code.toInt() == kMovBancos) {
        Prompter::instance().notice(
            QStringLiteral("O fornecedor/cliente %1 %2 não pode ser apagado: as transferências "
                           "e as tarifas bancárias são lançadas nele.")
                .arg(kMovBancos)
                .arg(quoted(name)));
        throw Abort();
    }
    refuseWhileReferenced(Titulos::FORNECEDOR, code,
                          QStringLiteral("o fornecedor/cliente ") + quoted(name),
                          QStringLiteral("o"));
}

void Accounts::ibBancoBeforeDelete(RecordSet& rs)
{
    const QVariant code = rs[Banco::CD_BANCO].value();
    const QString name = rs[Banco::BANCO].asString();
    // Account kCaixa is refused outright, before any counting.
    if (code.toInt() == kCaixa) {
        Prompter::instance().notice(
            QStringLiteral("A conta %1 %2 não pode ser apagada: todo lançamento novo começa "
                           "nela.")
                .arg(kCaixa)
                .arg(quoted(name)));
        throw Abort();
    }
    refuseWhileReferenced(Titulos::BANCO, code, QStringLiteral("a conta ") + quoted(name),
                          QStringLiteral("a"));
}

void Accounts::ibTiposBeforeDelete(RecordSet& rs)
{
    refuseWhileReferenced(Titulos::TIPO, rs[Tipo::CODIGO].value(),
                          QStringLiteral("o tipo ") + quoted(rs[Tipo::DESCRICAO].asString()),
                          QStringLiteral("o"));
}

// A null or non-numeric code gives null without querying, and so does a code with no account row.
// An existing account with no name gives an empty string.
QVariant Accounts::storedAccountName(const QVariant& code) const
{
    bool number = false;
    const int cd = code.toInt(&number);
    if (code.isNull() || !number)
        return QVariant();
    // An account without a name is still an account: it reads as an empty name, not as null.
    return dm_.IBDatabase.selectValue(
        QStringLiteral("select coalesce(BANCO, '') from BANCO where CD_BANCO = ?"), {cd});
}

void Accounts::reopenAccountList()
{
    RecordSet& lck = dm_.ibBancoLCK;
    // A list that is not open is left closed rather than opened here.
    if (!lck.active())
        return;
    lck.close();
    lck.open();
}

void Accounts::reopenStatement()
{
    RecordSet& st = dm_.ibBancoLancamento;
    st.close();
    st.open();
}

bool Accounts::transfer(const QVariant& from, const QVariant& to, const QDate& date, double amount)
{
    // Two nulls are the same account and a null against a value is not. Otherwise codes compare as
    // integers, so "1" and 1 match.
    auto same = [](const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull())
            return a.isNull() && b.isNull();
        return a.toInt() == b.toInt();
    };
    if (same(from, to)) {
        Prompter::instance().notice(
            QStringLiteral("Atenção o banco de origem deve ser diferente do de destino!"));
        return false;
    }
    RecordSet& entries = dm_.IbLancamentos;
    Transaction& tr = dm_.IBTransaction1;
    // A pending change of the ledger is settled first, so that the transfer alone is at stake.
    if (entries.editing() && !entries.post() && entries.editing())
        return false;
    // Committing here keeps earlier work out of the rollback that undoes a failed transfer.
    tr.commitRetaining();

    // The accounts are looked up in the database now, not in the list the dialog offered: an
    // account deleted since then takes no money.
    const QVariant fromName = storedAccountName(from);
    const QVariant toName = storedAccountName(to);
    if (fromName.isNull() || toName.isNull()) {
        Prompter::instance().notice(QStringLiteral(
            "Escolha o banco de origem e o banco de destino do dinheiro entre os bancos "
            "cadastrados."));
        reopenAccountList();
        return false;
    }

    EntryRules& rules = ledger_.rules();
    // While commits are held, the ledger's booking does not commit each entry, so both entries
    // share one transaction.
    rules.holdCommits(true);
    // Written whole or not at all: on any failure the payment already posted goes back too.
    auto undo = [&] {
        // The undo releases the hold and cancels any half-made entry. It then rolls back, which
        // also removes a payment already booked. It reopens the entries and recomputes the balance
        // so the views drop the rolled-back rows.
        rules.holdCommits(false);
        if (entries.editing())
            entries.cancel();
        tr.rollback();
        entries.reopen();
        ledger_.recomputeBalance();
    };
    try {
        writeTransfer(from, fromName.toString(), to, toName.toString(), date, amount);
        // The hold is released before the commit so the commit is not held back.
        rules.holdCommits(false);
        tr.commitRetaining();
    } catch (const Abort&) {
        undo();
        return false;
    } catch (...) {
        undo();
        throw;
    }
    ledger_.recomputeBalance();
    reopenStatement();
    return true;
}

void Accounts::writeTransfer(const QVariant& from, const QString& fromName, const QVariant& to,
                             const QString& toName, const QDate& date, double amount,
                             QVariant* paymentCode, QVariant* receiptCode)
{
    // Each entry is dated, settled and booked against kMovBancos. A booking refused by the ledger
    // becomes Abort, so the caller's undo discards both entries.
    auto entry = [&](EntryValues values, QVariant* code) {
        values.date = date;
        values.counterparty = kMovBancos;
        values.settled = QStringLiteral("S");
        if (!ledger_.book(values, code))
            throw Abort();
    };
    EntryValues payment;
    payment.type = QStringLiteral("P");
    payment.payAmount = amount;
    payment.history = QStringLiteral("- TRANSF Dest:") + toName;
    payment.account = from;
    // The payment out of the origin is booked first, and its history names the destination. If the
    // receipt is then refused, the payment is rolled back with it by the caller.
    entry(payment, paymentCode);
    EntryValues receipt;
    receipt.type = QStringLiteral("R");
    receipt.receiveAmount = amount;
    receipt.history = QStringLiteral("+ TRANSF Origem:") + fromName;
    receipt.account = to;
    entry(receipt, receiptCode);
}

EntryValues Accounts::feeValues(int kind, const QDate& date, double amount, const QVariant& account)
{
    EntryValues fee;
    // Kind 0 is a fee paid. Every other kind is treated as a fee received.
    if (kind == 0) {
        fee.type = QStringLiteral("P");
        fee.payAmount = amount;
        fee.history = QStringLiteral("TARIFAS PAGAS");
    } else {
        fee.type = QStringLiteral("R");
        fee.receiveAmount = amount;
        fee.history = QStringLiteral("TARIFAS RECEBIDAS");
    }
    fee.settled = QStringLiteral("S");
    fee.date = date;
    fee.counterparty = kMovBancos;
    fee.account = account;
    return fee;
}

bool Accounts::bookFee(int kind, const QDate& date, double amount)
{
    RecordSet& account = dm_.ibBanco;
    // A closed or empty account set, or one with no current row, has no account to book the fee
    // on.
    if (!account.active() || account.isEmpty() || account.recNo() < 0) {
        Prompter::instance().notice(
            QStringLiteral("Não há conta bancária cadastrada para lançar a tarifa."));
        return false;
    }
    const EntryValues fee = feeValues(kind, date, amount, account[Banco::CD_BANCO].value());
    // The commit makes the following existence check see the database as it is now. A deleted
    // account reopens the set so the stale row goes away.
    dm_.IBTransaction1.commitRetaining();
    if (storedAccountName(fee.account).isNull()) {
        Prompter::instance().notice(
            QStringLiteral("A conta bancária escolhida não existe mais: escolha outra."));
        account.reopen();
        return false;
    }
    // A fee that could not be written leaves nothing pending: pressing "Ok" again must not write
    // it twice.
    if (!ledger_.book(fee))
        return false;
    reopenStatement();
    return true;
}

QString Accounts::feeAccountName() const
{
    RecordSet& account = dm_.ibBanco;
    // The same guard as bookFee applies, so the name shown is that of the account bookFee would
    // use.
    if (!account.active() || account.isEmpty() || account.recNo() < 0)
        return QString();
    return account[Banco::BANCO].asString();
}
