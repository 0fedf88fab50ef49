#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class Database;
class QSqlQuery;

// One statement run for many rows in few round trips: the statement, with its ":NAME"
// parameters, is repeated inside an EXECUTE BLOCK for up to `rowsPerBlock` rows, each row's
// parameters declared with the type of the column of `table` they are named after (`NAME` or
// `OLD_NAME`), and the block is prepared once and run once per group of rows. Each run of the
// block is one statement for the engine: all its rows are written or none. Runs in the running
// transaction; throws DatabaseError when the engine refuses.
class BlockStatement {
public:
    BlockStatement(Database& db, const QString& table, const QString& statement,
                   int rowsPerBlock = 100);
    ~BlockStatement();
    BlockStatement(const BlockStatement&) = delete;
    BlockStatement& operator=(const BlockStatement&) = delete;

    // Runs the statement once for each row (its parameters by name). A block answers nothing:
    // the client library would fetch an answer in a round trip of its own.
    // `progress` is told after each run of the block with the rows written so far.
    void run(const std::vector<QVariantMap>& rows,
             const std::function<void(int written)>& progress = {});

    // The parameters a statement names, each once, in the order they first appear.
    static QStringList parameters(const QString& statement);
    // The statement with every ":NAME" parameter renamed ":<prefix>NAME".
    static QString renamed(const QString& statement, const QString& prefix);

private:
    QSqlQuery& prepared(int rows);

    Database& db_;
    QString table_;
    QString statement_;
    QStringList names_;
    int rowsPerBlock_;
    std::map<int, std::unique_ptr<QSqlQuery>> queries_;  // by rows per block
    quint64 serial_ = 0;
};
