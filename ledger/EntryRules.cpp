#include "ledger/EntryRules.h"

#include "base/Prompter.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "base/DatabaseError.h"

#include <QDate>

namespace {
bool empty(const QVariant& v)
{
    return v.isNull() || !v.isValid();
}

double amount(const QVariant& v)
{
    return empty(v) ? 0.0 : v.toDouble();
}
}  // namespace

EntryRules::EntryRules(DataModule& dm, std::function<void()> balanceChanged,
                       std::function<QDate()> newEntryDate)
    : newEntryDate_(std::move(newEntryDate)), dm_(dm), balanceChanged_(std::move(balanceChanged))
{
    RecordSet& rs = dm_.IbLancamentos;
    rs.afterInsert = [this](RecordSet& r) { IbLancamentosAfterInsert(r); };
    rs.onCalcFields = [this](RecordSet& r) { IbLancamentosCalcFields(r); };
    rs.beforePost = [this](RecordSet& r) { IbLancamentosBeforePost(r); };
    rs.afterPost = [this](RecordSet& r) { IbLancamentosAfterPost(r); };
    rs.afterDelete = [this](RecordSet& r) { IbLancamentosAfterDelete(r); };
    Field& pago = rs[Titulos::VALOR_PAGO];
    pago.onChange = [this](Field& f) { IbLancamentosVALOR_PAGOChange(f); };
    pago.onValidate = [this](Field& f, const QVariant& v) {
        IbLancamentosVALOR_PAGOValidate(f, v);
    };
}

void EntryRules::IbLancamentosAfterInsert(RecordSet& rs)
{
    rs[Titulos::EFETIVADO].setValue(QStringLiteral("N"));
    rs[Titulos::DATA].setValue(newEntryDate_ ? newEntryDate_() : QDate::currentDate());
    rs[Titulos::TIPO].setValue(QStringLiteral("P"));
    rs[Titulos::BANCO].setValue(1);
}

void EntryRules::IbLancamentosCalcFields(RecordSet& rs)
{
    const QDate d = rs[Titulos::DATA].asDate();
    if (!d.isValid())
        return;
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

void EntryRules::IbLancamentosVALOR_PAGOValidate(Field&, const QVariant& novoValor)
{
    RecordSet& rs = dm_.IbLancamentos;
    if (rs[Titulos::TIPO].asString() == QLatin1String("R") && amount(novoValor) > 0) {
        Prompter::instance().notice(QStringLiteral(
            "Você deve usar a coluna de valores (A Receber) quando o tipo for recebimento"));
        rs[Titulos::VALOR_PAGO].setValue(0.0);
    }
}

bool EntryRules::settleTest(bool newEntry, const QVariant& amount_, const QVariant& storedAmount,
                            const QVariant& settled, const QVariant& storedSettled)
{
    if (newEntry || empty(storedSettled))
        return true;
    return amount(amount_) != amount(storedAmount) || amount(settled) != amount(storedSettled);
}

void EntryRules::IbLancamentosBeforePost(RecordSet& rs)
{
    Field& tipo = rs[Titulos::TIPO];
    Field& pago = rs[Titulos::VALOR_PAGO];
    Field& recebido = rs[Titulos::VALOR_RECEBIDO];
    Field& integralizado = rs[Titulos::VALOR_INTEGRALIZADO];
    Field& efetivado = rs[Titulos::EFETIVADO];

    if (tipo.asString() == QLatin1String("P") && !empty(recebido.value())) {
        Prompter::instance().notice(QStringLiteral(
            "Atenção contas do tipo Pagar, digite o valor na Coluna (  A Pagar ).\rOperação "
            "Cancelada!"));
        // The post is cancelled, not the entry: what was typed stays to be mended.
        if (refused)
            refused(Titulos::VALOR_RECEBIDO);
        throw Abort();
    }
    if (tipo.asString() == QLatin1String("R") && !empty(pago.value())) {
        Prompter::instance().notice(QStringLiteral(
            "Atenção contas do tipo Receber, digite o valor na Coluna (  A Receber ).\rOperação "
            "Cancelada!"));
        if (refused)
            refused(Titulos::VALOR_PAGO);
        throw Abort();
    }

    const bool settledFlag = efetivado.asString() == QLatin1String("S");
    if (settledFlag && !empty(pago.value()) &&
        amount(pago.value()) != amount(integralizado.value()))
        integralizado.setValue(pago.value());
    else if (settledFlag && !empty(recebido.value()) &&
             amount(recebido.value()) != amount(integralizado.value()))
        integralizado.setValue(recebido.value());

    const bool newEntry = rs.state() == RecordSet::State::Insert;
    for (Field* f : {&recebido, &pago}) {
        const double a = amount(f->value());
        if (a > 0 && a <= amount(integralizado.value()) &&
            settleTest(newEntry, f->value(), f->oldValue(), integralizado.value(),
                       integralizado.oldValue()))
            efetivado.setValue(QStringLiteral("S"));
    }
}

void EntryRules::IbLancamentosAfterPost(RecordSet&)
{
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
