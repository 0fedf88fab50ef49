#pragma once
#include "storage/Field.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Database;
class QSqlQuery;
class UndoRecording;

// Sets a few columns of many rows of a table, each row by its key and with its line in the undo
// journal, in one round trip for every few hundred rows: the rows travel packed in two texts per
// run of one EXECUTE BLOCK, prepared once, which updates each row and writes its line. With no
// columns it writes the lines alone (UndoRecording's lines of many rows). The values
// arrive exactly as bound (an amount as its integer mantissa and power of two, a date as its
// calendar date), so that the row written is the row the caller computed. Runs in the running
// transaction; each run of the block is one statement for the engine (all its rows or none).
// Throws DatabaseError when the engine refuses.
class JournaledUpdate {
public:
    using Column = std::pair<QString, Field::Type>;  // name and type of a column set
    struct Row {
        QVariant key;
        QVariantMap values;  // by column name, every column set
        // The journal's images (see UndoRecording::reserveLines); empty for no row, which a row
        // whose columns are set has after.
        QString before;
        QString after;  // the image after, or its fingerprint
    };

    JournaledUpdate(Database& db, const QString& table, const QString& keyColumn,
                    std::vector<Column> columns);
    ~JournaledUpdate();
    JournaledUpdate(const JournaledUpdate&) = delete;
    JournaledUpdate& operator=(const JournaledUpdate&) = delete;

    // Whether the row can travel packed: its values are of the kinds the block reads back exactly
    // (an amount finite, a text of ASCII characters), and its line is not too long (about 30 KB).
    bool carries(const Row& row) const;
    // Updates every row and writes its line into `journal`'s action; `progress` is told after
    // each run of the block with the rows written so far. Every row must be carried.
    void run(UndoRecording& journal, const std::vector<Row>& rows,
             const std::function<void(int written)>& progress = {});

private:
    // The row's packed line, or an empty text when it cannot travel packed.
    QByteArray line(const Row& row) const;
    QSqlQuery& prepared();

    Database& db_;
    QString table_;
    QString keyColumn_;
    std::vector<Column> columns_;
    std::unique_ptr<QSqlQuery> query_;
    quint64 serial_ = 0;
};
