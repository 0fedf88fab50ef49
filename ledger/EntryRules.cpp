/*
 * Hooks the ledger record set's insert, calculated-field, post and delete events, and the pay
 * amount's change and validation, to the entry rules. A new entry gets its defaults, and each
 * calculation fills month and year text from DATA. Before each post, an amount in the column the
 * type does not take cancels the post: a notice, then `refused`, then Abort. Otherwise the settled
 * amount and flag are completed. After a post the transaction is committed retaining unless
 * commits are held, and the balance callback runs; a delete runs only the callback.
 */
#include "ledger/EntryRules.h"

#include "base/Prompter.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "base/Abort.h"

#include <QDate>

namespace {
bool empty(const QVariant& v)
{
    // A null or invalid variant both count as empty.
    return v.isNull() || !v.isValid();
}

double amount(const QVariant& v)
{
    // Empty reads as 0.0, so an empty amount and a zero one compare equal in every rule below.
    return empty(v) ? 0.0 : v.toDouble();
}
}  // namespace

EntryRules::EntryRules(DataModule& dm, std::function<void()> balanceChanged,
                       std::function<QDate()> newEntryDate)
    : newEntryDate_(std::move(newEntryDate)), dm_(dm), balanceChanged_(std::move(balanceChanged))
{
    // Every handler captures `this`, so this object must outlive the record set firing them.
    RecordSet& rs = dm_.IbLancamentos;
    rs.afterInsert = [this](RecordSet& r) { IbLancamentosAfterInsert(r); };
    rs.onCalcFields = [this](RecordSet& r) { IbLancamentosCalcFields(r); };
    rs.beforePost = [this](RecordSet& r) { IbLancamentosBeforePost(r); };
    rs.afterPost = [this](RecordSet& r) { IbLancamentosAfterPost(r); };
    rs.afterDelete = [this](RecordSet& r) { IbLancamentosAfterDelete(r); };
    Field& payAmount = rs[Titulos::VALOR_PAGO];
    payAmount.onChange = [this](Field& f) { IbLancamentosVALOR_PAGOChange(f); };
    payAmount.onValidate = [this](Field& f, const QVariant& v) {
        IbLancamentosVALOR_PAGOValidate(f, v);
    };
}

void EntryRules::IbLancamentosAfterInsert(RecordSet& rs)
{
    rs[Titulos::EFETIVADO].setValue(QStringLiteral("N"));
    // `newEntryDate_` may be an empty function (the constructor's default); then today is used.
    rs[Titulos::DATA].setValue(newEntryDate_ ? newEntryDate_() : QDate::currentDate());
    rs[Titulos::TIPO].setValue(QStringLiteral("P"));
    rs[Titulos::BANCO].setValue(1);
}

void EntryRules::IbLancamentosCalcFields(RecordSet& rs)
{
    const QDate d = rs[Titulos::DATA].asDate();
    if (!d.isValid())
        return;
    // Zero-padded text: March gives "03", and the year always takes four digits.
    rs[Titulos::MES].setValue(QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')));
    rs[Titulos::ANO].setValue(QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')));
}

void EntryRules::IbLancamentosVALOR_PAGOChange(Field&)
{
    // Whichever record set fired it, the rule looks at the ledger's current entry.
    RecordSet& rs = dm_.IbLancamentos;
    if (rs[Titulos::TIPO].asString() == QLatin1String("P") &&
        rs[Titulos::VALOR_RECEBIDO].asFloat() > 0) {
        Prompter::instance().notice(QStringLiteral(
            "Você deve usar a coluna de valores (A Pagar) quando o tipo for pagamento"));
        rs[Titulos::VALOR_RECEBIDO].setValue(0.0);
    }
}

void EntryRules::IbLancamentosVALOR_PAGOValidate(Field&, const QVariant& newValue)
{
    RecordSet& rs = dm_.IbLancamentos;
    if (rs[Titulos::TIPO].asString() == QLatin1String("R") && amount(newValue) > 0) {
        Prompter::instance().notice(QStringLiteral(
            "Você deve usar a coluna de valores (A Receber) quando o tipo for recebimento"));
        rs[Titulos::VALOR_PAGO].setValue(0.0);
    }
}

bool EntryRules::settleTest(bool newEntry, const QVariant& amount_, const QVariant& storedAmount,
                            const QVariant& settled, const QVariant& storedSettled)
{
    // Example: an edited entry stored with amount 100 and settled 100, posted again unchanged,
    // gives false and keeps its flag as the user left it.
    if (newEntry || empty(storedSettled))
        return true;
    return amount(amount_) != amount(storedAmount) || amount(settled) != amount(storedSettled);
}

void EntryRules::IbLancamentosBeforePost(RecordSet& rs)
{
    Field& type = rs[Titulos::TIPO];
    Field& payAmount = rs[Titulos::VALOR_PAGO];
    Field& receiveAmount = rs[Titulos::VALOR_RECEBIDO];
    Field& settledAmount = rs[Titulos::VALOR_INTEGRALIZADO];
    Field& settledFlag = rs[Titulos::EFETIVADO];

    if (type.asString() == QLatin1String("P") && !empty(receiveAmount.value())) {
        Prompter::instance().notice(QStringLiteral(
            "Atenção contas do tipo Pagar, digite o valor na Coluna (  A Pagar ).\rOperação "
            "Cancelada!"));
        // The post is cancelled, not the entry: what was typed stays to be mended.
        if (refused)
            refused(Titulos::VALOR_RECEBIDO);
        throw Abort();
    }
    if (type.asString() == QLatin1String("R") && !empty(payAmount.value())) {
        Prompter::instance().notice(QStringLiteral(
            "Atenção contas do tipo Receber, digite o valor na Coluna (  A Receber ).\rOperação "
            "Cancelada!"));
        if (refused)
            refused(Titulos::VALOR_PAGO);
        throw Abort();
    }

    // A settled flag makes the settled amount follow the pay amount first, else the receive
    // amount. Example: flag "S", pay 50, settled 30, so settled becomes 50.
    const bool markedSettled = settledFlag.asString() == QLatin1String("S");
    if (markedSettled && !empty(payAmount.value()) &&
        amount(payAmount.value()) != amount(settledAmount.value()))
        settledAmount.setValue(payAmount.value());
    else if (markedSettled && !empty(receiveAmount.value()) &&
             amount(receiveAmount.value()) != amount(settledAmount.value()))
        settledAmount.setValue(receiveAmount.value());

    // Only a record in insert state counts as new for settleTest.
    const bool newEntry = rs.state() == RecordSet::State::Insert;
    for (Field* f : {&receiveAmount, &payAmount}) {
        const double a = amount(f->value());
        // Example: a new entry with receive 80 and settled 80 is flagged "S". Amounts of zero or
        // below never set the flag.
        if (a > 0 && a <= amount(settledAmount.value()) &&
            settleTest(newEntry, f->value(), f->oldValue(), settledAmount.value(),
                       settledAmount.oldValue()))
            settledFlag.setValue(QStringLiteral("S"));
    }
}

void EntryRules::IbLancamentosAfterPost(RecordSet&)
{
    // Held commits leave the write open, so the caller can commit or roll back several entries as
    // one.
    if (!commitsHeld_)
        dm_.IBTransaction1.commitRetaining();
    if (balanceChanged_)
        balanceChanged_();
}

void EntryRules::IbLancamentosAfterDelete(RecordSet&)
{
    // The record-set layer has already made the delete durable.
    if (balanceChanged_)
        balanceChanged_();
}
