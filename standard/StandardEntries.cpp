#include "standard/StandardEntries.h"

#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Prompter.h"
#include "ledger/Ledger.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "ledger/ReplicationMark.h"

#include <optional>

using namespace TitulosFixos;

StandardEntries::StandardEntries(DataModule& dm, Ledger& ledger) : dm_(dm), ledger_(ledger)
{
    RecordSet& rs = dm_.ibLancFixo;
    rs.afterInsert = [this](RecordSet& r) { ibLancFixoAfterInsert(r); };
    rs.onCalcFields = [this](RecordSet& r) { ibLancFixoCalcFields(r); };
    rs.afterPost = [this](RecordSet& r) { ibLancFixoAfterPost(r); };
    // The entry types share the commit after a post.
    dm_.ibTipos.afterPost = [this](RecordSet& r) { ibLancFixoAfterPost(r); };
}

void StandardEntries::ibLancFixoAfterInsert(RecordSet& rs)
{
    rs[EFETIVADO].setValue(QStringLiteral("N"));
    rs[DATA].setValue(QDate::currentDate());
}

void StandardEntries::ibLancFixoCalcFields(RecordSet& rs)
{
    Field& instalments = rs[PARCELAS];
    Field& current = rs[PARCELA_ATUAL];
    Field& amount = rs[VALOR_PAGO];
    if (instalments.value().isNull() || current.value().isNull() || amount.value().isNull())
        return;
    rs[calc_parcelatotal].setValue(double(instalments.asInteger() - current.asInteger()) *
                                   amount.asFloat());
}

void StandardEntries::ibLancFixoAfterPost(RecordSet&)
{
    if (!commitsHeld_)
        dm_.IBTransaction1.commitRetaining();
}

QDate StandardEntries::dueDate(const QDate& standardDate, int month, int year)
{
    return SelectedMonth(month, year).dayOf(standardDate);
}

int StandardEntries::replicateInto(const SelectedMonth& month)
{
    const QString question =
        QStringLiteral(
            "Atenção esse procedimento ira replicar todas as contas\r da tela ( "
            "Lançamento Padrão ) \rE lançar para o mês Selecionado: ") +
        month.label() + QStringLiteral("\r") + QStringLiteral("\r") + QStringLiteral(" Confirma?");
    RecordSet& standard = dm_.ibLancFixo;
    RecordSet& entries = dm_.IbLancamentos;
    int produced = 0;
    // A standard entry still being typed that cannot be posted stops the run before it starts,
    // keeping what the user typed.
    std::optional<Prompter::Busy> busy;
    if (Prompter::instance().message(question, MessageKind::Question) && standard.first()) {
        busy.emplace();
        if (entries.editing())
            entries.cancel();
        entries.disableControls();
        Transaction& tr = dm_.IBTransaction1;
        EntryRules& rules = ledger_.rules();
        auto hold = [&](bool held) {
            commitsHeld_ = held;
            rules.holdCommits(held);
        };
        try {
            tr.commitRetaining();
            while (!standard.eof()) {
                // The entry and its counter step, committed as one.
                hold(true);
                replicate(standard, month);
                hold(false);
                tr.commitRetaining();
                ++produced;
                standard.next();
            }
        } catch (...) {
            hold(false);
            if (entries.editing())
                entries.cancel();
            if (standard.editing())
                standard.cancel();
            // The standard entry that failed goes back whole: its counter step too.
            const int at = standard.recNo();
            try {
                tr.rollback();
                entries.reopen();
                standard.reopen();
                standard.moveTo(at);
            } catch (const std::exception&) {
                // The connection is gone: the error already on its way says so.
            }
            entries.enableControls();
            throw;
        }
    }
    entries.enableControls();
    return produced;
}

void StandardEntries::replicate(RecordSet& standard, const SelectedMonth& month)
{
    EntryValues entry;
    entry.counterparty = standard[FORNECEDOR].value();
    entry.type = standard[TIPO].value();
    entry.date = dueDate(standard[DATA].asDate(), month.month(), month.year());
    // The amount goes to the column its type expects.
    const QVariant amount = standard[VALOR_PAGO].value();
    if (standard[TIPO].asString() == QLatin1String("R"))
        entry.receiveAmount = amount;
    else
        entry.payAmount = amount;

    // The next instalment is counted on the standard entry; a failure here only loses the
    // instalment text.
    QString instalment;
    Field& instalments = standard[PARCELAS];
    Field& current = standard[PARCELA_ATUAL];
    if (!instalments.value().isNull() && current.asInteger() < instalments.asInteger()) {
        try {
            if (standard.edit()) {
                current.setValue(current.asInteger() + 1);
                if (standard.post())
                    instalment = QStringLiteral(" Parc.: %1 de %2")
                                     .arg(current.asInteger())
                                     .arg(instalments.asInteger());
            }
        } catch (const std::exception&) {
            // DatabaseError and Abort alike: the entry goes on without the instalment text.
        }
        if (standard.editing())
            standard.cancel();
    }

    const QString history = standard[HISTORICO].asString() +
                            ReplicationMark::text(month.month(), month.year()) + instalment;
    entry.history = history.left(ReplicationMark::kHistoryLength);
    entry.settled = QStringLiteral("N");
    entry.account = standard[BANCO].value().isNull() ? QVariant(1) : standard[BANCO].value();
    if (!ledger_.book(entry))
        throw Abort();
}
