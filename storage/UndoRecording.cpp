#include "storage/UndoRecording.h"

#include "base/DatabaseError.h"
#include "storage/Database.h"
#include "storage/RowImage.h"
#include "storage/UndoJournal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString slot(const QString& table, const QVariant& key)
{
    return table.toUpper() + QLatin1Char('\n') + key.toString();
}
}  // namespace

UndoRecording::UndoRecording(Database& db, const QString& description, bool countsEntries)
    : db_(db), description_(description.left(200)), countsEntries_(countsEntries)
{
}

UndoRecording::~UndoRecording() = default;

QSqlQuery& UndoRecording::query(const QString& sql)
{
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
    if (q.next())
        image = RowImage::of(q.record());
    q.finish();
    return image;
}

void UndoRecording::before(const QString& table, const QString& keyColumn, const QVariant& key)
{
    db_.transaction().ensureStarted();
    before_.insert(slot(table, key), read(table, keyColumn, key));
}

void UndoRecording::before(const QString& table, const QString& keyColumn, const QVariantList& keys)
{
    db_.transaction().ensureStarted();
    const QHash<QString, QString> images = RowImage::read(db_, table, keyColumn, keys);
    // Rows not found are made by the action.
    for (const QVariant& k : keys)
        before_.insert(slot(table, k), images.value(k.toString()));
}

void UndoRecording::begin()
{
    const QVariant code =
        db_.selectValue(QStringLiteral("select gen_id(GEN_DESFAZER_ID, 1) from RDB$DATABASE"));
    QSqlQuery& head = query(QStringLiteral(
        "insert into DESFAZER (CODIGO, DESCRICAO, CONTA_LANCAMENTOS, FEITO_EM) values (?, ?, ?, "
        "current_timestamp)"));
    head.addBindValue(code.toInt());
    head.addBindValue(description_);
    head.addBindValue(countsEntries_ ? QStringLiteral("S") : QStringLiteral("N"));
    const auto call = db_.call();
    if (!head.exec())
        throw db_.error(head.lastError());
    action_ = code.toInt();
    UndoJournal::dropOlderThanKept(db_, action_);
}

void UndoRecording::after(const QString& table, const QString& keyColumn, const QVariant& key)
{
    Transaction& tr = db_.transaction();
    tr.ensureStarted();
    const QString now = read(table, keyColumn, key);
    const QString was = before_.take(slot(table, key));
    if (now.isNull() && was.isNull())
        return;  // nothing there before or after: nothing to take back
    if (action_ == 0)
        begin();
    QSqlQuery& line = query(QStringLiteral(
        "insert into DESFAZER_LINHA (ACAO, ORDEM, TABELA, CAMPO_CHAVE, CHAVE, ANTES, DEPOIS) "
        "values (?, ?, ?, ?, ?, ?, ?)"));
    const QVariant noText(QMetaType::fromType<QString>());
    line.addBindValue(action_);
    line.addBindValue(order_ + 1);
    line.addBindValue(table.toUpper());
    line.addBindValue(keyColumn.toUpper());
    line.addBindValue(key.toString());
    line.addBindValue(was.isNull() ? noText : QVariant(was));
    line.addBindValue(now.isNull() ? noText : QVariant(now));
    const auto call = db_.call();
    if (!line.exec())
        throw db_.error(line.lastError());
    tr.noteWrite();
    ++order_;
}
