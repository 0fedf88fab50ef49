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

void UndoRecording::before(const QString& table, const QString& keyColumn, const QVariantList& keys,
                           const QString& covering)
{
    db_.transaction().ensureStarted();
    const QHash<QString, QString> images = RowImage::read(db_, table, keyColumn, keys, covering);
    // Rows not found are made by the action.
    for (const QVariant& k : keys)
        before_.insert(slot(table, k), images.value(k.toString()));
}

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
    action_ = head.value(0).toInt();
    head.finish();
}

void UndoRecording::after(const QString& table, const QString& keyColumn, const QVariant& key)
{
    db_.transaction().ensureStarted();
    const QString now = read(table, keyColumn, key);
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

namespace {
// The lines travel packed in two texts of this many bytes per run of the block: each line is its
// key, its image before and its image after, each ended by the byte 1, which a compact JSON text
// never holds (it writes a control character escaped). An empty image stands for no row.
constexpr int kPackBytes = 30000;
const char kEnd = '\x01';
}  // namespace

void UndoRecording::after(const QString& table, const QString& keyColumn, const QVariantList& keys,
                          const QHash<QString, QString>& now)
{
    Transaction& tr = db_.transaction();
    tr.ensureStarted();
    std::vector<QByteArray> packs(1);
    std::vector<int> lines(1, 0);
    for (const QVariant& key : keys) {
        const QString image = now.value(key.toString());
        const QString was = before_.take(slot(table, key));
        if (image.isNull() && was.isNull())
            continue;  // nothing there before or after: nothing to take back
        QByteArray line = key.toString().toUtf8() + kEnd + was.toUtf8() + kEnd +
                          RowImage::fingerprint(image).toUtf8() + kEnd;
        if (line.size() > kPackBytes) {
            // Too long to travel packed: written on its own, in its place.
            before_.insert(slot(table, key), was);
            flushLines(table, keyColumn, packs, lines);
            packs.assign(1, QByteArray());
            lines.assign(1, 0);
            writeLine(table, keyColumn, key, was, image);
            continue;
        }
        if (packs.back().size() + line.size() > kPackBytes) {
            packs.emplace_back();
            lines.push_back(0);
        }
        packs.back() += line;
        ++lines.back();
    }
    flushLines(table, keyColumn, packs, lines);
}

void UndoRecording::writeLine(const QString& table, const QString& keyColumn, const QVariant& key,
                              const QString& was, const QString& now)
{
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
    line.addBindValue(now.isNull() ? noText : QVariant(RowImage::fingerprint(now)));
    const auto call = db_.call();
    if (!line.exec())
        throw db_.error(line.lastError());
    db_.transaction().noteWrite();
    ++order_;
}

void UndoRecording::flushLines(const QString& table, const QString& keyColumn,
                               const std::vector<QByteArray>& packs, const std::vector<int>& lines)
{
    // Two packs per run of the block.
    for (size_t at = 0; at < packs.size(); at += 2) {
        const int count = lines[at] + (at + 1 < packs.size() ? lines[at + 1] : 0);
        if (count == 0)
            continue;
        if (action_ == 0)
            begin();
        QSqlQuery& q = query(QStringLiteral(
            "EXECUTE BLOCK (ACAO INTEGER = ?, ORDEM INTEGER = ?, TABELA VARCHAR(31) = ?, "
            "CAMPO VARCHAR(31) = ?, D1 VARCHAR(30000) CHARACTER SET OCTETS = ?, "
            "D2 VARCHAR(30000) CHARACTER SET OCTETS = ?)\n"
            "AS\n"
            "DECLARE D VARCHAR(30000) CHARACTER SET OCTETS;\n"
            "DECLARE K VARCHAR(100) CHARACTER SET OCTETS;\n"
            "DECLARE A VARCHAR(30000) CHARACTER SET OCTETS;\n"
            "DECLARE B VARCHAR(30000) CHARACTER SET OCTETS;\n"
            "DECLARE E CHAR(1) CHARACTER SET OCTETS;\n"
            "DECLARE S INTEGER = 0;\n"
            "DECLARE I INTEGER;\n"
            "DECLARE P INTEGER;\n"
            "BEGIN\n"
            "  E = ASCII_CHAR(1);\n"
            "  WHILE (S < 2) DO BEGIN\n"
            "    D = IIF(S = 0, D1, D2);\n"
            "    S = S + 1;\n"
            "    I = 1;\n"
            "    WHILE (I <= COALESCE(OCTET_LENGTH(D), 0)) DO BEGIN\n"
            "      P = POSITION(E, D, I); K = SUBSTRING(D FROM I FOR P - I); I = P + 1;\n"
            "      P = POSITION(E, D, I); A = SUBSTRING(D FROM I FOR P - I); I = P + 1;\n"
            "      P = POSITION(E, D, I); B = SUBSTRING(D FROM I FOR P - I); I = P + 1;\n"
            "      ORDEM = ORDEM + 1;\n"
            "      INSERT INTO DESFAZER_LINHA (ACAO, ORDEM, TABELA, CAMPO_CHAVE, CHAVE, ANTES, "
            "DEPOIS) VALUES (:ACAO, :ORDEM, :TABELA, :CAMPO, :K, IIF(:A = '', NULL, :A), "
            "IIF(:B = '', NULL, :B));\n"
            "    END\n"
            "  END\n"
            "END"));
        q.addBindValue(action_);
        q.addBindValue(order_);
        q.addBindValue(table.toUpper());
        q.addBindValue(keyColumn.toUpper());
        q.addBindValue(packs[at]);
        q.addBindValue(at + 1 < packs.size() ? packs[at + 1] : QByteArray());
        const auto call = db_.call();
        if (!q.exec())
            throw db_.error(q.lastError());
        db_.transaction().noteWrite();
        order_ += count;
    }
}
