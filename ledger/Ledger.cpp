#include "ledger/Ledger.h"

#include "ledger/BalanceSummary.h"
#include "base/Prompter.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "base/DatabaseError.h"

#include <optional>

Ledger::Ledger(DataModule& dm, QObject* parent)
    : QObject(parent), dm_(dm), rules_(dm, [this] { recomputeBalance(); })
{
}

void Ledger::selectCurrentMonth()
{
    selectMonth(SelectedMonth::current());
}

void Ledger::selectMonth(const SelectedMonth& m)
{
    month_ = m;
    emit monthChanged();
}

bool Ledger::showEntry(const QDate& due, int code)
{
    if (!postPending())
        return false;
    const SelectedMonth month(due.month(), due.year());
    if (!(month == month_) || !dm_.IbLancamentos.active()) {
        selectMonth(month);
        reload();
        emit monthStepped();
        recomputeBalance();
    }
    return dm_.IbLancamentos.locate(Titulos::CODIGO, code);
}

bool Ledger::postPending()
{
    RecordSet& rs = dm_.IbLancamentos;
    if (!rs.editing())
        return true;
    // A refusal by the entry rules discards the change; any other refusal (a required field)
    // keeps the row in edit so the user can finish it.
    return rs.post() || !rs.editing();
}

bool Ledger::reload()
{
    if (!postPending())
        return false;
    const Prompter::Busy busy;
    RecordSet& rs = dm_.IbLancamentos;
    rs.close();
    condition_ = ledgerCondition(month_.first(), month_.last(), filter_);
    rs.sql() = ledgerStatement(condition_);
    rs.open();
    emit reloaded();
    return true;
}

void Ledger::stepMonth(int months)
{
    if (!postPending())
        return;
    SelectedMonth m = month_;
    for (; months > 0; --months)
        m.stepForward();
    for (; months < 0; ++months)
        m.stepBack();
    selectMonth(m);
    reload();
    emit monthStepped();
    recomputeBalance();
}

void Ledger::recomputeBalance()
{
    if (dm_.IbLancamentos.controlsDisabled())
        return;
    RecordSet& q = dm_.ibsaldo;
    q.close();
    q.setParam(QStringLiteral("data1"), month_.first());
    q.setParam(QStringLiteral("data2"), month_.last());
    q.open();
    q.first();
    balance_ = balanceLines(q);
    emit balanceChanged();
}

void Ledger::settleAll()
{
    const QString question =
        QStringLiteral(
            "Atenção esse procedimento vai marcar todas as contas\r da tela como Pagas "
            "ou Recebidas: \r ") +
        month_.label() + QStringLiteral("\r") + QStringLiteral("\r") + QStringLiteral(" Confirma?");
    RecordSet& rs = dm_.IbLancamentos;
    const bool confirmed = Prompter::instance().message(question, MessageKind::Question);
    // A pending change that cannot be posted stops the run before it starts: the rows are walked
    // from the first one, never from a row the user has not finished.
    // Busy until the display is back on: showing the rows again is part of the run.
    std::optional<Prompter::Busy> busy;
    if (confirmed && rs.active() && rs.first()) {
        busy.emplace();
        rs.disableControls();
        try {
            Field& settledFlag = rs[Titulos::EFETIVADO];
            while (!rs.eof()) {
                if (settledFlag.asString() != QLatin1String("S")) {
                    if (!rs.edit())
                        break;
                    settledFlag.setValue(QStringLiteral("S"));
                    // A refusal by the rules discards this row's change and ends the run;
                    // the rows before it stay settled and committed.
                    if (!rs.post())
                        break;
                }
                rs.next();
            }
        } catch (...) {
            if (rs.editing())
                rs.cancel();
            rs.enableControls();
            throw;
        }
    }
    // The display comes back on in every case, also after a refused row.
    rs.enableControls();
}

bool Ledger::book(const EntryValues& values)
{
    using namespace Titulos;
    RecordSet& rs = dm_.IbLancamentos;
    rs.append();
    try {
        rs[TIPO].setValue(values.type);
        if (!values.payAmount.isNull())
            rs[VALOR_PAGO].setValue(values.payAmount);
        if (!values.receiveAmount.isNull())
            rs[VALOR_RECEBIDO].setValue(values.receiveAmount);
        rs[HISTORICO].setValue(values.history);
        rs[DATA].setValue(values.date);
        rs[FORNECEDOR].setValue(values.counterparty);
        rs[BANCO].setValue(values.account);
        rs[EFETIVADO].setValue(values.settled);
        if (rs.post()) {
            emit booked();
            return true;
        }
    } catch (...) {
        if (rs.editing())
            rs.cancel();
        throw;
    }
    // A refusal by the entry rules has already discarded the entry; any other refusal (a
    // required column left empty) would leave it pending.
    if (rs.editing())
        rs.cancel();
    return false;
}
