#pragma once
#include <QString>
#include <QVariantList>

class Database;

// Runs a select and reads its rows.
class RowFetcher {
public:
    // Executes `sql` ("?" parameters bound from `binds`) and reads every column of every row,
    // keeping nothing; answers the number of rows.
    static qint64 fetchAll(Database& db, const QString& sql, const QVariantList& binds = {});
};
