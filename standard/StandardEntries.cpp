#include "standard/StandardEntries.h"

#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Prompter.h"
#include "ledger/Ledger.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "ledger/ReplicationMark.h"
#include "storage/BlockStatement.h"
#include "storage/RowImage.h"
#include "storage/UndoRecording.h"

#include <QSqlError>
#include <QHash>
#include <QSqlQuery>

#include <functional>
#include <map>
#include <memory>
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

namespace {
// The statement that writes produced entries, each with its counter step: the standard entry's
// counter is stepped first, under the check that its stored row is still as read (the modify
// statement of the standard entries, its parameters prefixed "F_"); the entry goes with the
// instalment text only when the step was made, and with its link to the standard entry and the
// month. For `count` entries at once, each one's parameters prefixed "E<n>_": one statement, so
// that an entry and its counter step are written together or not at all.
QString entryBlock(const RecordSet& entries, const RecordSet& standard, int count)
{
    QStringList one;
    for (const QString& p : BlockStatement::parameters(entries.insertSql()))
        one << p + QStringLiteral(" TYPE OF COLUMN TITULOS.") + p;
    for (const QString& p : {Titulos::ORIGEM_FIXO, Titulos::ORIGEM_MES})
        one << p + QStringLiteral(" TYPE OF COLUMN TITULOS.") + p;
    one << QStringLiteral("SEM_PARCELA TYPE OF COLUMN TITULOS.HISTORICO")
        << QStringLiteral("PASSO SMALLINT");
    const QString step = standard.checkedModifySql();
    for (const QString& p : BlockStatement::parameters(step))
        one << QStringLiteral("F_") + p + QStringLiteral(" TYPE OF COLUMN TITULOS_FIXOS.") +
                   (p.startsWith(QLatin1String("OLD_")) ? p.mid(4) : p);
    const QString body = QStringLiteral("  DEU = 0;\n  IF (:PASSO = 1) THEN BEGIN\n    ") +
                         BlockStatement::renamed(step, QStringLiteral("F_")) +
                         QStringLiteral(
                             ";\n    DEU = ROW_COUNT;\n  END\n"
                             "  IF (DEU = 0) THEN HISTORICO = :SEM_PARCELA;\n  ") +
                         entries.insertSql() +
                         QStringLiteral(
                             ";\n  UPDATE TITULOS SET ORIGEM_FIXO = :ORIGEM_FIXO, ORIGEM_MES = "
                             ":ORIGEM_MES WHERE CODIGO = :CODIGO;\n");
    QStringList declared;
    QString bodies;
    for (int n = 0; n < count; ++n) {
        const QString prefix = QStringLiteral("E%1_").arg(n);
        for (const QString& d : one)
            declared << prefix + d + QStringLiteral(" = ?");
        // Assignments name the parameter without the colon: renamed by hand.
        bodies += BlockStatement::renamed(body, prefix)
                      .replace(QStringLiteral("THEN HISTORICO ="),
                               QStringLiteral("THEN ") + prefix + QStringLiteral("HISTORICO ="));
    }
    return QStringLiteral("EXECUTE BLOCK (") + declared.join(QStringLiteral(", ")) +
           QStringLiteral(")\nAS\nDECLARE DEU INTEGER;\nBEGIN\n") + bodies + QStringLiteral("END");
}

// Entries a block writes at once: the engine takes at most 256 contexts and 64 KB of text in one
// statement.
constexpr int kEntriesPerBlock = 10;
}  // namespace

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
        Database& db = dm_.IBDatabase;
        Transaction& tr = dm_.IBTransaction1;
        EntryRules& rules = ledger_.rules();
        // The rules run over each entry and its counter step as a post would, the change kept in
        // memory; each entry then goes out with its step in one statement, prepared once for the
        // run, and the run is committed once with its journal.
        struct Hold {
            StandardEntries& self;
            RecordSet& entries;
            RecordSet& standard;
            EntryRules& rules;
            void set(bool held)
            {
                self.commitsHeld_ = held;
                rules.holdCommits(held);
                entries.holdWrites(held);
                standard.holdWrites(held);
                if (!held) {
                    entries.takeHeldWrites();
                    standard.takeHeldWrites();
                    entries.reserveKeys(0, 0);
                }
            }
            ~Hold() { set(false); }
        } hold{*this, entries, standard, rules};
        bool reread = false;
        std::optional<UndoRecording> journal;
        QVariantList made, stepped;
        QHash<QString, int> counters;  // the counter each stepped standard entry should show
        // The entries written so far and their counter steps go into the journal, and all is
        // committed.
        auto finish = [&] {
            const QHash<QString, QString> now = RowImage::read(db, TABLE, CODIGO, stepped);
            QVariantList steppedNow;
            for (const QVariant& code : stepped) {
                // A counter another user changed meanwhile was not stepped: its entry went
                // without the instalment text.
                if (RowImage::value(now.value(code.toString()), PARCELA_ATUAL).toInt() ==
                    counters.value(code.toString()))
                    steppedNow << code;
                else
                    reread = true;
            }
            journal->after(Titulos::TABLE, Titulos::CODIGO, made);
            journal->after(TABLE, CODIGO, steppedNow, now);
            tr.commitRetaining();
        };
        const QStringList entryParams = BlockStatement::parameters(entries.insertSql());
        const QStringList stepParams = BlockStatement::parameters(standard.checkedModifySql());
        // The blocks, by the number of entries they write, prepared once for the run.
        std::map<int, std::unique_ptr<QSqlQuery>> blocks;
        auto block = [&](int count) -> QSqlQuery& {
            auto& q = blocks[count];
            if (!q) {
                q = std::make_unique<QSqlQuery>(db.connection());
                const auto call = db.call();
                if (!q->prepare(entryBlock(entries, standard, count)))
                    throw db.error(q->lastError());
            }
            return *q;
        };
        struct Pending {
            QVariantList values;  // the block's parameters for this entry, in order
            QVariant key;
            QVariant standardCode;
            std::optional<int> counter;  // the counter after its step
        };
        std::vector<Pending> pending;
        auto run = [&](QSqlQuery& q, size_t from, size_t count) {
            for (size_t i = from; i < from + count; ++i)
                for (const QVariant& v : pending[i].values)
                    q.addBindValue(v);
            const auto call = db.call();
            tr.noteWrite();
            if (!q.exec())
                throw db.error(q.lastError());
        };
        auto written = [&](const Pending& p) {
            made << p.key;
            if (p.counter) {
                stepped << p.standardCode;
                counters.insert(p.standardCode.toString(), *p.counter);
            }
            ++produced;
        };
        // Writes the entries waiting. Another copy of the program replicating the same month
        // holds the link of the month and a standard entry first (a unique index): the
        // block goes back whole, and its entries are written one by one, the one met before
        // given up (its entry and counter step together).
        const std::function<void()> flush = [&] {
            for (size_t at = 0; at < pending.size(); at += kEntriesPerBlock) {
                const size_t n = std::min(pending.size() - at, size_t(kEntriesPerBlock));
                try {
                    run(block(int(n)), at, n);
                    for (size_t i = at; i < at + n; ++i)
                        written(pending[i]);
                    continue;
                } catch (const DatabaseError& err) {
                    if (err.cause() != DatabaseError::Cause::DuplicateKey &&
                        err.cause() != DatabaseError::Cause::Conflict)
                        throw;
                }
                for (size_t i = at; i < at + n; ++i) {
                    try {
                        run(block(1), i, 1);
                        written(pending[i]);
                    } catch (const DatabaseError& err) {
                        if (err.cause() != DatabaseError::Cause::DuplicateKey &&
                            err.cause() != DatabaseError::Cause::Conflict)
                            throw;
                        ++skipped;
                        reread = true;
                    }
                }
            }
            pending.clear();
        };
        try {
            tr.commitRetaining();
            const QSet<int> already = alreadyIn(month);
            journal.emplace(db, QStringLiteral("Novo Mês ") + month.label(), true);
            // The counters that may step, read as they are before; the keys of the new entries,
            // drawn at once.
            QVariantList steps;
            int going = 0;
            const Field& codeField = standard[CODIGO];
            for (int row = 0; row < standard.recordCount(); ++row) {
                const int code = standard.valueAt(row, codeField).toInt();
                if (already.contains(code))
                    continue;
                ++going;
                const QVariant plan = standard.valueAt(row, standard[PARCELAS]);
                if (!plan.isNull() &&
                    standard.valueAt(row, standard[PARCELA_ATUAL]).toInt() < plan.toInt())
                    steps << code;
            }
            journal->before(TABLE, CODIGO, steps);
            if (going > 0) {
                const qint64 last =
                    db.selectValue(QStringLiteral("select gen_id(GEN_TITULOS_ID, %1) from "
                                                  "RDB$DATABASE")
                                       .arg(going))
                        .toLongLong();
                entries.reserveKeys(last - going + 1, going);
            }
            hold.set(true);
            while (!standard.eof()) {
                const QVariant code = standard[CODIGO].value();
                if (already.contains(code.toInt())) {
                    ++skipped;
                    standard.next();
                    continue;
                }
                const QString plainHistory = replicate(standard, month);
                const std::vector<RecordSet::HeldWrite> step = standard.takeHeldWrites();
                const std::vector<RecordSet::HeldWrite> entry = entries.takeHeldWrites();
                if (entry.size() != 1)
                    throw Abort();
                const QVariantMap& e = entry.front().params;
                Pending p;
                for (const QString& name : entryParams)
                    p.values << e.value(name);
                p.values << code << monthKey(month) << plainHistory << (step.empty() ? 0 : 1);
                for (const QString& name : stepParams)
                    p.values << (step.empty() ? QVariant() : step.front().params.value(name));
                p.key = e.value(Titulos::CODIGO);
                p.standardCode = code;
                if (!step.empty())
                    p.counter = step.front().params.value(PARCELA_ATUAL).toInt();
                pending.push_back(std::move(p));
                if (pending.size() == size_t(kEntriesPerBlock))
                    flush();
                standard.next();
            }
            flush();
            hold.set(false);
            finish();
            if (reread) {
                // The rows in memory hold work given up: read what is stored.
                entries.reopen();
                standard.reopen();
            }
        } catch (...) {
            hold.set(false);
            if (entries.editing())
                entries.cancel();
            if (standard.editing())
                standard.cancel();
            // The entries written before the failure stay, with their counter steps and journal;
            // the standard entry that failed goes back whole.
            const int at = standard.recNo();
            try {
                flush();
                if (journal && !made.isEmpty())
                    finish();
                else
                    tr.rollback();
            } catch (const std::exception&) {
                try {
                    tr.rollback();
                } catch (const std::exception&) {
                }
            }
            try {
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

QString StandardEntries::replicate(RecordSet& standard, const SelectedMonth& month)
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

    const QString history =
        standard[HISTORICO].asString() + ReplicationMark::text(month.month(), month.year());
    entry.history = (history + instalment).left(ReplicationMark::kHistoryLength);
    entry.settled = QStringLiteral("N");
    entry.account = standard[BANCO].value().isNull() ? QVariant(1) : standard[BANCO].value();
    if (!ledger_.book(entry))
        throw Abort();
    return history.left(ReplicationMark::kHistoryLength);
}
