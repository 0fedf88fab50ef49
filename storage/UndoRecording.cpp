#include "storage/UndoRecording.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/JournaledUpdate.h"
#include "storage/RowImage.h"
#include "storage/UndoJournal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The newline keeps table and key apart; table "titulos" with key 42 gives "TITULOS\n42", so the
// table's case does not matter, and the keys 42 and "42" share a slot.
QString slot(const QString& table, const QVariant& key)
{
    return table.toUpper() + QLatin1Char('\n') + key.toString();
}
}  // namespace

// The description is cut to 200 characters, the length of begin's D parameter.
UndoRecording::UndoRecording(Database& db, const QString& description, bool countsEntries)
    : db_(db), description_(description.left(200)), countsEntries_(countsEntries)
{
}

UndoRecording::~UndoRecording() = default;

QSqlQuery& UndoRecording::query(const QString& sql)
{
    // A new transaction serial drops every cached statement, so no statement prepared in an
    // earlier transaction is reused.
    const quint64 serial = db_.transaction().serial();
    if (serial != serial_) {
        queries_.clear();
        serial_ = serial;
    }
    auto& q = queries_[sql];
    if (!q) {
        q = std::make_shared<QSqlQuery>(db_.connection());
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            throw db_.error(q->lastError());
    }
    return *q;
}

QString UndoRecording::read(const QString& table, const QString& keyColumn, const QVariant& key)
{
    QSqlQuery& q =
        query(QStringLiteral("select * from %1 where %2 = ?").arg(table.toUpper(), keyColumn));
    q.addBindValue(key);
    const auto call = db_.call();
    if (!q.exec())
        throw db_.error(q.lastError());
    QString image;
    // When no row is found, the image stays a null QString, which after reads as "no row".
    if (q.next())
        image = RowImage::of(q.record());
    // Releases the result, so the cached statement can be run again for the next key.
    q.finish();
    return image;
}

void UndoRecording::before(const QString& table, const QString& keyColumn, const QVariant& key)
{
    db_.transaction().ensureStarted();
    before_.insert(slot(table, key), read(table, keyColumn, key));
}

void UndoRecording::before(const QString& table, const QString& keyColumn, const QVariantList& keys,
                           const QString& covering)
{
    db_.transaction().ensureStarted();
    const QHash<QString, QString> images = RowImage::read(db_, table, keyColumn, keys, covering);
    // Rows not found are made by the action.
    for (const QVariant& k : keys)
        before_.insert(slot(table, k), images.value(k.toString()));
}

// With kKept at 20, the SELECT skips 19: OLDEST is the 20th newest action, counting the new one,
// and every heading and line below it is deleted, leaving 20. With only 12 actions, OLDEST is null
// and nothing is dropped.
void UndoRecording::begin()
{
    // The action's number, its heading and the drop of the actions beyond the journal's length in
    // one statement: one round trip (and its preparation) before the first line.
    QSqlQuery& head = query(
        QStringLiteral("EXECUTE BLOCK (D VARCHAR(200) CHARACTER SET UTF8 = ?, C CHAR(1) = ?)\n"
                       "RETURNS (CODIGO INTEGER)\n"
                       "AS\n"
                       "DECLARE OLDEST INTEGER;\n"
                       "BEGIN\n"
                       "  CODIGO = GEN_ID(GEN_DESFAZER_ID, 1);\n"
                       "  INSERT INTO DESFAZER (CODIGO, DESCRICAO, CONTA_LANCAMENTOS, FEITO_EM) "
                       "VALUES (:CODIGO, :D, :C, CURRENT_TIMESTAMP);\n"
                       "  SELECT FIRST 1 SKIP %1 CODIGO FROM DESFAZER WHERE CODIGO <= :CODIGO "
                       "ORDER BY CODIGO DESC INTO :OLDEST;\n"
                       "  IF (OLDEST IS NOT NULL) THEN BEGIN\n"
                       "    DELETE FROM DESFAZER_LINHA WHERE ACAO < :OLDEST;\n"
                       "    DELETE FROM DESFAZER WHERE CODIGO < :OLDEST;\n"
                       "  END\n"
                       "  SUSPEND;\n"
                       "END")
            .arg(UndoJournal::kKept - 1));
    head.addBindValue(description_);
    head.addBindValue(countsEntries_ ? QStringLiteral("S") : QStringLiteral("N"));
    const auto call = db_.call();
    if (!head.exec() || !head.next())
        throw db_.error(head.lastError());
    // This number becomes the ACAO of every later line; once action_ is no longer 0, begin does
    // not run again.
    action_ = head.value(0).toInt();
    head.finish();
}

void UndoRecording::after(const QString& table, const QString& keyColumn, const QVariant& key)
{
    db_.transaction().ensureStarted();
    const QString now = read(table, keyColumn, key);
    // take removes the image, so a second after on the same row finds none and is written as a row
    // the action made.
    const QString was = before_.take(slot(table, key));
    if (now.isNull() && was.isNull())
        return;  // nothing there before or after: nothing to take back
    writeLine(table, keyColumn, key, was, now);
}

int UndoRecording::reserveLines(int count)
{
    db_.transaction().ensureStarted();
    if (action_ == 0)
        begin();
    // With 5 lines written and a count of 3, the caller gets 6 and writes orders 6 to 8; the next
    // line is 9.
    const int first = order_ + 1;
    order_ += count;
    if (count > 0)
        db_.transaction().noteWrite();
    return first;
}

QString UndoRecording::beforeImage(const QString& table, const QVariant& key) const
{
    return before_.value(slot(table, key));
}

void UndoRecording::after(const QString& table, const QString& keyColumn, const QVariantList& keys)
{
    db_.transaction().ensureStarted();
    after(table, keyColumn, keys, RowImage::read(db_, table, keyColumn, keys));
}

void UndoRecording::after(const QString& table, const QString& keyColumn, const QVariantList& keys,
                          const QHash<QString, QString>& now)
{
    db_.transaction().ensureStarted();
    // The lines travel packed, a few hundred per round trip; a line too long to travel so is
    // written on its own, in its place.
    JournaledUpdate lines(db_, table, keyColumn, {});
    std::vector<JournaledUpdate::Row> packed;
    for (const QVariant& key : keys) {
        const QString image = now.value(key.toString());
        const QString was = before_.take(slot(table, key));
        if (image.isNull() && was.isNull())
            continue;  // nothing there before or after: nothing to take back
        // A packed line carries the whole image from before, but only the fingerprint of the row
        // now.
        JournaledUpdate::Row row{key, {}, was, RowImage::fingerprint(image)};
        if (lines.carries(row)) {
            packed.push_back(std::move(row));
            continue;
        }
        // The rows packed so far are sent before the long line is written alone, so they go in
        // ahead of it.
        lines.run(*this, packed);
        packed.clear();
        writeLine(table, keyColumn, key, was, image);
    }
    lines.run(*this, packed);
}

void UndoRecording::writeLine(const QString& table, const QString& keyColumn, const QVariant& key,
                              const QString& was, const QString& now)
{
    // The heading goes in with the first line, so an action that changes no row leaves nothing in
    // the journal.
    if (action_ == 0)
        begin();
    QSqlQuery& line = query(QStringLiteral(
        "insert into DESFAZER_LINHA (ACAO, ORDEM, TABELA, CAMPO_CHAVE, CHAVE, ANTES, DEPOIS) "
        "values (?, ?, ?, ?, ?, ?, ?)"));
    // A null typed as text: ANTES gets it when the action made the row, and DEPOIS when it deleted
    // it.
    const QVariant noText(QMetaType::fromType<QString>());
    line.addBindValue(action_);
    line.addBindValue(order_ + 1);
    line.addBindValue(table.toUpper());
    line.addBindValue(keyColumn.toUpper());
    line.addBindValue(key.toString());
    line.addBindValue(was.isNull() ? noText : QVariant(was));
    line.addBindValue(now.isNull() ? noText : QVariant(RowImage::fingerprint(now)));
    const auto call = db_.call();
    if (!line.exec())
        throw db_.error(line.lastError());
    db_.transaction().noteWrite();
    // order_ moves on only after the insert succeeds; a refused insert throws first and leaves it
    // as it was.
    ++order_;
}
