/*
 * Runs read-only statement lists on a worker thread that owns a long-lived Database connection.
 * runSharing gives each request a ticket and posts the work to context_, which lives on the worker
 * thread. There the connection is reopened when needed, read runs the statements, and the result
 * is posted back as a queued call on this object's thread, where pending_ drops and done runs.
 * cancel marks every ticket issued so far as stopped and asks the engine to abort the running
 * statement through the saved attachment handle; close adds a blocking reset of the connection on
 * the worker.
 */
#include "storage/BackgroundQuery.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <ibase.h>

namespace {

// Past this many different texts a column is taken for one of unique texts, read as it comes.
constexpr qsizetype kSharedTextsPerColumn = 65536;

}  // namespace

BackgroundQuery::BackgroundQuery(const QString& name, QObject* parent)
    : QObject(parent), thread_(new QThread(this)), context_(new QObject)
{
    // The object's address in hex is appended, so two objects made with the same name still get
    // different connection names.
    connectionName_ = QStringLiteral("%1-%2").arg(name).arg(quintptr(this), 0, 16);
    context_->moveToThread(thread_);
    // context_ has no parent, because it is moved to another thread; it is deleted on the worker
    // once the thread finishes.
    connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_->setObjectName(name);
    thread_->start();
}

BackgroundQuery::~BackgroundQuery()
{
    // close has to run while the thread still runs, since its blocking call needs the worker's
    // event loop to drop the connection.
    close();
    thread_->quit();
    thread_->wait();
}

void BackgroundQuery::read(Database& db, const std::vector<Statement>& statements, Result& into,
                           const std::function<bool()>& stop)
{
    Transaction& own = db.transaction();
    // A transaction left open is committed first, so that start() begins a fresh snapshot for this
    // request.
    if (own.inTransaction())
        own.commit();
    own.start();
    for (const Statement& s : statements) {
        // stop is only checked between statements; a statement under way ends only when cancel
        // makes the engine fail it.
        if (stop && stop())
            break;
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        const auto call = db.call();
        if (!q.prepare(s.text))
            throw db.error(q.lastError());
        for (const QVariant& v : s.binds)
            q.addBindValue(v);
        if (!q.exec())
            throw db.error(q.lastError());
        const QSqlRecord columns = q.record();
        const int width = columns.count();
        Rows rows;
        // A text met again in a column (a name, a type's description) shares the first one's
        // characters: the rows of a grouped statement repeat a few texts many times.
        std::vector<QHash<QString, QVariant>> texts(static_cast<size_t>(width));
        while (q.next()) {
            std::vector<QVariant> row(static_cast<size_t>(width));
            for (int c = 0; c < width; ++c) {
                QVariant v = q.value(c);
                if (v.typeId() == QMetaType::QString) {
                    QHash<QString, QVariant>& seen = texts[size_t(c)];
                    // A text already seen in this column takes the stored QVariant, sharing its
                    // string data. Once a column holds 65536 texts, new ones are not added, but
                    // those already kept are still shared.
                    const auto it = seen.constFind(v.toString());
                    if (it != seen.constEnd())
                        v = *it;
                    else if (seen.size() < kSharedTextsPerColumn)
                        seen.insert(v.toString(), v);
                }
                row[size_t(c)] = std::move(v);
            }
            rows.push_back(std::move(row));
        }
        // next() answers false both at the end and on an error; lastError tells the two apart.
        if (q.lastError().isValid())
            throw db.error(q.lastError());
        // A statement's columns and rows are stored only once it has been read to its end, so
        // after a throw rows.size() is the index of the failed statement.
        into.columns.push_back(columns);
        into.rows.push_back(std::move(rows));
    }
    // The snapshot is let go at once: the connection holds nothing between requests.
    own.commit();
}

void BackgroundQuery::run(const QString& databaseName, std::vector<Statement> statements, Done done)
{
    runSharing(databaseName, std::move(statements),
               [done = std::move(done)](const std::shared_ptr<const Result>& result) {
                   if (done)
                       done(*result);
               });
}

void BackgroundQuery::runSharing(const QString& databaseName, std::vector<Statement> statements,
                                 SharedDone done)
{
    // Tickets rise from 1. cancel stops every ticket up to the last issued, queued or running, and
    // leaves later ones alone.
    const int ticket = ++issued_;
    ++pending_;
    QMetaObject::invokeMethod(
        context_,
        [this, ticket, databaseName, statements = std::move(statements), done = std::move(done)] {
            auto result = std::make_shared<Result>();
            const auto stopped = [this, ticket] { return ticket <= cancelledUpTo_.load(); };
            try {
                if (!stopped()) {
                    // A new connection is opened only when none is held, the one held was closed,
                    // or another database is asked for.
                    if (!db_ || !db_->isOpen() || db_->databaseName() != databaseName) {
                        handle_ = 0;
                        db_.reset();
                        auto db = std::make_unique<Database>(connectionName_);
                        db->open(databaseName);
                        const QVariant h = db->connection().driver()->handle();
                        // The handle is kept only when the driver's handle has the size of an
                        // isc_db_handle; otherwise it stays 0, and cancel can only skip requests,
                        // not interrupt one.
                        if (h.isValid() && h.metaType().sizeOf() == int(sizeof(isc_db_handle)))
                            handle_ = unsigned(*static_cast<const isc_db_handle*>(h.constData()));
                        db_ = std::move(db);
                    }
                    read(*db_, statements, *result, stopped);
                }
            } catch (const std::exception& e) {
                const auto* dbError = dynamic_cast<const DatabaseError*>(&e);
                result->error = dbError ? dbError->text() : QString::fromUtf8(e.what());
                // A connection that failed, or whose statement was interrupted, is opened anew for
                // the next request.
                handle_ = 0;
                db_.reset();
            }
            // cancelled is read after the work, so a request cancelled while it ran is reported as
            // cancelled, and failed() then ignores its error.
            result->cancelled = stopped();
            // The worker handles requests one by one and posts each answer in turn, so the answers
            // arrive in the order the requests were made.
            QMetaObject::invokeMethod(
                this,
                [this, result, done] {
                    --pending_;
                    if (done)
                        done(result);
                },
                Qt::QueuedConnection);
        });
}

void BackgroundQuery::cancel()
{
    cancelledUpTo_ = issued_.load();
    // With fb_cancel_raise the call running on the worker fails; its catch then drops the
    // connection and the answer comes back marked cancelled.
    if (const unsigned handle = handle_.load()) {
        ISC_STATUS_ARRAY status{};
        isc_db_handle h = handle;
        fb_cancel_operation(status, &h, fb_cancel_raise);
    }
}

void BackgroundQuery::close()
{
    cancel();
    QMetaObject::invokeMethod(
        context_,
        [this] {
            handle_ = 0;
            db_.reset();
        },
        Qt::BlockingQueuedConnection);
}
