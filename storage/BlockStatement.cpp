/*
 * Builds and runs EXECUTE BLOCK statements that repeat one parameterised statement for many rows.
 * parameters and renamed rewrite the ":NAME" placeholders. prepared assembles a block for a given
 * number of rows, declaring each row's copies as typed inputs, and caches the prepared query by
 * row count for the current transaction. run cuts the rows into groups of rowsPerBlock_, binds
 * each group in declaration order and runs it.
 */
#include "storage/BlockStatement.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QRegularExpression& parameterPattern()
{
    // A name starts with a letter or underscore, followed by letters, digits, underscores or "$";
    // group 1 is the name without its colon.
    static const QRegularExpression p(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    return p;
}
}  // namespace

QStringList BlockStatement::parameters(const QString& statement)
{
    QStringList names;
    auto it = parameterPattern().globalMatch(statement);
    while (it.hasNext()) {
        // Names are upper-cased, so ":a" and ":A" count as one parameter; ":A … :b … :a" gives A,
        // B.
        const QString name = it.next().captured(1).toUpper();
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QString BlockStatement::renamed(const QString& statement, const QString& prefix)
{
    QString text = statement;
    // "\\1" puts back the captured name: with prefix "R0_", ":VALOR" becomes ":R0_VALOR".
    return text.replace(parameterPattern(), QStringLiteral(":") + prefix + QStringLiteral("\\1"));
}

BlockStatement::BlockStatement(Database& db, const QString& table, const QString& statement,
                               int rowsPerBlock)
    : db_(db),
      table_(table.toUpper()),
      statement_(statement),
      names_(parameters(statement)),
      rowsPerBlock_(std::max(1, rowsPerBlock))
{
}

BlockStatement::~BlockStatement() = default;

QSqlQuery& BlockStatement::prepared(int rows)
{
    // A statement prepared in one transaction is run in that one only.
    if (db_.transaction().serial() != serial_) {
        queries_.clear();
        serial_ = db_.transaction().serial();
    }
    auto& q = queries_[rows];
    if (q)
        return *q;
    QStringList declared;
    QString body;
    for (int r = 0; r < rows; ++r) {
        const QString prefix = QStringLiteral("R%1_").arg(r);
        for (const QString& name : names_) {
            // An OLD_ name takes the type of the column without the prefix: for names ID and
            // OLD_VALOR, row 0 declares "R0_ID TYPE OF COLUMN T.ID = ?" and "R0_OLD_VALOR TYPE OF
            // COLUMN T.VALOR = ?".
            const QString column = name.startsWith(QLatin1String("OLD_")) ? name.mid(4) : name;
            declared << prefix + name + QStringLiteral(" TYPE OF COLUMN ") + table_ +
                            QLatin1Char('.') + column + QStringLiteral(" = ?");
        }
        body += QStringLiteral("  ") + renamed(statement_, prefix) + QStringLiteral(";\n");
    }
    const QString block = QStringLiteral("EXECUTE BLOCK (") + declared.join(QStringLiteral(", ")) +
                          QStringLiteral(")\nAS\nBEGIN\n") + body + QStringLiteral("END");
    q = std::make_unique<QSqlQuery>(db_.connection());
    q->setForwardOnly(true);
    const auto call = db_.call();
    if (!q->prepare(block)) {
        const QSqlError e = q->lastError();
        // The slot is emptied, so a later call prepares the block again instead of handing back a
        // failed query.
        q.reset();
        throw db_.error(e);
    }
    return *q;
}

void BlockStatement::run(const std::vector<QVariantMap>& rows,
                         const std::function<void(int written)>& progress)
{
    db_.transaction().ensureStarted();
    for (size_t at = 0; at < rows.size(); at += size_t(rowsPerBlock_)) {
        // 250 rows at 100 per block run as 100, 100 and 50, the last group using a second block
        // prepared for 50 rows.
        const int n = int(std::min(rows.size() - at, size_t(rowsPerBlock_)));
        QSqlQuery& q = prepared(n);
        for (int r = 0; r < n; ++r)
            for (const QString& name : names_)
                q.addBindValue(rows[at + size_t(r)].value(name));
        const auto call = db_.call();
        db_.transaction().noteWrite();
        if (!q.exec())
            throw db_.error(q.lastError());
        if (progress)
            progress(int(at) + n);
    }
}
