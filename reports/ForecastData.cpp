/*
 * Reads the forecast's input from the database on a worker thread and hands it to
 * Forecast::compute. The statement builders cover a window from a week before today to 180 days
 * after it: open entries inside it are read as rows, the rest of the open entries as per-account
 * sums, and settled parts after today as rows. read runs them in a fixed order on one connection,
 * optionally fetching the balances on a second connection at the same time. ForecastData owns a
 * thread and a worker object that load and loadOverdue queue their work onto. A generation counter
 * makes results from a superseded load, or from one made before close, get dropped.
 */
#include "reports/ForecastData.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/DirectSelect.h"
#include "storage/ServerWatch.h"
#include "storage/StatementRows.h"

#include <QThread>

#include <set>

namespace {

using Row = AccountBalance::Row;

// A date literal for the statements: "date " followed by AccountBalance::dateSql's text.
QString date(const QDate& d)
{
    return QStringLiteral("date ") + AccountBalance::dateSql(d);
}

// The open entries' index expression: the due date of an entry not settled.
const QString kOpenDue = QStringLiteral("IIF(EFETIVADO = 'S', NULL, DATA)");

// Runs one select and hands each row over, counting it.
void select(Database& db, const QString& sql, std::atomic<int>* count,
            const std::function<void(const Row&)>& take)
{
    // The count may be null; it is bumped before the select runs, so a statement that throws is
    // still counted.
    if (count)
        ++*count;
    StatementRows::each(db, sql, take);
}

// The remaining parts of an open entry in a statement (see AccountBalance::parts): the settled
// amount covers the pay column first, then the receive column.
QString toPaySql()
{
    // Cents still to pay: the pay column minus the settled amount, floored at zero, with
    // non-positive columns taken as zero. Example: VALOR_PAGO 100,00 and VALOR_INTEGRALIZADO 30,00
    // give 70,00 to pay.
    return QStringLiteral(
               "maxvalue(iif(VALOR_PAGO > 0, %1, 0) - iif(VALOR_INTEGRALIZADO > 0, %2, 0), 0)")
        .arg(AccountBalance::centsSql(QStringLiteral("VALOR_PAGO")),
             AccountBalance::centsSql(QStringLiteral("VALOR_INTEGRALIZADO")));
}

QString toReceiveSql()
{
    // Only what the settled amount leaves after covering the pay column reduces the receive
    // column. Example: pay 100, settled 130, receive 50 leaves 30 over, so 20 to receive; with
    // settled 80 nothing is left over and 50 remain.
    return QStringLiteral(
               "maxvalue(iif(VALOR_RECEBIDO > 0, %1, 0) - maxvalue(iif(VALOR_INTEGRALIZADO > 0, "
               "%2, 0) - iif(VALOR_PAGO > 0, %3, 0), 0), 0)")
        .arg(AccountBalance::centsSql(QStringLiteral("VALOR_RECEBIDO")),
             AccountBalance::centsSql(QStringLiteral("VALOR_INTEGRALIZADO")),
             AccountBalance::centsSql(QStringLiteral("VALOR_PAGO")));
}

// Numbers the instances so each one's connections get their own names.
int connectionCounter = 0;

}  // namespace

// Settled entries yield NULL through kOpenDue and never match, so only open entries due from
// `from` to `to` (both ends included) come back.
QString ForecastData::openEntriesStatement(const QDate& from, const QDate& to)
{
    return QStringLiteral("select %1 from TITULOS where %2 between %3 and %4")
        .arg(AccountBalance::entryColumns(), kOpenDue, date(from), date(to));
}

// With the same from and to, this complements openEntriesStatement: an open entry is either a row
// there or part of these sums, never both. The count columns count rows with a positive part to
// pay, a positive part to receive, or either.
QString ForecastData::openSumsStatement(const QDate& from, const QDate& to)
{
    // GRUPO 0: due before `from`; 1: after `to`; 2: without a due date.
    return QStringLiteral(
               "select CONTA, GRUPO, sum(TP), sum(iif(TP > 0, 1, 0)), sum(TR), "
               "sum(iif(TR > 0, 1, 0)), sum(iif(TP > 0 or TR > 0, 1, 0))\n"
               "from (select coalesce(BANCO, 1) as CONTA, iif(DATA is null, 2, iif(DATA < %3, 0, "
               "1)) as GRUPO, %1 as TP, %2 as TR from TITULOS\n"
               " where %5 < %3 or %5 > %4 or (DATA is null and (EFETIVADO <> 'S' or EFETIVADO is "
               "null)))\n"
               "group by CONTA, GRUPO")
        .arg(toPaySql(), toReceiveSql(), date(from), date(to), kOpenDue);
}

// Settled entries dated from tomorrow through `to`.
QString ForecastData::settledEntriesStatement(const QDate& today, const QDate& to)
{
    return QStringLiteral("select %1 from TITULOS where DATA between %2 and %3 and EFETIVADO = 'S'")
        .arg(AccountBalance::entryColumns(), date(today.addDays(1)), date(to));
}

// Entries by settlement date, from tomorrow through `to`, whatever their due date.
QString ForecastData::paidLaterStatement(const QDate& today, const QDate& to)
{
    return QStringLiteral("select %1 from TITULOS where DATA_LIQUIDACAO between %2 and %3")
        .arg(AccountBalance::entryColumns(), date(today.addDays(1)), date(to));
}

// The column order is the one read indexes. A null BANCO becomes account 1, as elsewhere.
QString ForecastData::standardEntriesStatement()
{
    return QStringLiteral(
        "select CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, coalesce(BANCO, 1), "
        "PARCELAS, PARCELA_ATUAL from TITULOS_FIXOS");
}

// Starts at the first day of this month, not today, so entries already produced for this month are
// found.
QString ForecastData::marksStatement(const QDate& from, const QDate& to)
{
    return QStringLiteral(
               "select FORNECEDOR, TIPO, DATA, HISTORICO from TITULOS where DATA between %1 and %2 "
               "and HISTORICO containing ' Ref '")
        .arg(date(from), date(to));
}

// Open entries due strictly before the stored date on one account. Account 1 also takes a null
// BANCO: account 1 gives "(BANCO = 1 or BANCO is null)", account 3 gives "(BANCO = 3)".
QString ForecastData::overdueStatement(const QDate& today, int account)
{
    return QStringLiteral("select %1 from TITULOS where %2 < %3 and (BANCO = %4%5)")
        .arg(AccountBalance::entryColumns(), kOpenDue, date(today))
        .arg(account)
        .arg(account == 1 ? QStringLiteral(" or BANCO is null") : QString());
}

QString ForecastData::counterpartiesStatement()
{
    return QStringLiteral("select CODIGO, NOME from FORNECEDOR");
}

namespace {

// The window every read uses. monthStart only bounds the marks.
struct Range {
    QDate from, to, monthStart;
    explicit Range(const QDate& today)
        : from(today.addDays(-Forecast::kCertainlyOverdueDays)),
          to(today.addDays(Forecast::kLongestHorizon)),
          monthStart(today.year(), today.month(), 1)
    {
    }
};

}  // namespace

// The statements read may run for this day. paidLater is listed only when asked for; read runs
// that one last, and only when the balance rows count entries paid later.
QStringList ForecastData::statements(const QDate& today, const std::vector<AccountRow>& accounts,
                                     bool paidLater)
{
    const Range r(today);
    QStringList list{
        AccountBalance::accountsStatement(),        counterpartiesStatement(),
        AccountBalance::statement(today, accounts), openSumsStatement(r.from, r.to),
        openEntriesStatement(r.from, r.to),         settledEntriesStatement(today, r.to)};
    if (paidLater)
        list << paidLaterStatement(today, r.to);
    list << standardEntriesStatement() << marksStatement(r.monthStart, r.to);
    return list;
}

ForecastInput ForecastData::read(Database& db, const QDate& today, std::atomic<int>* statements,
                                 Database* beside)
{
    const Range range(today);
    ForecastInput in;
    in.today = today;
    select(db, AccountBalance::accountsStatement(), statements,
           [&](const Row& row) { in.accounts.push_back(AccountBalance::accountFrom(row)); });
    select(db, counterpartiesStatement(), statements,
           [&](const Row& row) { in.counterparties.insert(row(0).toInt(), row(1).toString()); });

    // The balances: started on the second connection, whose own thread fetches them while the
    // reads below run here; taken at the end.
    std::map<int, Balance> sums;
    // Set by AccountBalance::addSums while the balance rows are taken; above zero it makes read
    // run paidLaterStatement at the end.
    int paidLater = 0;
    const QString balanceSql = AccountBalance::statement(today, in.accounts);
    const auto takeSums = [&](const Row& row) { AccountBalance::addSums(row, sums, &paidLater); };
    std::unique_ptr<DirectSelect> balances;
    // The second connection is used only when it exists and DirectSelect can run the statement
    // there; otherwise the balances are read here, synchronously.
    if (beside && DirectSelect::usable(*beside)) {
        balances = std::make_unique<DirectSelect>(*beside, balanceSql);
        if (!balances->supported())
            balances.reset();
    }
    if (!balances)
        select(db, balanceSql, statements, takeSums);

    // The select groups by account and group, so each pair arrives once and the fields are
    // assigned, not added.
    select(db, openSumsStatement(range.from, range.to), statements, [&](const Row& row) {
        OpenSums& s = in.sums[row(0).toInt()];
        switch (row(1).toInt()) {
            case 0:
                s.overduePay = row(2).toLongLong();
                s.overduePayCount = row(3).toInt();
                s.overdueReceive = row(4).toLongLong();
                s.overdueReceiveCount = row(5).toInt();
                break;
            case 1:
                s.beyond = row(6).toInt();
                break;
            default:
                s.undated = row(6).toInt();
        }
    });

    // Entry codes already taken: a later statement's copy of an entry is skipped, so the first
    // statement to return it wins.
    std::set<int> read;
    const auto keep = [&](const Row& row) {
        EntryRow e = AccountBalance::entryFrom(row);
        if (read.insert(e.code).second)
            in.entries.push_back(std::move(e));
    };
    select(db, openEntriesStatement(range.from, range.to), statements, keep);
    select(db, settledEntriesStatement(today, range.to), statements, keep);
    select(db, standardEntriesStatement(), statements, [&](const Row& row) {
        StandardEntryRow s;
        s.code = row(0).toInt();
        s.counterparty = row(1).toInt();
        s.type = row(2).toString().trimmed();
        s.date = row(3).toDate();
        // A null VALOR_PAGO leaves the amount empty. An amount cents() rejects is kept but flagged
        // tooLarge.
        if (!row(4).isNull()) {
            bool ok = true;
            s.amount = AccountBalance::cents(row(4).toDouble(), &ok);
            s.tooLarge = !ok;
        }
        s.history = row(5).toString();
        s.account = row(6).toInt();
        if (!row(7).isNull())
            s.instalments = row(7).toInt();
        s.currentInstalment = row(8).toInt();
        in.standardEntries.push_back(std::move(s));
    });
    select(db, marksStatement(range.monthStart, range.to), statements, [&](const Row& row) {
        in.marks.push_back(
            {row(0).toInt(), row(1).toString().trimmed(), row(2).toDate(), row(3).toString()});
    });

    // The direct select is drained only after the other reads and counted as one statement. The
    // lambda adapts its values to the Row interface addSums takes.
    if (balances) {
        if (statements)
            ++*statements;
        const Row row = [&](int column) { return balances->value(column); };
        while (balances->next())
            takeSums(row);
        balances.reset();
    }
    // Needs every balance row, so it waits until the direct select has been drained.
    in.balances = AccountBalance::withOpenings(in.accounts, sums);
    if (paidLater > 0)
        select(db, paidLaterStatement(today, range.to), statements, [&](const Row& row) {
            EntryRow e = AccountBalance::entryFrom(row);
            if (!read.insert(e.code).second)
                return;
            // An open entry due outside the rows read has its remaining parts in the sums: only
            // its settled part is taken from here.
            if (!e.settled && (!e.date.isValid() || e.date < range.from || e.date > range.to)) {
                const qint64 settled = AccountBalance::parts(e).settled;
                e.settled = true;
                e.pay = std::max<qint64>(-settled, 0);
                e.receive = std::max<qint64>(settled, 0);
                e.settledAmount = 0;
            }
            in.entries.push_back(std::move(e));
        });
    return in;
}

// Engine messages about range or overflow get their own text; any other message is shown after a
// generic one.
QString ForecastData::failureText(const QString& engineText)
{
    if (engineText.contains(QLatin1String("out of range"), Qt::CaseInsensitive) ||
        engineText.contains(QLatin1String("overflow"), Qt::CaseInsensitive))
        return QStringLiteral("Os valores são grandes demais para calcular a previsão.");
    return QStringLiteral("Não foi possível calcular a previsão. Detalhe: ") + engineText;
}

// The thread and worker have no parent and are deleted in the destructor. Moving the worker to the
// thread makes the lambdas queued on it run there.
ForecastData::ForecastData(QObject* parent)
    : QObject(parent),
      thread_(new QThread),
      worker_(new QObject),
      connectionName_(QStringLiteral("forecast-%1").arg(++connectionCounter))
{
    worker_->moveToThread(thread_);
    thread_->start();
}

ForecastData::~ForecastData()
{
    // Closes the connections on the worker thread while it still runs, then stops it.
    close();
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

void ForecastData::close()
{
    // Pending callbacks see a different generation and drop their results. The blocking call must
    // not be made from the worker's own thread.
    ++generation_;
    // The connections are closed and forgotten on the thread that made them.
    QMetaObject::invokeMethod(
        worker_,
        [this] {
            beside_.reset();
            connection_.reset();
        },
        Qt::BlockingQueuedConnection);
}

void ForecastData::onConnection(std::function<void(Database&)> work,
                                std::function<void(const QString&)> done)
{
    // Copied when queued, so a later load's name does not change a job already waiting.
    const QString databaseName = databaseName_;
    QMetaObject::invokeMethod(worker_, [this, databaseName, work, done] {
        QString error;
        try {
            // Reopens when there is no connection, or it is closed, lost, or on another database.
            // The second connection is opened only for a database that is not remote.
            if (!connection_ || !connection_->isOpen() || connection_->isLost() ||
                connection_->databaseName() != databaseName) {
                connection_.reset();
                connection_ = std::make_unique<Database>(connectionName_);
                connection_->open(databaseName);
                beside_.reset();
                if (!ServerWatch::isRemote(databaseName)) {
                    beside_ = std::make_unique<Database>(connectionName_ + QStringLiteral("-b"));
                    beside_->open(databaseName);
                }
            }
            // A fresh snapshot: what the program has committed up to now.
            Transaction& own = connection_->transaction();
            own.commit();
            own.start();
            work(*connection_);
            own.commit();
        } catch (const DatabaseError& e) {
            error = failureText(e.text());
            // A lost connection is dropped with its companion, so the next job reconnects.
            if (connection_ && connection_->isLost()) {
                beside_.reset();
                connection_.reset();
            }
        } catch (const std::exception& e) {
            error = failureText(QString::fromUtf8(e.what()));
        }
        // done runs on this object's thread, with an empty error on success.
        QMetaObject::invokeMethod(
            this, [done, error] { done(error); }, Qt::QueuedConnection);
    });
}

void ForecastData::load(const QString& databaseName, const QDate& today)
{
    // pending_ counts loads in flight; finish decrements it even for a stale load.
    const int generation = ++generation_;
    ++pending_;
    databaseName_ = databaseName;
    auto input = std::make_shared<ForecastInput>();
    onConnection(
        [this, input, today](Database& db) { *input = read(db, today, &statements_); },
        [this, generation, input](const QString& error) { finish(generation, input, error); });
}

void ForecastData::loadOverdue(int account)
{
    // Needs a loaded input and uses its today. It does not bump the generation, so a later load or
    // close drops its result.
    if (!hasData_)
        return;
    const QDate today = input_.today;
    const int generation = generation_;
    auto rows = std::make_shared<std::vector<EntryRow>>();
    onConnection(
        [this, rows, today, account](Database& db) {
            select(db, overdueStatement(today, account), &statements_, [&](const Row& row) {
                EntryRow e = AccountBalance::entryFrom(row);
                // The statement compares raw due dates. Forecast::overdue applies the business-day
                // rule.
                if (Forecast::overdue(e, today))
                    rows->push_back(std::move(e));
            });
        },
        [this, rows, account, generation](const QString& error) {
            if (generation != generation_)
                return;
            if (!error.isEmpty()) {
                emit failed(error);
                return;
            }
            // By due date, then code.
            std::stable_sort(rows->begin(), rows->end(), [](const EntryRow& a, const EntryRow& b) {
                return std::make_pair(a.date, a.code) < std::make_pair(b.date, b.code);
            });
            // Replaces this account's cached rows. finish clears every account's rows on each new
            // load.
            overdue_[account] = std::move(*rows);
            emit overdueLoaded(account);
        });
}

std::vector<EntryRow> ForecastData::overdueEntries(int account) const
{
    const auto it = overdue_.find(account);
    // A copy; empty for an account not loaded yet.
    return it == overdue_.end() ? std::vector<EntryRow>{} : it->second;
}

void ForecastData::finish(int generation, std::shared_ptr<ForecastInput> input,
                          const QString& error)
{
    // Decremented before the generation check, so stale loads are still counted down.
    --pending_;
    if (generation != generation_)
        return;
    if (!error.isEmpty()) {
        emit failed(error);
        return;
    }
    input_ = std::move(*input);
    overdue_.clear();
    hasData_ = true;
    emit loaded();
}

ForecastResult ForecastData::compute(const ForecastOptions& options) const
{
    // Computed over the last loaded input, or a default-constructed one before any load.
    return Forecast::compute(input_, options);
}
