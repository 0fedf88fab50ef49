#include "storage/BackgroundQuery.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <ibase.h>

BackgroundQuery::BackgroundQuery(const QString& name, QObject* parent)
    : QObject(parent), thread_(new QThread(this)), context_(new QObject)
{
    connectionName_ = QStringLiteral("%1-%2").arg(name).arg(quintptr(this), 0, 16);
    context_->moveToThread(thread_);
    connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_->setObjectName(name);
    thread_->start();
}

BackgroundQuery::~BackgroundQuery()
{
    close();
    thread_->quit();
    thread_->wait();
}

void BackgroundQuery::read(Database& db, const std::vector<Statement>& statements, Result& into,
                           const std::function<bool()>& stop)
{
    Transaction& own = db.transaction();
    if (own.inTransaction())
        own.commit();
    own.start();
    for (const Statement& s : statements) {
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
        while (q.next()) {
            std::vector<QVariant> row(static_cast<size_t>(width));
            for (int c = 0; c < width; ++c)
                row[size_t(c)] = q.value(c);
            rows.push_back(std::move(row));
        }
        if (q.lastError().isValid())
            throw db.error(q.lastError());
        into.columns.push_back(columns);
        into.rows.push_back(std::move(rows));
    }
    // The snapshot is let go at once: the connection holds nothing between requests.
    own.commit();
}

void BackgroundQuery::run(const QString& databaseName, std::vector<Statement> statements, Done done)
{
    const int ticket = ++issued_;
    ++pending_;
    QMetaObject::invokeMethod(
        context_,
        [this, ticket, databaseName, statements = std::move(statements), done = std::move(done)] {
            auto result = std::make_shared<Result>();
            const auto stopped = [this, ticket] { return ticket <= cancelledUpTo_.load(); };
            try {
                if (!stopped()) {
                    if (!db_ || !db_->isOpen() || db_->databaseName() != databaseName) {
                        handle_ = 0;
                        db_.reset();
                        auto db = std::make_unique<Database>(connectionName_);
                        db->open(databaseName);
                        const QVariant h = db->connection().driver()->handle();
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
            result->cancelled = stopped();
            QMetaObject::invokeMethod(
                this,
                [this, result, done] {
                    --pending_;
                    if (done)
                        done(*result);
                },
                Qt::QueuedConnection);
        });
}

void BackgroundQuery::cancel()
{
    cancelledUpTo_ = issued_.load();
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
