#pragma once
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Database;
class QThread;

// Select statements run on a thread of their own, over a connection of their own to the same
// database, so that the window keeps answering while the engine works. The connection stays open
// between requests; its transaction is started for each request and committed after it, so every
// request sees what was committed before it began. Answers come back on the thread that made this
// object, in the order the requests were made.
class BackgroundQuery : public QObject {
    Q_OBJECT
public:
    using Rows = std::vector<std::vector<QVariant>>;
    struct Statement {
        QString text;        // with "?" for its parameters
        QVariantList binds;  // one per "?"
    };
    struct Result {
        std::vector<QSqlRecord> columns;  // per statement read to its end, in order
        std::vector<Rows> rows;
        QString error;  // the engine's text when statement number rows.size() failed
        bool cancelled = false;
        bool failed() const { return !error.isEmpty() && !cancelled; }
    };
    using Done = std::function<void(const Result&)>;
    using SharedDone = std::function<void(const std::shared_ptr<const Result>&)>;

    explicit BackgroundQuery(const QString& name, QObject* parent = nullptr);
    ~BackgroundQuery() override;

    // Reads the statements one after the other in one snapshot of the database `databaseName`
    // and hands the rows to `done` (on this object's thread).
    void run(const QString& databaseName, std::vector<Statement> statements, Done done);
    // The same, the answer handed over whole, so that it can be kept without a copy of its rows.
    void runSharing(const QString& databaseName, std::vector<Statement> statements,
                    SharedDone done);
    // Stops every request made so far: the statement under way is interrupted by the engine and
    // the requests are answered as cancelled.
    void cancel();
    // Cancels what runs, closes the connection (before a backup or a restore) and waits for it.
    void close();
    // Requests made and not yet answered.
    int pending() const { return pending_; }

    // The work itself, on a connection opened on the calling thread. Throws DatabaseError.
    static void read(Database& db, const std::vector<Statement>& statements, Result& into,
                     const std::function<bool()>& stop = {});

private:
    QThread* thread_;
    QObject* context_;              // lives on the thread
    std::unique_ptr<Database> db_;  // used on the thread only
    QString connectionName_;
    std::atomic<unsigned> handle_{0};  // of the attachment, for the engine's cancel
    std::atomic<int> issued_{0};
    std::atomic<int> cancelledUpTo_{0};
    int pending_ = 0;
};
