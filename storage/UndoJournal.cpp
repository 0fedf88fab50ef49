/*
 * Reads and applies the undo journal. DESFAZER holds one row per recorded action, and
 * DESFAZER_LINHA holds, in ORDEM, the row images before and after each change that action made.
 * undoNewest takes the action with the highest code and checks against the rows as they are now
 * that nothing has touched them since. It then replays the lines newest first as deletes, inserts
 * or updates, drops the action from the journal and commits, all in one transaction. recordDeletes
 * hooks a record set's delete callbacks so that each deletion is journaled.
 */
#include "storage/UndoJournal.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/RecordSet.h"
#include "storage/RowImage.h"
#include "storage/UndoRecording.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace {
// A null `before` means the action made the row; a null `after` means it removed the row.
struct Line {
    QString table;
    QString keyColumn;
    QString keyText;
    QVariant key;  // typed as the table holds it
    QString before;
    QString after;
    // Identifies one row across lines, e.g. "TITULOS\n42".
    QString slot() const { return table + QLatin1Char('\n') + keyText; }
};

QString text(const QVariant& v)
{
    // A null column stays a null QString, which undoNewest reads as no row on that side.
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

void run(Database& db, QSqlQuery& q)
{
    const auto call = db.call();
    if (!q.exec())
        throw db.error(q.lastError());
}
}  // namespace

// E.g. 1234 entries gives "description (1.234 lançamentos)", using Brazilian digit grouping, and 1
// gives the singular.
QString UndoAction::caption() const
{
    if (!countsEntries)
        return description;
    return QStringLiteral("%1 (%2 %3)")
        .arg(description, QLocale(QLocale::Portuguese, QLocale::Brazil).toString(entries),
             entries == 1 ? QStringLiteral("lançamento") : QStringLiteral("lançamentos"));
}

UndoJournal::UndoJournal(Database& db) : db_(db)
{
}

std::optional<UndoAction> UndoJournal::newest() const
{
    QSqlQuery q(db_.connection());
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("select first 1 CODIGO, DESCRICAO, CONTA_LANCAMENTOS from DESFAZER "
                       "order by CODIGO desc"));
    run(db_, q);
    if (!q.next())
        return std::nullopt;
    UndoAction a;
    a.code = q.value(0).toInt();
    a.description = q.value(1).toString();
    // The flag is trimmed because a CHAR column may come back padded.
    a.countsEntries = q.value(2).toString().trimmed() == QLatin1String("S");
    // Finishes the first cursor before the count runs on the same connection.
    q.finish();
    if (a.countsEntries)
        a.entries = db_.selectValue(QStringLiteral("select count(distinct CHAVE) from "
                                                   "DESFAZER_LINHA where ACAO = ? and TABELA = "
                                                   "'TITULOS'"),
                                    {a.code})
                        .toInt();
    return a;
}

UndoJournal::Outcome UndoJournal::undoNewest(int* changedRows)
{
    Transaction& tr = db_.transaction();
    // The undo stands alone in its transaction.
    if (tr.inTransaction())
        tr.commitRetaining();
    else
        tr.start();

    const QVariant code = db_.selectValue(QStringLiteral("select max(CODIGO) from DESFAZER"));
    // On an empty journal max() returns null, and nothing is written.
    if (code.isNull())
        return Outcome::Nothing;

    std::vector<Line> lines;
    {
        QSqlQuery q(db_.connection());
        q.setForwardOnly(true);
        q.prepare(
            QStringLiteral("select TABELA, CAMPO_CHAVE, CHAVE, ANTES, DEPOIS from "
                           "DESFAZER_LINHA where ACAO = ? order by ORDEM"));
        q.addBindValue(code);
        run(db_, q);
        while (q.next()) {
            Line l{q.value(0).toString().trimmed(),
                   q.value(1).toString().trimmed(),
                   q.value(2).toString(),
                   QVariant(),
                   text(q.value(3)),
                   text(q.value(4))};
            // A row the action made is known by its key alone (its image after is kept as a
            // fingerprint; older journals kept it whole).
            l.key = RowImage::value(l.before.isNull() ? l.after : l.before, l.keyColumn);
            if (l.key.isNull())
                l.key = l.keyText;
            lines.push_back(l);
        }
        if (q.lastError().isValid())
            throw db_.error(q.lastError());
    }

    // The rows as they are now, read by table.
    QHash<QString, QString> now;
    {
        QHash<QString, std::pair<QString, QVariantList>> keysByTable;  // table -> key column, keys
        QSet<QString> seen;
        // Each row goes in once, so a row the action changed several times is read once.
        for (const Line& l : lines) {
            if (seen.contains(l.slot()))
                continue;
            seen.insert(l.slot());
            auto& entry = keysByTable[l.table];
            entry.first = l.keyColumn;
            entry.second << l.key;
        }
        for (auto it = keysByTable.cbegin(); it != keysByTable.cend(); ++it) {
            const QString& table = it.key();
            const QString& keyColumn = it.value().first;
            const QVariantList& keys = it.value().second;
            const QHash<QString, QString> images = RowImage::read(db_, table, keyColumn, keys);
            for (auto image = images.cbegin(); image != images.cend(); ++image)
                now.insert(table + QLatin1Char('\n') + image.key(), image.value());
        }
    }

    // Newest row first, each must still be as the action left it.
    QSet<QString> changed;
    {
        QHash<QString, QString> state = now;
        // Lines are walked backwards from the current rows, and each must match its after image
        // before the state steps back to its before image. E.g. for an insert to A followed by an
        // update to B, the row now must be B, then the state becomes A, which must match the
        // insert's after, and the row is then dropped from the state.
        for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
            const QString slot = l->slot();
            if (!RowImage::matches(state.value(slot), l->after))
                changed.insert(slot);
            if (l->before.isNull())
                state.remove(slot);
            else
                state.insert(slot, l->before);
        }
    }
    // Nothing has been written yet, so the open transaction holds no changes.
    if (!changed.isEmpty()) {
        if (changedRows)
            *changedRows = int(changed.size());
        return Outcome::Changed;
    }

    // Prepared queries are cached by their SQL text, so lines with the same shape reuse one
    // statement.
    QHash<QString, std::shared_ptr<QSqlQuery>> statements;
    auto statement = [&](const QString& sql) -> QSqlQuery& {
        auto& q = statements[sql];
        if (!q) {
            q = std::make_shared<QSqlQuery>(db_.connection());
            if (!q->prepare(sql))
                throw db_.error(q->lastError());
        }
        return *q;
    };
    try {
        int done = 0;
        const int total = int(lines.size());
        // Newest first, so each row goes back through its states and ends as it was before the
        // action's first change.
        for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
            if (l->before.isNull()) {
                QSqlQuery& q = statement(
                    QStringLiteral("delete from %1 where %2 = ?").arg(l->table, l->keyColumn));
                q.addBindValue(l->key);
                run(db_, q);
            } else {
                const RowImage::Columns columns = RowImage::columns(l->before);
                QStringList names, marks, sets;
                QVariantList values;
                for (const auto& [name, value] : columns) {
                    names << name;
                    marks << QStringLiteral("?");
                    // The key is kept out of SET and bound last in WHERE; e.g. ID, NOME, VALOR
                    // with key ID give "update T set NOME = ?,VALOR = ? where ID = ?".
                    if (name.compare(l->keyColumn, Qt::CaseInsensitive) != 0) {
                        sets << name + QStringLiteral(" = ?");
                        values << value;
                    }
                }
                // The action removed the row, so it comes back with every column of its before
                // image, key included.
                if (l->after.isNull()) {
                    QSqlQuery& q = statement(QStringLiteral("insert into %1 (%2) values (%3)")
                                                 .arg(l->table, names.join(QLatin1Char(',')),
                                                      marks.join(QLatin1Char(','))));
                    for (const auto& column : columns)
                        q.addBindValue(column.second);
                    run(db_, q);
                } else {
                    QSqlQuery& q =
                        statement(QStringLiteral("update %1 set %2 where %3 = ?")
                                      .arg(l->table, sets.join(QLatin1Char(',')), l->keyColumn));
                    for (const QVariant& v : values)
                        q.addBindValue(v);
                    q.addBindValue(l->key);
                    run(db_, q);
                }
            }
            tr.noteWrite();
            if (progress)
                progress(++done, total);
        }
        // The lines go before the action row, in the same transaction, so the next newest action
        // becomes the previous one.
        for (const char* sql : {"delete from DESFAZER_LINHA where ACAO = ?",
                                "delete from DESFAZER where CODIGO = ?"}) {
            QSqlQuery& q = statement(QString::fromLatin1(sql));
            q.addBindValue(code);
            run(db_, q);
        }
        statements.clear();
        tr.commitRetaining();
    } catch (...) {
        statements.clear();
        // A failing rollback is swallowed so that the original error is the one rethrown.
        try {
            tr.rollback();
        } catch (const std::exception&) {
            // The connection is gone: the error on its way says so, and nothing was committed.
        }
        throw;
    }
    return Outcome::Undone;
}

void UndoJournal::recordDeletes(RecordSet& rs, const QString& table, const QString& keyColumn,
                                std::function<QString(const RecordSet&)> describe)
{
    struct Pending {
        std::unique_ptr<UndoRecording> recording;
        QVariant key;
    };
    // Shared by both hooks: it carries the recording and the key from before the delete to after
    // it. Hooks already set on the record set still run first.
    auto pending = std::make_shared<Pending>();
    rs.beforeDelete = [this, inner = rs.beforeDelete, pending, table, keyColumn,
                       describe](RecordSet& r) {
        // Drops the recording of an earlier delete whose write never came.
        pending->recording.reset();
        if (inner)
            inner(r);
        // The key is read while the row is still there.
        pending->key = r[keyColumn].value();
        pending->recording = std::make_unique<UndoRecording>(db_, describe(r), false);
        pending->recording->before(table, keyColumn, pending->key);
    };
    rs.deleteWritten = [inner = rs.deleteWritten, pending, table, keyColumn](RecordSet& r) {
        if (inner)
            inner(r);
        if (pending->recording) {
            // Moving the recording out leaves `pending` empty, so a second deleteWritten without a
            // new beforeDelete records nothing.
            const std::unique_ptr<UndoRecording> recording = std::move(pending->recording);
            recording->after(table, keyColumn, pending->key);
        }
    };
}
