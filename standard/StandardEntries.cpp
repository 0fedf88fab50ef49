#include "standard/StandardEntries.h"

#include "ledger/Ledger.h"
#include "base/Prompter.h"
#include "storage/DataModule.h"
#include "base/DatabaseError.h"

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
    rs[QStringLiteral("EFETIVADO")].setValue(QStringLiteral("N"));
    rs[QStringLiteral("DATA")].setValue(QDate::currentDate());
}

void StandardEntries::ibLancFixoCalcFields(RecordSet& rs)
{
    Field& parcelas = rs[QStringLiteral("PARCELAS")];
    Field& atual = rs[QStringLiteral("PARCELA_ATUAL")];
    Field& valor = rs[QStringLiteral("VALOR_PAGO")];
    if (parcelas.value().isNull() || atual.value().isNull() || valor.value().isNull())
        return;
    rs[QStringLiteral("calc_parcelatotal")].setValue(
        double(parcelas.asInteger() - atual.asInteger()) * valor.asFloat());
}

void StandardEntries::ibLancFixoAfterPost(RecordSet&)
{
    if (!commitsHeld_)
        dm_.IBTransaction1.commitRetaining();
}

QDate StandardEntries::dueDate(const QDate& standardDate, int month, int year)
{
    const int day = standardDate.isValid() ? standardDate.day() : 30;
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

int StandardEntries::BitBtn3Click()
{
    const QString pergunta =
        QStringLiteral(
            "Atenção esse procedimento ira replicar todas as contas\r da tela ( "
            "Lançamento Padrão ) \rE lançar para o mês Selecionado: ") +
        ledger_.mes().label() + QStringLiteral("\r") + QStringLiteral("\r") +
        QStringLiteral(" Confirma?");
    RecordSet& fixo = dm_.ibLancFixo;
    RecordSet& lanc = dm_.IbLancamentos;
    int produced = 0;
    // A standard entry still being typed that cannot be posted stops the run before it starts,
    // keeping what the user typed.
    if (Prompter::instance().message(pergunta, 1) && fixo.first()) {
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
                replicate(fixo, lanc);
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

void StandardEntries::replicate(RecordSet& fixo, RecordSet& lanc)
{
    const SelectedMonth& mes = ledger_.mes();
    const QDate date = dueDate(fixo[QStringLiteral("DATA")].asDate(), mes.month(), mes.year());

    lanc.append();
    lanc[QStringLiteral("FORNECEDOR")].setValue(fixo[QStringLiteral("FORNECEDOR")].value());
    const QString tipo = fixo[QStringLiteral("TIPO")].asString();
    lanc[QStringLiteral("TIPO")].setValue(fixo[QStringLiteral("TIPO")].value());
    lanc[QStringLiteral("DATA")].setValue(date);
    const QVariant valor = fixo[QStringLiteral("VALOR_PAGO")].value();
    if (!valor.isNull()) {
        if (tipo == QLatin1String("R"))
            lanc[QStringLiteral("VALOR_RECEBIDO")].setValue(valor);
        else
            lanc[QStringLiteral("VALOR_PAGO")].setValue(valor);
    }

    // The next instalment is counted on the standard entry; a failure here only loses the
    // instalment text.
    QString parcela;
    Field& parcelas = fixo[QStringLiteral("PARCELAS")];
    Field& atual = fixo[QStringLiteral("PARCELA_ATUAL")];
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

    const QString historico = fixo[QStringLiteral("HISTORICO")].asString() +
                              QStringLiteral(" Ref ") + mes.monthText() + QLatin1Char('/') +
                              mes.yearText() + parcela;
    lanc[QStringLiteral("HISTORICO")].setValue(historico.left(150));
    lanc[QStringLiteral("EFETIVADO")].setValue(QStringLiteral("N"));
    lanc[QStringLiteral("BANCO")].setValue(1);
    if (!fixo[QStringLiteral("BANCO")].value().isNull())
        lanc[QStringLiteral("BANCO")].setValue(fixo[QStringLiteral("BANCO")].value());
    if (!lanc.post())
        throw Abort();
}
