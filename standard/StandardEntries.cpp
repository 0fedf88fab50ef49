#include "standard/StandardEntries.h"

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
    Field& parcelas = rs[PARCELAS];
    Field& atual = rs[PARCELA_ATUAL];
    Field& valor = rs[VALOR_PAGO];
    if (parcelas.value().isNull() || atual.value().isNull() || valor.value().isNull())
        return;
    rs[calc_parcelatotal].setValue(double(parcelas.asInteger() - atual.asInteger()) *
                                   valor.asFloat());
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
    RecordSet& fixo = dm_.ibLancFixo;
    RecordSet& lanc = dm_.IbLancamentos;
    int produced = 0;
    // A standard entry still being typed that cannot be posted stops the run before it starts,
    // keeping what the user typed.
    std::optional<Prompter::Busy> busy;
    if (Prompter::instance().message(question, 1) && fixo.first()) {
        busy.emplace();
        if (lanc.editing())
            lanc.cancel();
        lanc.disableControls();
        Transaction& tr = dm_.IBTransaction1;
        EntryRules& rules = ledger_.rules();
        auto hold = [&](bool held) {
            commitsHeld_ = held;
            rules.holdCommits(held);
        };
        try {
            tr.commitRetaining();
            while (!fixo.eof()) {
                // The entry and its counter step, committed as one.
                hold(true);
                replicate(fixo, month);
                hold(false);
                tr.commitRetaining();
                ++produced;
                fixo.next();
            }
        } catch (...) {
            hold(false);
            if (lanc.editing())
                lanc.cancel();
            if (fixo.editing())
                fixo.cancel();
            // The standard entry that failed goes back whole: its counter step too.
            const int at = fixo.recNo();
            try {
                tr.rollback();
                lanc.reopen();
                fixo.reopen();
                fixo.moveTo(at);
            } catch (const std::exception&) {
                // The connection is gone: the error already on its way says so.
            }
            lanc.enableControls();
            throw;
        }
    }
    lanc.enableControls();
    return produced;
}

void StandardEntries::replicate(RecordSet& fixo, const SelectedMonth& mes)
{
    EntryValues entry;
    entry.counterparty = fixo[FORNECEDOR].value();
    entry.type = fixo[TIPO].value();
    entry.date = dueDate(fixo[DATA].asDate(), mes.month(), mes.year());
    // The amount goes to the column its type expects.
    const QVariant valor = fixo[VALOR_PAGO].value();
    if (fixo[TIPO].asString() == QLatin1String("R"))
        entry.receiveAmount = valor;
    else
        entry.payAmount = valor;

    // The next instalment is counted on the standard entry; a failure here only loses the
    // instalment text.
    QString parcela;
    Field& parcelas = fixo[PARCELAS];
    Field& atual = fixo[PARCELA_ATUAL];
    if (!parcelas.value().isNull() && atual.asInteger() < parcelas.asInteger()) {
        try {
            if (fixo.edit()) {
                atual.setValue(atual.asInteger() + 1);
                if (fixo.post())
                    parcela = QStringLiteral(" Parc.: %1 de %2")
                                  .arg(atual.asInteger())
                                  .arg(parcelas.asInteger());
            }
        } catch (const std::exception&) {
            // DatabaseError and Abort alike: the entry goes on without the instalment text.
        }
        if (fixo.editing())
            fixo.cancel();
    }

    const QString historico =
        fixo[HISTORICO].asString() + ReplicationMark::text(mes.month(), mes.year()) + parcela;
    entry.history = historico.left(ReplicationMark::kHistoryLength);
    entry.settled = QStringLiteral("N");
    entry.account = fixo[BANCO].value().isNull() ? QVariant(1) : fixo[BANCO].value();
    if (!ledger_.book(entry))
        throw Abort();
}
