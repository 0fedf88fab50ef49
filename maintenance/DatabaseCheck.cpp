/*
 * Decides whether a file can take the place of this program's database by opening it through the
 * Firebird client library on a thread of its own and reading its system tables. run() starts that
 * thread with a shared Work, then spins a local event loop until the thread posts a quit or a
 * timer fires. check() drives a Session, which owns the attachment and a read-only transaction and
 * closes both when it goes out of scope. The required tables, columns and generators come from
 * parsing the statements the program is delivered with, once per process. Refusals are Portuguese
 * texts, and an empty text means the file passes.
 */
#include "maintenance/DatabaseCheck.h"

#include "base/linux/SystemPath.h"
#include "maintenance/FailureText.h"
#include "storage/Database.h"
#include "storage/DeliveredDatabase.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <ibase.h>
#include <sys/stat.h>

// Empty unless a test sets it; check() calls it only when it holds a target.
std::function<void(unsigned)> DatabaseCheck::whileChecking;

namespace {

// What this program's tables and generators must be: those of the database it is delivered
// with. The bootstrap adds everything else to an older database.
struct Schema {
    QHash<QString, QStringList> columns;  // by table
    QStringList generators;
};

// Parsed once, on first use. The local static's initialization is thread-safe, and the check's
// thread is what calls it. The first line of a statement picks its kind: "CREATE GENERATOR G" adds
// G. For "CREATE TABLE T (" followed by "  ID INTEGER,", "  NOME VARCHAR(40)," and "  CONSTRAINT
// PK ...", T gets ID and NOME. Names are uppercased to match the uppercased texts rows() returns.
const Schema& requiredSchema()
{
    static const Schema schema = [] {
        Schema s;
        for (const QString& statement : deliveredStatements()) {
            const QStringList lines = statement.split(QLatin1Char('\n'));
            const QStringList head = lines.first().simplified().split(QLatin1Char(' '));
            if (head.size() >= 3 &&
                head[0].compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0 &&
                head[1].compare(QLatin1String("GENERATOR"), Qt::CaseInsensitive) == 0) {
                s.generators << head[2].toUpper();
            } else if (head.size() >= 3 &&
                       head[0].compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0 &&
                       head[1].compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0) {
                QStringList& columns = s.columns[head[2].toUpper()];
                for (int i = 1; i < lines.size(); ++i) {
                    const QString first = lines[i].simplified().section(QLatin1Char(' '), 0, 0);
                    if (first.isEmpty() || first.startsWith(QLatin1Char(')')) ||
                        first.compare(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive) == 0)
                        continue;
                    columns << first.toUpper();
                }
            }
        }
        return s;
    }();
    return schema;
}

// The check's state, shared with its thread, which may outlive the caller's wait when the
// engine does not let go of a call it was told to cancel.
struct Work {
    QByteArray path;
    // Atomic because run() reads it from the caller's thread to cancel. It is zero before attach
    // succeeds and again once the Session clears it.
    std::atomic<isc_db_handle> handle{0};
    std::atomic_bool finished{false};
    QString refusal;  // written by the thread before `finished`
};

// Holds one attachment and its transaction for one check. The destructor rolls back, since the
// transaction only reads, and then detaches. It swaps the shared handle to zero first, so run()
// stops finding a handle that is going away.
class Session {
public:
    explicit Session(Work& work) : work_(work) {}
    ~Session()
    {
        if (tr_) {
            ISC_STATUS_ARRAY s{};
            isc_rollback_transaction(s, &tr_);
        }
        isc_db_handle h = work_.handle.exchange(0);
        if (h) {
            ISC_STATUS_ARRAY s{};
            isc_detach_database(s, &h);
        }
    }

    // Opens the file; the engine's reason when it refuses.
    QString attach()
    {
        // Parameter block layout: the version byte, then for each item its tag, a one-byte length
        // and the value bytes.
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        for (const auto& [item, value] :
             {std::pair<char, QByteArray>{char(isc_dpb_user_name), QByteArray(Database::kUser)},
              {char(isc_dpb_password), QByteArray(Database::kPassword)}}) {
            dpb.append(item);
            dpb.append(char(value.size()));
            dpb.append(value);
        }
        // No ON CONNECT or transaction trigger of the file runs.
        dpb.append(char(isc_dpb_no_db_triggers));
        dpb.append(char(1));
        dpb.append(char(1));
        isc_db_handle h = 0;
        // A path length of 0 tells the engine the path is zero-terminated.
        if (isc_attach_database(status_, 0, work_.path.constData(), &h, short(dpb.size()),
                                dpb.constData()))
            return FailureText::engine(status_);
        work_.handle = h;
        return QString();
    }

    // A numeric item of the database's own description; -1 when it does not answer.
    qint64 info(char item)
    {
        // The answer echoes the item, then holds a two-byte little-endian length and that many
        // value bytes. A length of 4 is read from bytes 1–2, and the value from bytes 3–6.
        isc_db_handle h = work_.handle;
        char answer[64]{};
        if (isc_database_info(status_, &h, 1, &item, short(sizeof answer), answer) ||
            answer[0] != item)
            return -1;
        const short length = short(isc_vax_integer(answer + 1, 2));
        return isc_vax_integer(answer + 3, length);
    }

    // The rows of a statement whose columns are all texts of up to 64 bytes; throws the
    // engine's reason.
    QList<QStringList> rows(const char* sql, int columns)
    {
        isc_db_handle h = work_.handle;
        // The transaction starts on the first call and is reused by later ones. It is read-only
        // and read-committed, and it does not wait on locks held by others.
        if (!tr_) {
            static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                       isc_tpb_rec_version, isc_tpb_nowait};
            if (isc_start_transaction(status_, &tr_, 1, &h, short(sizeof tpb), tpb))
                throw FailureText::engine(status_);
        }
        isc_stmt_handle stmt = 0;
        // Sized for exactly `columns` output columns. Statements must select no more than that.
        std::unique_ptr<char[]> area(new char[XSQLDA_LENGTH(columns)]);
        auto* out = reinterpret_cast<XSQLDA*>(area.get());
        std::memset(out, 0, XSQLDA_LENGTH(columns));
        out->version = SQLDA_VERSION1;
        out->sqln = short(columns);
        // The varying-text layout: a two-byte length, then up to 64 bytes. Every query casts its
        // columns to varchar(63) or shorter so they fit.
        struct Cell {
            char data[2 + 64];
            short null;
        };
        std::vector<Cell> cells(static_cast<size_t>(columns));
        // Drops the statement on every way out, errors included. It reports nothing further, since
        // the reason has already been read from status_.
        auto release = [&] {
            if (stmt) {
                ISC_STATUS_ARRAY s{};
                isc_dsql_free_statement(s, &stmt, DSQL_drop);
            }
        };
        if (isc_dsql_allocate_statement(status_, &h, &stmt) ||
            isc_dsql_prepare(status_, &tr_, &stmt, 0, sql, SQL_DIALECT_V6, out)) {
            const QString why = FailureText::engine(status_);
            release();
            throw why;
        }
        // After prepare, each column is rebound so the engine converts it to varying text. The
        // added 1 in the type says a null indicator is supplied.
        for (int c = 0; c < columns; ++c) {
            XSQLVAR& v = out->sqlvar[c];
            v.sqltype = SQL_VARYING + 1;
            v.sqllen = 64;
            v.sqldata = cells[size_t(c)].data;
            v.sqlind = &cells[size_t(c)].null;
        }
        QList<QStringList> result;
        if (isc_dsql_execute(status_, &tr_, &stmt, SQL_DIALECT_V6, nullptr)) {
            const QString why = FailureText::engine(status_);
            release();
            throw why;
        }
        ISC_STATUS fetched;
        // Fetch answers 0 for each row and 100 once the rows end. Any other value is a failure.
        while ((fetched = isc_dsql_fetch(status_, &stmt, SQL_DIALECT_V6, out)) == 0) {
            QStringList row;
            for (int c = 0; c < columns; ++c) {
                const Cell& cell = cells[size_t(c)];
                // Nulls become null strings. The others are cut to their length prefix, trimmed
                // and uppercased.
                const int n = int(isc_vax_integer(cell.data, 2));
                row << (cell.null ? QString()
                                  : QString::fromLatin1(cell.data + 2, n).trimmed().toUpper());
            }
            result << row;
        }
        if (fetched != 100) {
            const QString why = FailureText::engine(status_);
            release();
            throw why;
        }
        release();
        return result;
    }

private:
    Work& work_;
    ISC_STATUS_ARRAY status_{};
    isc_tr_handle tr_ = 0;
};

// Runs the checks in order and answers the first refusal, or an empty text. Engine failures from
// rows() arrive as QString throws and are caught at the end.
QString check(Work& work)
{
    Session session(work);
    const QString refused = session.attach();
    if (!refused.isEmpty())
        return QStringLiteral("o Firebird não abre o arquivo: %1").arg(refused);
    // Receives the attachment before anything is read, so a long statement run there delays every
    // later step.
    if (DatabaseCheck::whileChecking)
        DatabaseCheck::whileChecking(unsigned(work.handle));
    try {
        if (session.info(isc_info_db_read_only) == 1)
            return QStringLiteral("a base de dados está marcada como somente leitura");

        const Schema& schema = requiredSchema();
        // Table name mapped to its set of column names, over user tables only (system flag 0 or
        // null).
        QHash<QString, QSet<QString>> found;
        for (const QStringList& row :
             session.rows("select cast(RDB$RELATION_NAME as varchar(63)), "
                          "cast(RDB$FIELD_NAME as varchar(63)) from RDB$RELATION_FIELDS "
                          "where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
                          2))
            found[row[0]].insert(row[1]);
        // No user table at all.
        if (found.isEmpty())
            return QStringLiteral("a base de dados está vazia: não tem as tabelas do Tesourim");
        QStringList missing;
        // Extra tables and columns are allowed. A missing table is listed once, without its
        // columns.
        for (auto it = schema.columns.begin(); it != schema.columns.end(); ++it) {
            const auto table = found.constFind(it.key());
            if (table == found.constEnd()) {
                missing << it.key();
                continue;
            }
            for (const QString& column : it.value())
                if (!table->contains(column))
                    missing << it.key() + QLatin1Char('.') + column;
        }
        QSet<QString> generators;
        for (const QStringList& row :
             session.rows("select cast(RDB$GENERATOR_NAME as varchar(63)) from RDB$GENERATORS "
                          "where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
                          1))
            generators.insert(row[0]);
        for (const QString& generator : schema.generators)
            if (!generators.contains(generator))
                missing << generator;
        if (!missing.isEmpty()) {
            missing.sort();
            // Sorted, with at most six names shown. Nine missing names give the first six plus " e
            // mais 3".
            const QString listed = missing.size() > 6
                                       ? QStringList(missing.mid(0, 6)).join(QStringLiteral(", ")) +
                                             QStringLiteral(" e mais %1").arg(missing.size() - 6)
                                       : missing.join(QStringLiteral(", "));
            return QStringLiteral("não é uma base de dados do Tesourim: faltam %1").arg(listed);
        }

        // The count is cast to text because rows() reads only texts.
        const QList<QStringList> triggers = session.rows(
            "select cast(count(*) as varchar(20)) from RDB$TRIGGERS "
            "where RDB$TRIGGER_TYPE >= 8192 and coalesce(RDB$TRIGGER_INACTIVE, 0) = 0",
            1);
        if (!triggers.isEmpty() && triggers[0][0].toInt() > 0)
            return QStringLiteral(
                "a base de dados tem gatilhos de conexão ou de transação, que o Tesourim não usa "
                "e que rodariam a cada abertura do programa");

        // Cut short: its size must be a whole number of pages and hold every page its own page
        // list names.
        const qint64 pageSize = session.info(isc_info_page_size);
        // The highest page number recorded in the file's page list, or -1 when no row comes back.
        const QList<QStringList> last =
            session.rows("select cast(max(RDB$PAGE_NUMBER) as varchar(20)) from RDB$PAGES", 1);
        const qint64 lastPage = last.isEmpty() ? -1 : last[0][0].toLongLong();
        struct stat st {};
        // A failed stat gives -1, which leaves a nonzero remainder and so refuses.
        const qint64 size = ::stat(work.path.constData(), &st) == 0 ? qint64(st.st_size) : -1;
        // With pages of 4096 bytes and a size of 40960, the file holds pages 0–9. A last page of 9
        // passes and 10 is refused.
        if (pageSize <= 0 || size % pageSize != 0 || lastPage < 0 || size / pageSize <= lastPage)
            return QStringLiteral("a base de dados está incompleta");
    } catch (const QString& why) {
        return QStringLiteral("o Firebird não lê a base de dados: %1").arg(why);
    }
    return QString();
}

}  // namespace

// Answers the thread's refusal when it finishes in time. Otherwise it cancels the engine's call
// and answers a time-limit or interruption text.
QString DatabaseCheck::run(const QString& path, int timeLimitMs)
{
    // Shared so the thread still owns the state when it is detached and outlives this call.
    auto work = std::make_shared<Work>();
    work->path = SystemPath::bytes(path);
    QEventLoop loop;
    // A quit posted after this function has returned finds the pointer null and does nothing.
    QPointer<QEventLoop> waiting(&loop);
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application nothing could deliver the thread's quit, so the check runs on this
    // thread and has no time limit.
    if (!application) {
        // No event loop to keep running: the check runs here.
        work->refusal = check(*work);
        return work->refusal;
    }
    std::thread thread([work, waiting, application] {
        work->refusal = check(*work);
        work->finished = true;
        // Queued to the application's thread, so the loop is quit from the thread that runs it.
        QMetaObject::invokeMethod(
            application,
            [waiting] {
                if (waiting)
                    waiting->quit();
            },
            Qt::QueuedConnection);
    });
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    limit.start(timeLimitMs);
    // Skipped when the thread is already done. A thread that finishes after this test still has
    // its queued quit delivered inside exec().
    if (!work->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the program quits it, with the thread still working and the timer
    // not fired.
    if (work->finished) {
        thread.join();
        return work->refusal;
    }
    // Past the limit, or the program is ending: the engine is told to cancel its call and the
    // thread gets a short while to let go of the file.
    if (isc_db_handle h = work->handle) {
        ISC_STATUS_ARRAY status{};
        fb_cancel_operation(status, &h, fb_cancel_raise);
    }
    // Waits up to 100 × 50 ms, five seconds, for the cancelled call to return.
    for (int i = 0; i < 100 && !work->finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (work->finished)
        thread.join();
    else
        thread.detach();
    // 60000 ms gives "60", and 1500 ms gives "1,5" with a decimal comma.
    const QString seconds = QString::number(timeLimitMs / 1000.0, 'f', timeLimitMs % 1000 ? 1 : 0)
                                .replace(QLatin1Char('.'), QLatin1Char(','));
    return timedOut ? QStringLiteral(
                          "a verificação da base de dados passou do tempo limite de "
                          "%1 segundos")
                          .arg(seconds)
                    : QStringLiteral("a verificação da base de dados foi interrompida");
}
