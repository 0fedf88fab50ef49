/*
 * Applies a reviewed statement to the database. apply first posts any pending ledger edit and
 * commits it, then re-reads every entry the review will touch and compares it with what the review
 * saw. Any difference withdraws those rows and stops before anything is written. Otherwise write
 * runs inside one transaction, with the ledger's rule commits held back. It journals the touched
 * entries, inserts the import header, then for each recorded row books, settles or links entries
 * and inserts its EXTRATO_LINHA row. Every write goes through wrote(), which numbers it for
 * afterWrite. A failure rolls everything back, and in every case the ledger is reloaded.
 */
#include "accounts/import/ImportApply.h"

#include "accounts/Accounts.h"
#include "accounts/import/Amounts.h"
#include "accounts/import/ReviewModel.h"
#include "accounts/import/TextNormalizer.h"
#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Win1252.h"
#include "ledger/Ledger.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "storage/UndoRecording.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using Kind = Matcher::Kind;

// These are the kinds that change or link an entry already in TITULOS, as opposed to kinds that
// book new entries.
bool touchesEntry(Kind k)
{
    return k == Kind::Settle || k == Kind::SettleWithInterest || k == Kind::Partial ||
           k == Kind::LinkManual || k == Kind::LinkFee || k == Kind::LinkTransfer;
}

// Gives the SITUACAO letter stored for a line. Ignored rows get 'I', which write sets itself
// without calling this.
QChar situationOf(Kind k)
{
    switch (k) {
        case Kind::Settle:
        case Kind::SettleWithInterest:
            return QLatin1Char('Q');
        case Kind::Partial:
            return QLatin1Char('P');
        case Kind::LinkManual:
        case Kind::LinkFee:
        case Kind::LinkTransfer:
            return QLatin1Char('V');
        case Kind::Fee:
        case Kind::Transfer:
            return QLatin1Char('T');
        case Kind::New:
            return QLatin1Char('N');
    }
    // Reached only by an enum value that none of the cases covers.
    return QLatin1Char('N');
}

// The rows the review will write: ticked, or ignored with I (recorded so that they stay ignored).
bool recorded(const ReviewModel& review, int r)
{
    const ReviewModel::Group g = review.group(r);
    const ReviewModel::Row& row = review.row(r);
    // Balance lines and rows grouped as already imported are never written again.
    if (row.line.lineClass != Statement::LineClass::Movement ||
        g == ReviewModel::Group::AlreadyImported)
        return false;
    return row.ignored || row.ticked;
}

// Turns a null into a null of the column's type, so the bound parameter still carries a type.
QVariant nullable(const QVariant& v, QMetaType type)
{
    return v.isNull() ? QVariant(type) : v;
}

// The entry as its row of TITULOS holds it now.
struct Stored {
    // The values are kept as raw QVariants, so a NULL stays apart from zero. sameAsSeen and the
    // ANTES_ columns rely on that difference.
    QVariant fornecedor, data, pago, recebido, integralizado, efetivado, banco, historico,
        liquidacao, tipo;
};

}  // namespace

ImportApply::ImportApply(DataModule& dm, Ledger& ledger, Accounts& accounts)
    : dm_(dm), ledger_(ledger), accounts_(accounts)
{
}

QString ImportApply::undoDescription(const QString& fileName, int lines)
{
    // For example, ("extrato.ofx", 1) gives "importação de extrato.ofx (1 linha)", and 27 gives
    // "(27 linhas)".
    return QStringLiteral("importação de %1 (%2)")
        .arg(fileName,
             lines == 1 ? QStringLiteral("1 linha") : QStringLiteral("%1 linhas").arg(lines));
}

QString ImportApply::historyText(const QString& bankText, bool* replaced)
{
    // Whitespace is collapsed first, so the 150-character limit counts only visible text.
    QString text = toWin1252Repertoire(bankText.simplified(), replaced);
    // A 200-character text keeps 149 characters and gets "…" added, making exactly 150.
    if (text.size() > 150)
        text = text.left(149) + QChar(0x2026);
    return text;
}

void ImportApply::wrote()
{
    // writes_ is reset in apply, so the first write of each import is numbered 1.
    ++writes_;
    if (afterWrite)
        afterWrite(writes_);
}

namespace {

void run(Database& db, QSqlQuery& q)
{
    const auto call = db.call();
    // A failed statement is thrown as the error db.error builds, which unwinds to the catch blocks
    // in apply.
    if (!q.exec())
        throw db.error(q.lastError());
}

QHash<int, Stored> readEntries(Database& db, const QList<int>& codes)
{
    QHash<int, Stored> out;
    // Codes are inlined into the IN list in batches of at most 1000. For example, 2500 codes take
    // three queries of 1000, 1000 and 500. An empty list runs no query at all.
    for (int at = 0; at < codes.size(); at += 1000) {
        QStringList part;
        for (int c : codes.mid(at, 1000))
            part << QString::number(c);
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select CODIGO, FORNECEDOR, DATA, VALOR_PAGO, VALOR_RECEBIDO, "
                                 "VALOR_INTEGRALIZADO, EFETIVADO, BANCO, HISTORICO, "
                                 "DATA_LIQUIDACAO, TIPO from TITULOS where CODIGO in (") +
                  part.join(QLatin1Char(',')) + QLatin1Char(')'));
        run(db, q);
        while (q.next())
            out.insert(q.value(0).toInt(),
                       {q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6),
                        q.value(7), q.value(8), q.value(9), q.value(10)});
    }
    return out;
}

bool sameAsSeen(const Stored& s, const Matcher::Entry& e)
{
    const bool settled = s.efetivado.toString() == QLatin1String("S");
    // Amounts are compared in cents, and for VALOR_PAGO and VALOR_RECEBIDO whether each is null
    // must match too. A null VALOR_INTEGRALIZADO compares as 0 cents.
    return s.fornecedor.toInt() == e.fornecedor && s.data.toDate() == e.data &&
           s.pago.isNull() == !e.hasPago && Amounts::fromDouble(s.pago.toDouble()) == e.pagoCents &&
           s.recebido.isNull() == !e.hasRecebido &&
           Amounts::fromDouble(s.recebido.toDouble()) == e.recebidoCents &&
           Amounts::fromDouble(s.integralizado.toDouble()) == e.integralizadoCents &&
           settled == e.efetivado && s.banco.toInt() == e.banco;
}

}  // namespace

QList<int> ImportApply::staleEntries(const ReviewModel& review, const Matcher::Input& seen)
{
    // The entries are indexed by code as the review saw them, so that each re-read row can be
    // compared with its counterpart.
    QHash<int, const Matcher::Entry*> byCode;
    for (const Matcher::Entry& e : seen.entries)
        byCode.insert(e.codigo, &e);
    QList<int> codes;
    for (int r = 0; r < review.rowCount(); ++r) {
        const ReviewModel::Row& row = review.row(r);
        // Ignored rows and rows that book new entries do not depend on any existing entry, so they
        // are not checked.
        if (recorded(review, r) && !row.ignored && touchesEntry(row.current.kind))
            codes << row.current.entry;
    }
    const QHash<int, Stored> now = readEntries(dm_.IBDatabase, codes);
    QList<int> stale;
    for (int code : codes) {
        const Matcher::Entry* e = byCode.value(code, nullptr);
        const auto it = now.constFind(code);
        // An entry is stale if the review never saw it, if it is gone from the database, or if any
        // compared field changed.
        if (!e || it == now.constEnd() || !sameAsSeen(*it, *e))
            stale << code;
    }
    return stale;
}

ImportApply::Result ImportApply::apply(ReviewModel& review, const Source& source,
                                       const Matcher::Input& seen)
{
    Result result;
    RecordSet& entries = dm_.IbLancamentos;
    Transaction& tr = dm_.IBTransaction1;
    EntryRules& rules = ledger_.rules();
    try {
        // A pending change of the ledger is settled first, so that the import alone is at stake.
        if (entries.editing() && !entries.post() && entries.editing()) {
            result.message = QStringLiteral(
                "Termine ou cancele o lançamento em edição antes de aplicar a importação.");
            return result;
        }
        // Committed while keeping the transaction open, so a later rollback undoes only what the
        // import writes.
        tr.commitRetaining();
        const QList<int> stale = staleEntries(review, seen);
        if (!stale.isEmpty()) {
            QHash<int, QString> names;
            for (const Matcher::Counterparty& c : seen.counterparties)
                names.insert(c.codigo, c.nome);
            QStringList messages;
            for (int code : stale) {
                // The title falls back to the bare code when `seen` has no such entry. Otherwise
                // it is the counterparty's name and the entry's day and month, trimmed.
                QString title = QString::number(code);
                for (const Matcher::Entry& e : seen.entries)
                    if (e.codigo == code)
                        title = (names.value(e.fornecedor).trimmed() + QLatin1Char(' ') +
                                 e.data.toString(QStringLiteral("dd/MM")))
                                    .trimmed();
                const QString message = QStringLiteral(
                                            "O título '%1' foi alterado ou apagado enquanto você "
                                            "conferia; a linha voltou para 'Precisa de atenção'.")
                                            .arg(title);
                // The review moves the rows that use this entry back, each with this message.
                review.withdrawEntry(code, message);
                messages << message;
            }
            result.staleEntries = int(stale.size());
            // Messages are joined with '\r', the separator the other multi-line messages here use.
            result.message = messages.join(QLatin1Char('\r'));
            return result;
        }
    } catch (const DatabaseError& e) {
        result.message =
            QStringLiteral("Não foi possível aplicar a importação. Nada foi gravado. Detalhe: ") +
            QString::fromUtf8(e.what());
        return result;
    }

    writes_ = 0;
    entries.disableControls();
    // While held, the entry rules commit nothing on their own, which keeps every write inside the
    // one transaction. Both paths release the hold before they commit or roll back.
    rules.holdCommits(true);
    try {
        write(review, source, seen, result);
        rules.holdCommits(false);
        tr.commitRetaining();
        // The commit is counted as the last write.
        wrote();
        result.applied = true;
    } catch (const std::exception& e) {
        rules.holdCommits(false);
        if (entries.editing())
            entries.cancel();
        try {
            tr.rollback();
        } catch (const std::exception&) {
            // The connection is gone: nothing was committed either way.
        }
        // The counts of a rolled-back import are dropped, so the message only reports the failure.
        result = Result();
        // An Abort means the ledger refused an entry or a touched entry was not found, and no
        // technical detail is shown for it.
        const bool refused = dynamic_cast<const Abort*>(&e) != nullptr;
        result.message =
            QStringLiteral("Não foi possível aplicar a importação. Nada foi gravado.") +
            (refused ? QString() : QStringLiteral(" Detalhe: ") + QString::fromUtf8(e.what()));
    }
    // Controls come back on both the success path and the failure path.
    entries.enableControls();
    try {
        // The ledger is reloaded after a rollback too, so it shows the database as it is now.
        ledger_.reload();
        ledger_.recomputeBalance();
    } catch (const std::exception&) {
        // The ledger shows the database as it is at the next reload.
    }
    if (result.applied) {
        // For example, 27 lines, 3 settled and 24 created give "Importação aplicada: 27 linhas · 3
        // títulos quitados ou vinculados · 24 lançamentos criados."
        result.message =
            QStringLiteral("Importação aplicada: %1 · %2 %3 · %4 %5.")
                .arg(result.lines == 1 ? QStringLiteral("1 linha")
                                       : QStringLiteral("%1 linhas").arg(result.lines))
                .arg(result.settled)
                .arg(result.settled == 1 ? QStringLiteral("título quitado ou vinculado")
                                         : QStringLiteral("títulos quitados ou vinculados"))
                .arg(result.created)
                .arg(result.created == 1 ? QStringLiteral("lançamento criado")
                                         : QStringLiteral("lançamentos criados"));
        if (result.textReplaced)
            result.message += QStringLiteral(
                "\rAlguns caracteres não cabem no banco de dados e foram trocados "
                "por '?'; o texto original fica guardado no extrato importado.");
    }
    return result;
}

void ImportApply::write(ReviewModel& review, const Source& source, const Matcher::Input& seen,
                        Result& result)
{
    using namespace Titulos;
    Database& db = dm_.IBDatabase;
    Transaction& tr = dm_.IBTransaction1;
    tr.ensureStarted();
    const Statement& st = *source.statement;
    const QMetaType textType = QMetaType::fromType<QString>();
    const QMetaType intType = QMetaType::fromType<int>();
    const QMetaType dateType = QMetaType::fromType<QDate>();

    // `rows` keeps the review's order and drives the main loop. `touched` lists the existing
    // entries that loop will change.
    QList<int> rows;
    QList<int> touched;
    for (int r = 0; r < review.rowCount(); ++r) {
        if (!recorded(review, r))
            continue;
        rows << r;
        const ReviewModel::Row& row = review.row(r);
        if (!row.ignored && touchesEntry(row.current.kind))
            touched << row.current.entry;
    }
    QHash<QString, QString> accountNames;
    for (const Matcher::Account& a : seen.accounts)
        accountNames.insert(QString::number(a.codigo), a.nome);

    UndoRecording journal(db, undoDescription(source.fileName, int(rows.size())), false);
    {
        QVariantList keys;
        for (int c : touched)
            keys << c;
        // The entries are recorded before any of them is changed, so an undo can restore them as
        // they were.
        journal.before(TABLE, CODIGO, keys);
    }
    // The values before the change are re-read inside this transaction. They drive the settle
    // logic and fill the ANTES_ columns.
    const QHash<int, Stored> before = readEntries(db, touched);
    ledger_.reach(touched);

    const int importId =
        db.selectValue(
              QStringLiteral("select gen_id(GEN_EXTRATO_IMPORTACAO_ID, 1) from RDB$DATABASE"))
            .toInt();
    {
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral(
            "insert into EXTRATO_IMPORTACAO (ID, CD_BANCO, ARQUIVO, SHA256, FORMATO, CODIFICACAO, "
            "DT_INICIO, DT_FIM, SALDO_BANCO, DT_SALDO, IMPORTADO_EM) values (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, current_timestamp)"));
        q.addBindValue(importId);
        q.addBindValue(source.account);
        // Texts are cut to their column widths so that a long value does not fail the insert.
        q.addBindValue(source.fileName.left(255));
        q.addBindValue(source.sha256);
        q.addBindValue(source.format.left(10));
        q.addBindValue(source.encoding.left(12));
        q.addBindValue(nullable(st.start, dateType));
        q.addBindValue(nullable(st.end, dateType));
        // Without a balance in the statement, both the balance and its date are stored as typed
        // nulls.
        q.addBindValue(st.hasBalance ? QVariant(Amounts::toDouble(st.balanceCents))
                                     : QVariant(QMetaType::fromType<double>()));
        q.addBindValue(st.hasBalance ? nullable(st.balanceDate, dateType) : QVariant(dateType));
        run(db, q);
        tr.noteWrite();
        journal.after(ExtratoImportacao::TABLE, ExtratoImportacao::ID, importId);
        wrote();
    }

    QSqlQuery paidOn(db.connection());
    paidOn.prepare(QStringLiteral("update TITULOS set DATA_LIQUIDACAO = ? where CODIGO = ?"));
    QSqlQuery line(db.connection());
    line.prepare(QStringLiteral(
        "insert into EXTRATO_LINHA (ID, IMPORTACAO, CD_BANCO, CHAVE, FITID, DATA, VALOR_CENTAVOS, "
        "TRNTYPE, TEXTO, SITUACAO, TITULO, TITULO_EXTRA, ANTES_EFETIVADO, ANTES_INTEGRALIZADO, "
        "ANTES_BANCO, ANTES_VALOR, ANTES_HISTORICO, ANTES_LIQUIDACAO) values (?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery rule(db.connection());
    rule.prepare(QStringLiteral(
        "merge into REGRA_TEXTO R using (select cast(? as varchar(150) character set UTF8) T, "
        "cast(? as integer) F, cast(? as char(1)) P from RDB$DATABASE) N "
        "on R.TEXTO_NORMAL = N.T and R.FORNECEDOR = N.F "
        "when matched then update set VEZES = coalesce(R.VEZES, 0) + 1, TIPO = N.P "
        "when not matched then insert (TEXTO_NORMAL, FORNECEDOR, TIPO, VEZES) "
        "values (N.T, N.F, N.P, 1)"));

    // The keys of the lines' rows, drawn from their generator at once.
    qint64 nextLineId =
        db.selectValue(QStringLiteral("select gen_id(GEN_EXTRATO_LINHA_ID, %1) from RDB$DATABASE")
                           .arg(rows.size()))
            .toLongLong() -
        rows.size();
    auto setPaidOn = [&](const QVariant& code, const QDate& date) {
        paidOn.addBindValue(date);
        paidOn.addBindValue(code);
        run(db, paidOn);
        tr.noteWrite();
    };
    // A refusal by the ledger throws Abort, which aborts the whole import.
    auto book = [&](const EntryValues& values) {
        QVariant code;
        if (!ledger_.book(values, &code))
            throw Abort();
        return code;
    };

    for (int r : rows) {
        const ReviewModel::Row& row = review.row(r);
        const Matcher::Candidate& c = row.current;
        const Statement::Line& l = row.line;
        // The line's sign picks the side: negative cents are a payment ('P'), anything else a
        // receipt ('R').
        const qint64 abs = l.cents < 0 ? -l.cents : l.cents;
        const bool pay = l.cents < 0;
        const QString tipo = pay ? QStringLiteral("P") : QStringLiteral("R");
        QVariant entry(intType), extra(intType);
        const Stored* was = nullptr;
        // Ignored rows keep 'I' and null entries. They get only their EXTRATO_LINHA row and teach
        // no rule, because learnFrom stays 0.
        QChar situation = QLatin1Char('I');
        int learnFrom = 0;
        if (!row.ignored) {
            situation = situationOf(c.kind);
            if (touchesEntry(c.kind)) {
                entry = c.entry;
                const auto found = before.constFind(c.entry);
                // A touched entry missing from the re-read aborts the whole import.
                if (found == before.constEnd())
                    throw Abort();
                was = &*found;
                learnFrom = was->fornecedor.toInt();
                EntryChanges changes;
                // A null BANCO counts as the cash box.
                const bool cashBox = was->banco.isNull() || was->banco.toInt() == Matcher::kCashBox;
                switch (c.kind) {
                    case Kind::Settle:
                    case Kind::SettleWithInterest:
                        changes.settled = QStringLiteral("S");
                        // The entry is moved to the imported account only when it is on another
                        // one.
                        if (was->banco.toInt() != source.account)
                            changes.account = source.account;
                        break;
                    case Kind::Partial:
                        // The sum is done in cents, so that repeated partial payments do not
                        // drift. For example, 150.00 plus a line of 4990 cents gives 19990 cents,
                        // stored as 199.90.
                        changes.settledAmount = Amounts::toDouble(
                            Amounts::fromDouble(was->integralizado.toDouble()) + abs);
                        if (was->banco.toInt() != source.account)
                            changes.account = source.account;
                        break;
                    case Kind::LinkManual:
                        // A manual link moves the entry only out of the cash box. Fee and transfer
                        // links change nothing.
                        if (cashBox)
                            changes.account = source.account;
                        break;
                    default:
                        break;
                }
                const bool changesSomething =
                    changes.settled || changes.settledAmount || changes.account;
                // settle is called only when something changes, but the payment date is always set
                // and the entry always counts as settled.
                if (changesSomething && !ledger_.settle(c.entry, changes))
                    throw Abort();
                setPaidOn(c.entry, l.date);
                journal.after(TABLE, CODIGO, c.entry);
                ++result.settled;
                wrote();
                // The interest becomes a separate settled entry on the same side as the bill, with
                // its history prefixed and cut to 150 characters.
                if (c.kind == Kind::SettleWithInterest && c.interestCents > 0) {
                    EntryValues interest;
                    interest.type = was->tipo;
                    const double amount = Amounts::toDouble(c.interestCents);
                    if (was->tipo.toString() == QLatin1String("R"))
                        interest.receiveAmount = amount;
                    else
                        interest.payAmount = amount;
                    interest.history =
                        (QStringLiteral("JUROS/MULTA - ") + was->historico.toString()).left(150);
                    interest.date = l.date;
                    interest.counterparty = was->fornecedor;
                    interest.account = source.account;
                    interest.settled = QStringLiteral("S");
                    extra = book(interest);
                    setPaidOn(extra, l.date);
                    journal.after(TABLE, CODIGO, extra);
                    ++result.created;
                    wrote();
                }
            } else if (c.kind == Kind::Fee) {
                // The first argument is 0 for a debit line and 1 for a credit line.
                entry = book(Accounts::feeValues(pay ? 0 : 1, l.date, Amounts::toDouble(abs),
                                                 source.account));
                setPaidOn(entry, l.date);
                journal.after(TABLE, CODIGO, entry);
                ++result.created;
                wrote();
            } else if (c.kind == Kind::Transfer) {
                const QVariant here = source.account, other = c.otherAccount;
                const QString hereName = accountNames.value(here.toString());
                const QString otherName = accountNames.value(other.toString());
                QVariant payment, receipt;
                // A debit line is money leaving this account, so this account is the paying side.
                // A credit line swaps the two accounts.
                if (pay)
                    accounts_.writeTransfer(here, hereName, other, otherName, l.date,
                                            Amounts::toDouble(abs), &payment, &receipt);
                else
                    accounts_.writeTransfer(other, otherName, here, hereName, l.date,
                                            Amounts::toDouble(abs), &payment, &receipt);
                // `entry` is the entry on this account's side, and `extra` is the one on the other
                // account.
                entry = pay ? payment : receipt;
                extra = pay ? receipt : payment;
                for (const QVariant& code : {entry, extra}) {
                    setPaidOn(code, l.date);
                    journal.after(TABLE, CODIGO, code);
                }
                // Both entries of the transfer count as created, but they share one numbered
                // write.
                result.created += 2;
                wrote();
            } else {  // a new entry
                bool replaced = false;
                EntryValues fresh;
                fresh.type = tipo;
                if (pay)
                    fresh.payAmount = Amounts::toDouble(abs);
                else
                    fresh.receiveAmount = Amounts::toDouble(abs);
                fresh.history = historyText(l.text, &replaced);
                result.textReplaced = result.textReplaced || replaced;
                fresh.date = l.date;
                fresh.counterparty = c.counterparty;
                fresh.account = source.account;
                fresh.settled = QStringLiteral("S");
                entry = book(fresh);
                setPaidOn(entry, l.date);
                journal.after(TABLE, CODIGO, entry);
                // The new entry's counterparty is the one that may learn a rule from this text.
                learnFrom = c.counterparty;
                ++result.created;
                wrote();
            }
        }

        // Each row takes the next of the ids reserved above.
        const QVariant lineId = ++nextLineId;
        line.addBindValue(lineId);
        line.addBindValue(importId);
        line.addBindValue(source.account);
        line.addBindValue(row.key);
        // An empty FITID or TRNTYPE is stored as a typed NULL, not as an empty string.
        line.addBindValue(
            nullable(l.fitid.isEmpty() ? QVariant() : QVariant(l.fitid.left(255)), textType));
        line.addBindValue(l.date);
        line.addBindValue(l.cents);
        line.addBindValue(
            nullable(l.trntype.isEmpty() ? QVariant() : QVariant(l.trntype.left(12)), textType));
        // The bank's text is stored as read, cut only to 400 characters, not to the 150 of
        // HISTORICO.
        line.addBindValue(l.text.left(400));
        line.addBindValue(QString(situation));
        line.addBindValue(entry);
        line.addBindValue(extra);
        // The ANTES_ columns record the prior state only for kinds that changed an existing entry.
        // ANTES_VALOR takes VALOR_PAGO on a payment line and VALOR_RECEBIDO on a receipt.
        if (was && (c.kind == Kind::Settle || c.kind == Kind::SettleWithInterest ||
                    c.kind == Kind::Partial || c.kind == Kind::LinkManual)) {
            line.addBindValue(nullable(was->efetivado, textType));
            line.addBindValue(nullable(was->integralizado, QMetaType::fromType<double>()));
            line.addBindValue(nullable(was->banco, intType));
            line.addBindValue(
                nullable(pay ? was->pago : was->recebido, QMetaType::fromType<double>()));
            line.addBindValue(nullable(was->historico, textType));
            line.addBindValue(nullable(was->liquidacao, dateType));
        } else {
            // The six typed nulls follow the same order as the ANTES_ columns.
            for (QMetaType t : {textType, QMetaType::fromType<double>(), intType,
                                QMetaType::fromType<double>(), textType, dateType})
                line.addBindValue(QVariant(t));
        }
        run(db, line);
        tr.noteWrite();
        journal.after(ExtratoLinha::TABLE, ExtratoLinha::ID, lineId);
        ++result.lines;
        wrote();

        // A link of this text to a counterparty teaches a rule (not the bank's own entries).
        const QString normal = TextNormalizer::normalize(l.text).left(150);
        // No rule is learned from ignored rows (learnFrom 0), from the kMovBancos counterparty,
        // from an empty text, or from any fee or transfer kind.
        if (learnFrom != 0 && learnFrom != Matcher::kMovBancos && !normal.isEmpty() &&
            c.kind != Kind::Fee && c.kind != Kind::Transfer && c.kind != Kind::LinkTransfer &&
            c.kind != Kind::LinkFee) {
            rule.addBindValue(normal);
            rule.addBindValue(learnFrom);
            rule.addBindValue(tipo);
            run(db, rule);
            tr.noteWrite();
            wrote();
        }
    }

    // The bank's ids of the account, so that its next file finds it at once.
    if (!st.accountId.isEmpty()) {
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral(
            "update or insert into CONTA_EXTRATO (BANKID, BRANCHID, ACCTID, CD_BANCO) values (?, "
            "?, ?, ?) matching (BANKID, BRANCHID, ACCTID)"));
        q.addBindValue(st.bankId.left(9));
        q.addBindValue(st.branchId.left(22));
        q.addBindValue(st.accountId.left(22));
        q.addBindValue(source.account);
        run(db, q);
        tr.noteWrite();
        wrote();
    }
    // A CSV file's mapping, for the next file with the same header.
    if (!source.csvProfile.header.isEmpty()) {
        QSqlQuery del(db.connection());
        del.prepare(
            QStringLiteral("delete from EXTRATO_PERFIL_CSV where CD_BANCO = ? and CABECALHO = ?"));
        del.addBindValue(source.account);
        del.addBindValue(source.csvProfile.header.left(1000));
        run(db, del);
        QSqlQuery ins(db.connection());
        ins.prepare(
            QStringLiteral("insert into EXTRATO_PERFIL_CSV (CD_BANCO, CABECALHO, "
                           "MAPEAMENTO, USADO_EM) values (?, ?, ?, current_timestamp)"));
        ins.addBindValue(source.account);
        ins.addBindValue(source.csvProfile.header.left(1000));
        ins.addBindValue(source.csvProfile.toText().left(1000));
        run(db, ins);
        tr.noteWrite();
        wrote();
    }
}
