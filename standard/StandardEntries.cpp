#include "standard/StandardEntries.h"

#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Prompter.h"
#include "ledger/Ledger.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "ledger/ReplicationMark.h"
#include "storage/UndoRecording.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>
#include <vector>

using namespace TitulosFixos;

StandardEntries::StandardEntries(DataModule& dm, Ledger& ledger) : dm_(dm), ledger_(ledger)
{
    RecordSet& rs = dm_.ibLancFixo;
    rs.afterInsert = [this](RecordSet& r) { ibLancFixoAfterInsert(r); };
    rs.onCalcFields = [this](RecordSet& r) { ibLancFixoCalcFields(r); };
    rs.afterPost = [this](RecordSet& r) { ibLancFixoAfterPost(r); };
    // The entry types share the commit after a post.
    dm_.ibTipos.afterPost = [this](RecordSet& r) { ibLancFixoAfterPost(r); };
    // A standard entry deleted on its page can be taken back.
    dm_.undoJournal.recordDeletes(rs, TABLE, CODIGO, [](const RecordSet& r) {
        QString name = r[HISTORICO].asString().trimmed();
        if (name.isEmpty())
            name = r[LCK_FORNECEDOR].asString().trimmed();
        return (QStringLiteral("Apagar lançamento padrão ") + name).trimmed();
    });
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

namespace {
int monthKey(const SelectedMonth& m)
{
    return m.year() * 100 + m.month();
}

QString skippedText(int skipped, int total, const QString& month)
{
    if (skipped == total)
        return total == 1 ? QStringLiteral(
                                "O lançamento padrão já estava lançado em %1: nada foi "
                                "lançado.")
                                .arg(month)
                          : QStringLiteral(
                                "Todos os %1 lançamentos padrão já estavam lançados em %2: "
                                "nada foi lançado.")
                                .arg(total)
                                .arg(month);
    return skipped == 1 ? QStringLiteral(
                              "1 dos %1 lançamentos padrão já estava lançado em %2 e "
                              "não foi lançado de novo.")
                              .arg(total)
                              .arg(month)
                        : QStringLiteral(
                              "%1 dos %2 lançamentos padrão já estavam lançados em %3 "
                              "e não foram lançados de novo.")
                              .arg(skipped)
                              .arg(total)
                              .arg(month);
}
}  // namespace

QSet<int> StandardEntries::alreadyIn(const SelectedMonth& month)
{
    Database& db = dm_.IBDatabase;
    QSet<int> found;
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select ORIGEM_FIXO from TITULOS where ORIGEM_MES = ?"));
    q.addBindValue(monthKey(month));
    {
        const auto call = db.call();
        if (!q.exec())
            throw db.error(q.lastError());
    }
    while (q.next())
        found.insert(q.value(0).toInt());
    q.finish();

    // Entries produced before the link was kept: the month's entries with its mark.
    struct Old {
        int counterparty;
        QString type;
        QString history;
        bool claimed = false;
    };
    std::vector<Old> old;
    q.prepare(
        QStringLiteral("select FORNECEDOR, TIPO, HISTORICO from TITULOS where ORIGEM_FIXO "
                       "is null and DATA between ? and ? and HISTORICO containing ' Ref '"));
    q.addBindValue(month.first());
    q.addBindValue(month.last());
    {
        const auto call = db.call();
        if (!q.exec())
            throw db.error(q.lastError());
    }
    while (q.next()) {
        const QString history = q.value(2).toString();
        if (ReplicationMark::carries(history, month.month(), month.year()))
            old.push_back({q.value(0).toInt(), q.value(1).toString().trimmed(), history});
    }
    q.finish();
    if (old.empty())
        return found;

    RecordSet& standard = dm_.ibLancFixo;
    const Field& codeField = standard[CODIGO];
    const Field& counterpartyField = standard[FORNECEDOR];
    const Field& typeField = standard[TIPO];
    const Field& historyField = standard[HISTORICO];
    for (int row = 0; row < standard.recordCount(); ++row) {
        const int code = standard.valueAt(row, codeField).toInt();
        if (found.contains(code))
            continue;
        // Its own history with the month's mark, as the replication writes it (the instalment
        // text may follow).
        const QString own = (standard.valueAt(row, historyField).toString() +
                             ReplicationMark::text(month.month(), month.year()))
                                .left(ReplicationMark::kHistoryLength);
        for (Old& o : old) {
            if (!o.claimed && o.counterparty == standard.valueAt(row, counterpartyField).toInt() &&
                o.type == standard.valueAt(row, typeField).toString().trimmed() &&
                o.history.startsWith(own)) {
                o.claimed = true;
                found.insert(code);
                break;
            }
        }
    }
    return found;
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
    int skipped = 0;
    // A standard entry still being typed that cannot be posted stops the run before it starts,
    // keeping what the user typed.
    std::optional<Prompter::Busy> busy;
    const bool confirmed = Prompter::instance().message(question, MessageKind::Question);
    if (confirmed && standard.first()) {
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
        int raced = 0;
        // A conflict on a standard entry's counter is told by an exception, not asked.
        struct AskAgain {
            RecordSet& rs;
            ~AskAgain() { rs.setAskOnConflict(true); }
        } askAgain{standard};
        standard.setAskOnConflict(false);
        auto savepoint = [this](const QString& statement) {
            Database& db = dm_.IBDatabase;
            QSqlQuery q(db.connection());
            const auto call = db.call();
            if (!q.exec(statement))
                throw db.error(q.lastError());
        };
        try {
            tr.commitRetaining();
            const QSet<int> already = alreadyIn(month);
            UndoRecording journal(dm_.IBDatabase, QStringLiteral("Novo Mês ") + month.label(),
                                  true);
            while (!standard.eof()) {
                if (already.contains(standard[CODIGO].asInteger())) {
                    ++skipped;
                    standard.next();
                    continue;
                }
                // The entry and its counter step, committed as one. Another copy of the program
                // replicating the same month meanwhile holds the link of the month and the
                // standard entry first (a unique index): this one's work on it goes back.
                const int action = journal.action();
                const int rows = journal.rowsWritten();
                savepoint(QStringLiteral("SAVEPOINT NOVO_MES"));
                try {
                    hold(true);
                    replicate(standard, month, journal);
                    hold(false);
                } catch (const DatabaseError& e) {
                    if (e.cause() != DatabaseError::Cause::DuplicateKey &&
                        e.cause() != DatabaseError::Cause::Conflict)
                        throw;
                    hold(false);
                    if (entries.editing())
                        entries.cancel();
                    if (standard.editing())
                        standard.cancel();
                    savepoint(QStringLiteral("ROLLBACK TO SAVEPOINT NOVO_MES"));
                    journal.rewind(action, rows);
                    ++skipped;
                    ++raced;
                    standard.next();
                    continue;
                }
                tr.commitRetaining();
                ++produced;
                standard.next();
            }
            if (raced > 0) {
                // The rows in memory hold this copy's give-up work: read what the other wrote.
                tr.commitRetaining();
                entries.reopen();
                standard.reopen();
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
            ledger_.recomputeBalance();
            throw;
        }
    }
    entries.enableControls();
    if (confirmed)
        ledger_.recomputeBalance();
    if (skipped > 0)
        Prompter::instance().notice(skippedText(skipped, skipped + produced, month.label()));
    return produced;
}

void StandardEntries::replicate(RecordSet& standard, const SelectedMonth& month,
                                UndoRecording& journal)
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
    const QVariant code = standard[CODIGO].value();
    if (!instalments.value().isNull() && current.asInteger() < instalments.asInteger()) {
        try {
            journal.before(TABLE, CODIGO, code);
            if (standard.edit()) {
                current.setValue(current.asInteger() + 1);
                if (standard.post()) {
                    journal.after(TABLE, CODIGO, code);
                    instalment = QStringLiteral(" Parc.: %1 de %2")
                                     .arg(current.asInteger())
                                     .arg(instalments.asInteger());
                }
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
    entry.origin = code;
    entry.originMonth = monthKey(month);
    QVariant produced;
    if (!ledger_.book(entry, &produced))
        throw Abort();
    journal.after(Titulos::TABLE, Titulos::CODIGO, produced);
}
