#pragma once
#include <QString>
#include <QVariant>

#include <functional>

class Database;

// The rows of a select, handed over one at a time with their values by column position: read
// straight through the client library where that sees the same rows (DirectSelect::usable), and
// through the driver, on the connection's transaction, otherwise.
namespace StatementRows {

using Row = std::function<QVariant(int column)>;

// Throws DatabaseError when the engine refuses the statement or a fetch fails.
void each(Database& db, const QString& statement, const std::function<void(const Row&)>& take);

}  // namespace StatementRows
