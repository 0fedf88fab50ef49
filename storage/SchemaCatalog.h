#pragma once
#include <QHash>
#include <QSet>
#include <QString>

class RecordSet;

// What the schema step looks at before it makes anything, read from the system tables in one
// statement: the columns of the user tables, the indexes (and which are unique), the triggers
// and the generators. Over a server every question is then answered without a round trip.
class SchemaCatalog {
public:
    // Reads the catalog through `exec` (which is closed and left closed) in its transaction.
    // Throws DatabaseError with the engine's text on failure.
    void read(RecordSet& exec);

    bool hasTable(const QString& table) const { return tables_.contains(table); }
    bool hasColumn(const QString& table, const QString& column) const
    {
        return columns_.contains(table + QLatin1Char('.') + column);
    }
    bool hasIndex(const QString& index) const { return indexes_.contains(index); }
    bool hasUniqueIndex(const QString& index) const { return indexes_.value(index, false); }
    bool hasTrigger(const QString& trigger) const { return triggers_.contains(trigger); }
    bool hasGenerator(const QString& generator) const { return generators_.contains(generator); }

private:
    QSet<QString> tables_;
    QSet<QString> columns_;         // "TABLE.COLUMN"
    QHash<QString, bool> indexes_;  // unique or not
    QSet<QString> triggers_;
    QSet<QString> generators_;
};
