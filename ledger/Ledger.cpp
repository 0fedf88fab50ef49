#include "ledger/Ledger.h"

#include "ledger/BalanceSummary.h"
#include "base/Prompter.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "base/DatabaseError.h"
#include "ledger/SettlementWriter.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

Ledger::Ledger(DataModule& dm, QObject* parent)
    : QObject(parent),
      dm_(dm),
      rules_(
          dm, [this] { recomputeBalance(); }, [this] { return newEntryDate(); })
{
    rules_.refused = [this](const QString& field) { emit postRefused(field); };
    // An entry deleted on the ledger page can be taken back.
    dm_.undoJournal.recordDeletes(
        dm_.IbLancamentos, Titulos::TABLE, Titulos::CODIGO, [](const RecordSet& r) {
            QString name = QStringLiteral("Apagar lançamento");
            for (const QString& part :
                 {r[Titulos::LCK_FORNECEDOR].asString().trimmed(),
                  r[Titulos::DATA].asDate().toString(QStringLiteral("dd/MM/yyyy"))})
                if (!part.isEmpty())
                    name += QLatin1Char(' ') + part;
            return name;
        });
}

QDate Ledger::newEntryDate() const
{
    const QDate today = QDate::currentDate();
    if (month_ == SelectedMonth(today.month(), today.year()))
        return today;
    return month_.dayOf(today);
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
    // A refused post keeps the row in edit so the user can finish it.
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

namespace {
// The open entries of the rows loaded, with their keys.
template <typename Each>
void forEachOpen(RecordSet& rs, Each each)
{
    if (!rs.active())
        return;
    const Field& settledFlag = rs[Titulos::EFETIVADO];
    const Field& date = rs[Titulos::DATA];
    const Field& code = rs[Titulos::CODIGO];
    for (int row = 0; row < rs.recordCount(); ++row)
        if (rs.valueAt(row, settledFlag).toString() != QLatin1String("S"))
            each(rs.valueAt(row, code), rs.valueAt(row, date).toDate());
}

QString entriesText(int n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n) +
           (n == 1 ? QStringLiteral(" conta") : QStringLiteral(" contas"));
}
}  // namespace

int Ledger::openLoaded() const
{
    int n = 0;
    forEachOpen(dm_.IbLancamentos, [&](const QVariant&, const QDate&) { ++n; });
    return n;
}

QString Ledger::settleScope() const
{
    if (filter_.showAll)
        return QStringLiteral("todos os meses");
    bool earlier = false, later = false;
    forEachOpen(dm_.IbLancamentos, [&](const QVariant&, const QDate& d) {
        if (!d.isValid() || d < month_.first())
            earlier = true;
        else if (d > month_.last())
            later = true;
    });
    if (earlier && later)
        return month_.label() + QStringLiteral(" e outros meses");
    if (earlier)
        return month_.label() + QStringLiteral(" e meses anteriores");
    if (later)
        return month_.label() + QStringLiteral(" e meses seguintes");
    return month_.label();
}

void Ledger::settleAll()
{
    RecordSet& rs = dm_.IbLancamentos;
    const QString scope = settleScope();
    const QString question =
        QStringLiteral(
            "Atenção esse procedimento vai marcar todas as contas\r da tela como Pagas "
            "ou Recebidas: \r ") +
        scope + QStringLiteral(" (") + entriesText(openLoaded()) + QStringLiteral(")") +
        QStringLiteral("\r") + QStringLiteral("\r") + QStringLiteral(" Confirma?");
    const bool confirmed = Prompter::instance().message(question, MessageKind::Question);
    // A pending change that cannot be posted stops the run before it starts: the rows are walked
    // from the first one, never from a row the user has not finished.
    // Busy until the display is back on: showing the rows again is part of the run.
    std::optional<Prompter::Busy> busy;
    if (confirmed && rs.active() && rs.first()) {
        busy.emplace();
        rs.disableControls();
        Transaction& tr = dm_.IBTransaction1;
        // The rules run over every open entry as a post would, each change kept in memory; the
        // changes are then written at once. A refusal by the rules ends the walk, that entry's
        // change given up: the entries before it are written, as one action of the journal.
        struct Held {
            Ledger& ledger;
            RecordSet& rs;
            ~Held()
            {
                rs.holdWrites(false);
                rs.takeHeldWrites();
                ledger.rules_.holdCommits(false);
            }
        } held{*this, rs};
        try {
            rules_.holdCommits(true);
            rs.holdWrites(true);
            Field& settledFlag = rs[Titulos::EFETIVADO];
            while (!rs.eof()) {
                if (settledFlag.asString() != QLatin1String("S")) {
                    if (!rs.edit())
                        break;
                    settledFlag.setValue(QStringLiteral("S"));
                    if (!rs.post()) {
                        if (rs.editing())
                            rs.cancel();
                        break;
                    }
                }
                rs.next();
            }
            rs.holdWrites(false);
            rules_.holdCommits(false);
            SettlementWriter writer(dm_);
            writer.progress = settleProgress;
            const SettlementWriter::Outcome outcome = writer.write(
                rs.takeHeldWrites(), QStringLiteral("Marcar tudo Liquidado ") + scope, condition_);
            if (outcome.changedByOthers > 0) {
                // The ledger shows what is stored, the other user's changes included.
                rs.reopen();
                Prompter::instance().notice(
                    outcome.changedByOthers == 1
                        ? QStringLiteral("Um lançamento foi alterado por outro usuário depois que "
                                         "você o abriu e não foi marcado.\r\rOs valores gravados "
                                         "estão na tela.")
                        : QStringLiteral("%1 lançamentos foram alterados por outro usuário depois "
                                         "que você os abriu e não foram marcados.\r\rOs valores "
                                         "gravados estão na tela.")
                              .arg(outcome.changedByOthers));
            }
        } catch (...) {
            if (rs.editing())
                rs.cancel();
            // Nothing of the run stays: the rows go back to what is stored.
            try {
                tr.rollback();
                rs.reopen();
            } catch (const std::exception&) {
                // The connection is gone: the error already on its way says so.
            }
            rs.enableControls();
            throw;
        }
    }
    // The display comes back on in every case, also after a refused row.
    rs.enableControls();
    if (confirmed)
        recomputeBalance();
}

bool Ledger::book(const EntryValues& values, QVariant* code)
{
    using namespace Titulos;
    RecordSet& rs = dm_.IbLancamentos;
    // The entry and its origin are one write.
    const bool withOrigin = !values.origin.isNull();
    const bool held = rules_.commitsHeld();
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
        if (withOrigin)
            rules_.holdCommits(true);
        if (rs.post()) {
            const QVariant key = rs[CODIGO].value();
            if (withOrigin) {
                QSqlQuery q(dm_.IBDatabase.connection());
                q.prepare(QStringLiteral(
                    "update TITULOS set ORIGEM_FIXO = ?, ORIGEM_MES = ? where CODIGO = ?"));
                q.addBindValue(values.origin);
                q.addBindValue(values.originMonth);
                q.addBindValue(key);
                const auto call = dm_.IBDatabase.call();
                if (!q.exec())
                    throw dm_.IBDatabase.error(q.lastError());
                rules_.holdCommits(held);
                if (!held)
                    dm_.IBTransaction1.commitRetaining();
            }
            if (code)
                *code = key;
            emit booked();
            return true;
        }
        rules_.holdCommits(held);
    } catch (...) {
        rules_.holdCommits(held);
        if (rs.editing())
            rs.cancel();
        // An entry written without its origin goes back (the caller that holds the commits
        // takes back its own work).
        if (withOrigin && !held) {
            try {
                dm_.IBTransaction1.rollback();
                rs.reopen();
            } catch (const std::exception&) {
            }
        }
        throw;
    }
    // A refused entry of the program's own is not left pending.
    if (rs.editing())
        rs.cancel();
    return false;
}

void Ledger::reach(const QList<int>& codes)
{
    RecordSet& rs = dm_.IbLancamentos;
    if (rs.editing())
        rs.cancel();
    // The engine takes at most 1,500 values in one list.
    QStringList lists;
    for (int at = 0; at < codes.size(); at += 1000) {
        QStringList part;
        for (int c : codes.mid(at, 1000))
            part << QString::number(c);
        lists << QStringLiteral("CODIGO in (") + part.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (lists.isEmpty())
        lists << QStringLiteral("1 = 0");
    rs.close();
    rs.sql() = ledgerStatement(QStringLiteral(" where ") + lists.join(QStringLiteral(" or ")));
    rs.open();
}

bool Ledger::settle(const QVariant& code, const EntryChanges& changes)
{
    using namespace Titulos;
    RecordSet& rs = dm_.IbLancamentos;
    if (!postPending())
        return false;
    if (!rs.active() || !rs.locate(CODIGO, code)) {
        reach({code.toInt()});
        if (!rs.locate(CODIGO, code))
            return false;
    }
    try {
        if (!rs.edit())
            return false;
        // The type first, then the amounts, as `book` sets them.
        if (changes.payAmount)
            rs[VALOR_PAGO].setValue(*changes.payAmount);
        if (changes.receiveAmount)
            rs[VALOR_RECEBIDO].setValue(*changes.receiveAmount);
        if (changes.settledAmount)
            rs[VALOR_INTEGRALIZADO].setValue(*changes.settledAmount);
        if (changes.history)
            rs[HISTORICO].setValue(*changes.history);
        if (changes.account)
            rs[BANCO].setValue(*changes.account);
        if (changes.settled)
            rs[EFETIVADO].setValue(*changes.settled);
        if (rs.post())
            return true;
    } catch (...) {
        if (rs.editing())
            rs.cancel();
        throw;
    }
    if (rs.editing())
        rs.cancel();
    return false;
}
