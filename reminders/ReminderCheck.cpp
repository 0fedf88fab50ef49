/*
 * Builds the SQL that reads and writes reminder state in LEMBRETE against the open entries of
 * TITULOS, and runs it from a worker thread. The static read first deletes stale LEMBRETE rows and
 * folds the month totals in one transaction. In a second transaction it sums the overdue entries
 * (kept month totals plus the current month's days, less the snoozed ones), then lists the five
 * oldest and every entry in the window. Writes go through an UPDATE OR INSERT or a MERGE keyed on
 * the entry code. The object side queues every request onto context_'s thread, reopens the
 * connection when needed and runs one check at a time, keeping only the latest waiting one.
 */
#include "reminders/ReminderCheck.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <cmath>

namespace {

// The open entries by due date, as the index IX_TITULOS_ABERTO holds them; settled entries have
// no key there. The lower bound keeps the walk off those.
const char kOpenBetween[] = "IIF(T.EFETIVADO = 'S', NULL, T.DATA) BETWEEN ? AND ?";
// Bound as the first `?` of kOpenBetween whenever every open entry up to a day is wanted: the
// oldest overdue, listAll and the silencing ranges.
const QDate kEarliest(1, 1, 1);

// The entry's amount, to pay when it has one, otherwise to receive; what is still open of it in
// cents (an entry without an amount gives none and is never reminded).
const char kOpenCents[] =
    "(ROUND(IIF(T.VALOR_PAGO > 0, T.VALOR_PAGO, T.VALOR_RECEBIDO) * 100, 0) - "
    "ROUND(COALESCE(T.VALOR_INTEGRALIZADO, 0) * 100, 0))";

// Spliced with arg() into every statement, so each comparison with ROUND(L.VALOR_VISTO * 100, 0)
// meets the same expression; for example an amount of 120.50 with 20.00 integralized gives 12050 -
// 2000 = 10050 cents.
QString openCents()
{
    return QLatin1String(kOpenCents);
}

// Put off past `day` or silenced, as seen with the entry's present due date and open amount.
QString notSnoozed()
{
    // Takes a single `?`, the day, compared strictly: a snooze until the day itself no longer
    // hides the entry on that day. The LEMBRETE row only counts while its VENC_VISTO and cents
    // still match the entry, so a change in either shows the entry again.
    return QStringLiteral(
               "NOT EXISTS (SELECT 1 FROM LEMBRETE L WHERE L.TITULO = T.CODIGO AND "
               "L.VENC_VISTO = T.DATA AND ROUND(L.VALOR_VISTO * 100, 0) = %1 AND "
               "(L.SILENCIADO = 'S' OR L.ADIADO_ATE > ?))")
        .arg(openCents());
}

QString payablesOnly(bool receivables)
{
    // Empty when receivables are wanted too; otherwise only entries with a positive VALOR_PAGO,
    // the same test readEntries uses to tell a payable from a receivable.
    return receivables ? QString() : QStringLiteral(" AND T.VALOR_PAGO > 0");
}

// readEntries reads these columns by position: 0 to 7 are the entry and its counterparty, 8 to 12
// its LEMBRETE row, so the order must stay. The text ends in WHERE so that a condition can follow
// directly, and oldestOverdueStatement cuts its first six characters to put FIRST 5 after SELECT.
const char kEntryColumns[] =
    "SELECT T.CODIGO, T.DATA, T.VALOR_PAGO, T.VALOR_RECEBIDO, T.VALOR_INTEGRALIZADO, "
    "T.EFETIVADO, F.NOME, T.HISTORICO, L.TITULO, L.ADIADO_ATE, L.SILENCIADO, L.VENC_VISTO, "
    "L.VALOR_VISTO FROM TITULOS T LEFT JOIN FORNECEDOR F ON F.CODIGO = T.FORNECEDOR "
    "LEFT JOIN LEMBRETE L ON L.TITULO = T.CODIGO WHERE ";

// Prepares the statement, binds `binds` positionally in their order and executes, turning either
// failure into the exception db.error builds. Every caller walks the result once with next(),
// hence forward-only; the value from db.call() is kept until the statement has run.
QSqlQuery run(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    const auto call = db.call();
    if (!q.prepare(sql))
        throw db.error(q.lastError());
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw db.error(q.lastError());
    return q;
}

// Drops trailing spaces only, so values that come back padded, such as the 'S' flags, compare
// equal to plain strings.
QString text(const QVariant& v)
{
    QString t = v.toString();
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// Reads the rows of a statement of kEntryColumns into `out`.
void readEntries(Database& db, QSqlQuery& q, ReminderRead& out)
{
    // Kept alive while the rows are fetched, as run keeps it while executing.
    const auto call = db.call();
    while (q.next()) {
        ReminderEntry e;
        e.code = q.value(0).toInt();
        e.due = q.value(1).toDate();
        const double pay = q.value(2).toDouble();
        // The same rule as kOpenCents: a positive VALOR_PAGO makes a payable; zero, a negative
        // value or a NULL (read as 0) makes a receivable.
        e.receivable = !(pay > 0);
        e.amount = e.receivable ? q.value(3).toDouble() : pay;
        e.settled = q.value(4).toDouble();
        e.flag = text(q.value(5));
        e.counterparty = text(q.value(6));
        e.history = text(q.value(7));
        out.entries.push_back(e);
        // Column 8 is the LEMBRETE key; NULL means the left join found no row, so no snooze is
        // pushed for that entry.
        if (!q.value(8).isNull()) {
            ReminderSnooze z;
            z.entry = e.code;
            z.until = q.value(9).toDate();
            z.silenced = text(q.value(10)) == QLatin1String("S");
            z.dueSeen = q.value(11).toDate();
            z.remainingSeen = q.value(12).toDouble();
            out.snoozes.push_back(z);
        }
    }
    // next() also returns false when a fetch fails, so the error is checked to tell that apart
    // from the end of the rows.
    if (q.lastError().isValid())
        throw db.error(q.lastError());
}

// Runs `work` in a transaction of its own, committed at its end and rolled back on failure.
template <class Work>
void inTransaction(Database& db, Work work)
{
    // A transaction already open on this connection is committed first, so the work starts in a
    // fresh one.
    Transaction& tr = db.transaction();
    if (tr.inTransaction())
        tr.commit();
    tr.start();
    try {
        work();
        tr.commit();
    } catch (...) {
        // A failing rollback is swallowed so that the original exception is the one rethrown.
        try {
            tr.rollback();
        } catch (const std::exception&) {
            // The connection is gone; the engine drops the transaction itself.
        }
        throw;
    }
}

// Keyed on TITULO, so it replaces the entry's single row, silenced or not. Binds in order: entry,
// until, silenced flag, due date seen, open amount seen in currency units.
const char kUpsert[] =
    "UPDATE OR INSERT INTO LEMBRETE (TITULO, ADIADO_ATE, SILENCIADO, VENC_VISTO, VALOR_VISTO, "
    "ALTERADO_EM) VALUES (?, ?, ?, ?, ?, CURRENT_TIMESTAMP) MATCHING (TITULO)";

// Every open entry due in [from, to] with an open amount, put off until `until` or silenced,
// as it is now. Entries silenced already stay silenced.
void snoozeRange(Database& db, const QDate& from, const QDate& to, bool receivables,
                 const QVariant& until, bool silenced)
{
    // Binds in order: the two dates of the range, then until and flag for the update branch, then
    // the same two for the insert branch. The source divides the open cents back by 100e0, and
    // VALOR_VISTO rounds back to those cents when compared later. Matched rows already silenced
    // are left alone.
    const QString sql =
        QStringLiteral(
            "MERGE INTO LEMBRETE L USING (SELECT T.CODIGO, T.DATA, %1 / 100e0 AS ABERTO "
            "FROM TITULOS T WHERE %2 AND %1 > 0%3) S ON L.TITULO = S.CODIGO "
            "WHEN MATCHED AND L.SILENCIADO IS DISTINCT FROM 'S' THEN UPDATE SET "
            "ADIADO_ATE = ?, SILENCIADO = ?, VENC_VISTO = S.DATA, VALOR_VISTO = S.ABERTO, "
            "ALTERADO_EM = CURRENT_TIMESTAMP "
            "WHEN NOT MATCHED THEN INSERT (TITULO, ADIADO_ATE, SILENCIADO, VENC_VISTO, "
            "VALOR_VISTO, ALTERADO_EM) VALUES (S.CODIGO, ?, ?, S.DATA, S.ABERTO, "
            "CURRENT_TIMESTAMP)")
            .arg(openCents(), QLatin1String(kOpenBetween), payablesOnly(receivables));
    // A null string when not silencing, so SILENCIADO ends up NULL, which the statements treat as
    // not silenced.
    const QVariant flag =
        silenced ? QVariant(QStringLiteral("S")) : QVariant(QMetaType(QMetaType::QString));
    run(db, sql, {from, to, until, flag, until, flag});
}

int monthKey(const QDate& d)
{
    // A day in month 3 of year 7 gives 703; with month below 100 the keys sort in calendar order,
    // as the MES < ? of monthTotalsStatement needs.
    return d.year() * 100 + d.month();
}

// The rows the trigger adds to ABERTOS_MES are folded into one per month and kind once they are
// many. The rows deleted are those this transaction sees; a row another transaction adds
// meanwhile is left for the next time.
void foldMonthTotals(Database& db)
{
    // At or below this many rows the table is left as it is. Above it, each (MES, RECEBER) group
    // is replaced by one row holding its sums, so the month totals stay cheap to read.
    const int kFoldAbove = 2000;
    QSqlQuery count = run(db, QStringLiteral("SELECT COUNT(*) FROM ABERTOS_MES"), {});
    if (!count.next() || count.value(0).toInt() <= kFoldAbove)
        return;
    QSqlQuery sums = run(db,
                         QStringLiteral("SELECT MES, RECEBER, SUM(QUANTIDADE), SUM(CENTAVOS) FROM "
                                        "ABERTOS_MES GROUP BY MES, RECEBER"),
                         {});
    std::vector<QVariantList> rows;
    // Groups whose count and cents both sum to zero add nothing and are not written back.
    while (sums.next())
        if (sums.value(2).toLongLong() != 0 || sums.value(3).toLongLong() != 0)
            rows.push_back({sums.value(0), sums.value(1), sums.value(2), sums.value(3)});
    // Every row is read before the DELETE and written back after it; read runs this inside
    // inTransaction, so a failure in between rolls the deletion back.
    run(db, QStringLiteral("DELETE FROM ABERTOS_MES"), {});
    for (const QVariantList& row : rows)
        run(db,
            QStringLiteral("INSERT INTO ABERTOS_MES (MES, RECEBER, QUANTIDADE, CENTAVOS) VALUES "
                           "(?, ?, ?, ?)"),
            row);
}

}  // namespace

// Bound with the day. A row goes when it is not silenced and has no snooze day or one that has
// come, or when its entry is gone, settled, or no longer has the due date and open cents the row
// saw. A silenced row of an unchanged entry stays.
QString ReminderCheck::cleanupStatement()
{
    return QStringLiteral(
               "DELETE FROM LEMBRETE L WHERE (L.SILENCIADO IS DISTINCT FROM 'S' AND "
               "(L.ADIADO_ATE IS NULL OR L.ADIADO_ATE <= ?)) OR NOT EXISTS (SELECT 1 FROM "
               "TITULOS T WHERE T.CODIGO = L.TITULO AND T.EFETIVADO IS DISTINCT FROM 'S' AND "
               "T.DATA = L.VENC_VISTO AND ROUND(L.VALOR_VISTO * 100, 0) = %1)")
        .arg(openCents());
}

// Bound with the monthKey of the month holding the last day certainly overdue, so only whole
// earlier months are summed; RECEBER = 'S' marks the receivables' totals in read.
QString ReminderCheck::monthTotalsStatement()
{
    return QStringLiteral(
        "SELECT RECEBER, SUM(QUANTIDADE), SUM(CENTAVOS) FROM ABERTOS_MES WHERE MES < ? "
        "GROUP BY RECEBER");
}

// Binds: the first day of that month, then the day. It counts the entries due before that month
// that a row still in force hides, and read subtracts them from the month totals. Columns:
// payables count, payables cents, receivables count, receivables cents.
QString ReminderCheck::snoozedTotalsStatement()
{
    return QStringLiteral(
               "SELECT SUM(IIF(T.VALOR_PAGO > 0, 1, 0)), SUM(IIF(T.VALOR_PAGO > 0, %1, 0)), "
               "SUM(IIF(T.VALOR_PAGO > 0, 0, 1)), SUM(IIF(T.VALOR_PAGO > 0, 0, %1)) "
               "FROM LEMBRETE L JOIN TITULOS T ON T.CODIGO = L.TITULO WHERE T.DATA < ? AND "
               "T.EFETIVADO IS DISTINCT FROM 'S' AND %1 > 0 AND L.VENC_VISTO = T.DATA AND "
               "ROUND(L.VALOR_VISTO * 100, 0) = %1 AND (L.SILENCIADO = 'S' OR L.ADIADO_ATE > ?)")
        .arg(openCents());
}

// Binds: first and last day of the span, then the day for notSnoozed; its columns are laid out as
// in snoozedTotalsStatement. In read the span runs from the month's first day to the last day
// certainly overdue.
QString ReminderCheck::overdueTotalsStatement()
{
    return QStringLiteral(
               "SELECT SUM(IIF(T.VALOR_PAGO > 0, 1, 0)), SUM(IIF(T.VALOR_PAGO > 0, %1, 0)), "
               "SUM(IIF(T.VALOR_PAGO > 0, 0, 1)), SUM(IIF(T.VALOR_PAGO > 0, 0, %1)) "
               "FROM TITULOS T WHERE %2 AND %1 > 0 AND %3")
        .arg(openCents(), QLatin1String(kOpenBetween), notSnoozed());
}

// The ORDER BY repeats kOpenBetween's expression so that the index order serves it. Binds:
// earliest day, last day, then the day for notSnoozed.
QString ReminderCheck::oldestOverdueStatement(bool receivables)
{
    // Walked in the index's order: the engine stops at the fifth.
    return QStringLiteral("SELECT FIRST 5") + QLatin1String(kEntryColumns).mid(6) +
           QLatin1String(kOpenBetween) + QStringLiteral(" AND ") + openCents() +
           QStringLiteral(" > 0 AND ") + notSnoozed() + payablesOnly(receivables) +
           QStringLiteral(" ORDER BY IIF(T.EFETIVADO = 'S', NULL, T.DATA)");
}

// Binds: first and last due day. Snoozed and silenced entries come through with their LEMBRETE
// rows, and the reader decides what to show.
QString ReminderCheck::windowStatement(bool receivables)
{
    return QLatin1String(kEntryColumns) + QLatin1String(kOpenBetween) + QStringLiteral(" AND ") +
           openCents() + QStringLiteral(" > 0") + payablesOnly(receivables);
}

// The cleanup commits in its own transaction first, so the totals and lists then read only
// LEMBRETE rows that still hold.
ReminderRead ReminderCheck::read(Database& db, const Request& r)
{
    ReminderRead out;
    out.day = r.day;
    // With the day as t this is t - 8, and the window starts at t - 7, so the oldest list and the
    // window never share an entry.
    const QDate before = r.day.addDays(-8);  // the last day certainly overdue
    inTransaction(db, [&] {
        // LEMBRETE rows that no longer say anything: of entries deleted, settled or changed since
        // they were seen, and snoozes whose day has come.
        run(db, cleanupStatement(), {r.day});
        foldMonthTotals(db);
    });
    inTransaction(db, [&] {
        // The months before the last day certainly overdue from the kept totals, that month's
        // days up to it from the entries, less what is put off or silenced.
        const QDate monthStart(before.year(), before.month(), 1);
        QSqlQuery months = run(db, monthTotalsStatement(), {monthKey(monthStart)});
        while (months.next()) {
            const bool receive = text(months.value(0)) == QLatin1String("S");
            (receive ? out.unlisted.receivables : out.unlisted.payables) += months.value(1).toInt();
            (receive ? out.unlisted.receivablesAmount : out.unlisted.payablesAmount) +=
                months.value(2).toDouble() / 100;
        }
        // Each totals statement returns one aggregate row; when nothing matches its SUMs are NULL
        // and read as 0, so adding them changes nothing.
        auto addTotals = [&](QSqlQuery& q, int sign) {
            if (!q.next())
                return;
            out.unlisted.payables += sign * q.value(0).toInt();
            out.unlisted.payablesAmount += sign * q.value(1).toDouble() / 100;
            out.unlisted.receivables += sign * q.value(2).toInt();
            out.unlisted.receivablesAmount += sign * q.value(3).toDouble() / 100;
        };
        QSqlQuery days = run(db, overdueTotalsStatement(), {monthStart, before, r.day});
        addTotals(days, 1);
        QSqlQuery snoozed = run(db, snoozedTotalsStatement(), {monthStart, r.day});
        addTotals(snoozed, -1);
        QSqlQuery oldest =
            run(db, oldestOverdueStatement(r.receivables), {kEarliest, before, r.day});
        readEntries(db, oldest, out);
        // The oldest are listed: they leave the totals of the unlisted.
        for (const ReminderEntry& e : out.entries) {
            const double open = double(e.remainingCents()) / 100;
            if (e.receivable) {
                --out.unlisted.receivables;
                out.unlisted.receivablesAmount -= open;
            } else {
                --out.unlisted.payables;
                out.unlisted.payablesAmount -= open;
            }
        }
        // Binds t - 7 and t + days; with the default 3 that covers the week just past through
        // three days ahead, snoozed entries included.
        QSqlQuery window =
            run(db, windowStatement(r.receivables), {r.day.addDays(-7), r.day.addDays(r.days)});
        // Appended after the oldest, so entries holds the five oldest first and then the window's,
        // and snoozes follows the same order.
        readEntries(db, window, out);
    });
    return out;
}

ReminderRead ReminderCheck::listAll(Database& db, const Request& r)
{
    // A single read from the earliest day up to day + days, with no totals and no cleanup.
    ReminderRead out;
    out.day = r.day;
    inTransaction(db, [&] {
        QSqlQuery q = run(db, windowStatement(r.receivables), {kEarliest, r.day.addDays(r.days)});
        readEntries(db, q, out);
    });
    return out;
}

// When the notification covered the unlisted overdue, every open entry due by day - 8 is put off
// in one MERGE, payables only unless it covered receivables. Each listed item is then written with
// its own due date and amount, and the null flag clears any silence on it.
void ReminderCheck::snoozeNotified(Database& db, const ReminderNotification& n, const QDate& day,
                                   const QDate& until)
{
    inTransaction(db, [&] {
        if (n.coversUnlisted)
            snoozeRange(db, kEarliest, day.addDays(-8), n.coversReceivables, until, false);
        for (const ReminderItem& i : n.items)
            run(db, QLatin1String(kUpsert),
                {i.code, until, QVariant(QMetaType(QMetaType::QString)), i.due,
                 double(i.remainingCents) / 100});
    });
}

// Silencing writes a null ADIADO_ATE with 'S'; postponing writes `until` with a null flag, so a
// row is either silenced or put off, not both.
void ReminderCheck::setSnooze(Database& db, int entry, const QDate& due, qint64 remainingCents,
                              const QDate& until, bool silenced)
{
    inTransaction(db, [&] {
        run(db, QLatin1String(kUpsert),
            {entry, silenced ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(until),
             silenced ? QVariant(QStringLiteral("S")) : QVariant(QMetaType(QMetaType::QString)),
             due, double(remainingCents) / 100});
    });
}

// The range ends the day before `before` and takes payables only; snoozeRange leaves rows already
// silenced as they are.
void ReminderCheck::silenceOverdueBefore(Database& db, const QDate& before)
{
    inTransaction(db, [&] {
        snoozeRange(db, kEarliest, before.addDays(-1), false, QVariant(QMetaType(QMetaType::QDate)),
                    true);
    });
}

// One DELETE per entry, all in one transaction, so a failure leaves every row as it was.
void ReminderCheck::forget(Database& db, const std::vector<int>& entries)
{
    inTransaction(db, [&] {
        for (int e : entries)
            run(db, QStringLiteral("DELETE FROM LEMBRETE WHERE TITULO = ?"), {e});
    });
}

// ---------------------------------------------------------------------------------------------

ReminderCheck::ReminderCheck(QObject* parent)
    : QObject(parent), thread_(new QThread(this)), context_(new QObject)
{
    // Registered so that ReminderRead can be carried by queued signal connections across threads.
    qRegisterMetaType<ReminderRead>();
    // Named after this object's address, so two instances never share a connection name.
    connectionName_ = QStringLiteral("reminders-%1").arg(quintptr(this), 0, 16);
    context_->moveToThread(thread_);
    // context_ has no parent; it is deleted on its own thread once the thread finishes.
    connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_->setObjectName(QStringLiteral("reminders"));
    thread_->start();
}

ReminderCheck::~ReminderCheck()
{
    // Drops the connection on the worker thread and waits for it; only then is the thread stopped
    // and joined.
    closeAndWait();
    thread_->quit();
    thread_->wait();
}

void ReminderCheck::post(const QString& databaseName, std::function<void(Database&)> work,
                         std::function<void()> after)
{
    // The fallback name is read here, on the caller's thread, not inside the lambda on the worker.
    const QString name = databaseName.isEmpty() ? databaseName_ : databaseName;
    QMetaObject::invokeMethod(context_, [this, name, work = std::move(work), after] {
        bool opening = false;
        try {
            // Runs on context_'s thread, in the order of posting. The connection is reopened when
            // there is none, when it is closed or when it is on another database. Any exception
            // resets db_ and emits failed, and a failure while opening always counts as a lost
            // connection.
            if (!db_ || !db_->isOpen() || db_->databaseName() != name) {
                opening = true;
                // The old connection goes before the new one is made, since both use
                // connectionName_.
                db_.reset();
                auto db = std::make_unique<Database>(connectionName_);
                db->open(name);
                db_ = std::move(db);
                opening = false;
            }
            work(*db_);
        } catch (const std::exception& e) {
            const auto* dbError = dynamic_cast<const DatabaseError*>(&e);
            const bool lost = opening || (dbError && dbError->connectionLost());
            // A connection that failed once is opened anew for the next request.
            db_.reset();
            emit failed(dbError ? dbError->text() : QString::fromUtf8(e.what()), lost);
        }
        // Queued back to this object's thread whether the work succeeded or failed, so running_ is
        // cleared in either case.
        if (after)
            QMetaObject::invokeMethod(this, after, Qt::QueuedConnection);
    });
}

void ReminderCheck::check(const QString& databaseName, const Request& request)
{
    // A newer request overwrites any waiting one, so of several only the last runs.
    if (running_) {
        waiting_ = std::make_pair(databaseName, request);
        return;
    }
    startCheck(databaseName, request);
}

void ReminderCheck::startCheck(const QString& databaseName, const Request& request)
{
    running_ = true;
    databaseName_ = databaseName;
    // The answer is handed back on the window's side, where the next waiting request starts.
    auto done = [this] {
        running_ = false;
        if (waiting_) {
            // exchange empties waiting_ before the next check starts, so a request made meanwhile
            // becomes the new waiting one.
            const auto next = *std::exchange(waiting_, std::nullopt);
            startCheck(next.first, next.second);
        }
    };
    post(
        databaseName, [this, request](Database& db) { emit checked(read(db, request)); }, done);
}

void ReminderCheck::snoozeNotified(const ReminderNotification& n, const QDate& day,
                                   const QDate& until)
{
    post(QString(), [this, n, day, until](Database& db) {
        snoozeNotified(db, n, day, until);
        emit written();
    });
}

void ReminderCheck::postpone(int entry, const QDate& due, qint64 remainingCents, const QDate& until)
{
    post(QString(), [this, entry, due, remainingCents, until](Database& db) {
        setSnooze(db, entry, due, remainingCents, until, false);
        emit written();
    });
}

void ReminderCheck::silence(int entry, const QDate& due, qint64 remainingCents)
{
    post(QString(), [this, entry, due, remainingCents](Database& db) {
        setSnooze(db, entry, due, remainingCents, QDate(), true);
        emit written();
    });
}

void ReminderCheck::remindAgain(int entry)
{
    // Deleting the row ends a postponement and a silence alike; it is answered by written, like
    // forget.
    forget(std::vector<int>{entry});
}

void ReminderCheck::silenceOverdueBefore(const QDate& before)
{
    post(QString(), [this, before](Database& db) {
        silenceOverdueBefore(db, before);
        emit written();
    });
}

void ReminderCheck::forget(const std::vector<int>& entries)
{
    post(QString(), [this, entries](Database& db) {
        forget(db, entries);
        emit written();
    });
}

void ReminderCheck::listAll(const Request& request)
{
    post(QString(), [this, request](Database& db) { emit listed(listAll(db, request)); });
}

void ReminderCheck::close()
{
    // Queued behind the work already posted, so it runs after that work.
    QMetaObject::invokeMethod(context_, [this] {
        db_.reset();
        emit closed();
    });
}

void ReminderCheck::closeAndWait()
{
    // Drops a pending check, then blocks until the thread has run everything queued before and
    // reset the connection. A blocking queued call made from context_'s own thread would deadlock.
    waiting_.reset();
    QMetaObject::invokeMethod(
        context_, [this] { db_.reset(); }, Qt::BlockingQueuedConnection);
}
