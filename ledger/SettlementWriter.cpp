#include "ledger/SettlementWriter.h"

#include "base/DatabaseError.h"
#include "storage/BlockStatement.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "storage/JournaledUpdate.h"
#include "storage/RowImage.h"
#include "storage/UndoRecording.h"

#include <QHash>

#include <cmath>

namespace {
// The engine takes at most 256 contexts in one statement, two for each update.
constexpr int kRowsPerBlock = 120;
}  // namespace

SettlementWriter::SettlementWriter(DataModule& dm) : dm_(dm)
{
}

bool SettlementWriter::unchanged(const RecordSet::HeldWrite& w, const QString& storedImage) const
{
    if (storedImage.isNull())
        return false;  // deleted meanwhile
    const RecordSet& rs = dm_.IbLancamentos;
    for (const auto& [column, stored] : RowImage::columns(storedImage)) {
        const auto read = w.params.constFind(QStringLiteral("OLD_") + column);
        if (read == w.params.constEnd())
            continue;  // a column the ledger does not show
        const QVariant& was = *read;
        if (was.isNull() || stored.isNull()) {
            if (was.isNull() != stored.isNull())
                return false;
            continue;
        }
        const Field* f = rs.findField(column);
        if (f && f->type() == Field::Type::Float) {
            const double a = was.toDouble(), b = stored.toDouble();
            if (std::abs(a - b) > 1e-9 * std::max(1.0, std::abs(a)))
                return false;
        } else if (was.toString().trimmed() != stored.toString().trimmed()) {
            return false;
        }
    }
    return true;
}

QHash<QString, QString> SettlementWriter::afterImages(const UndoRecording& journal,
                                                      const std::vector<QVariantMap>& rows,
                                                      bool readUnknown) const
{
    // The rows as written: their stored images with the columns the settlement set, which the
    // statements write exactly as bound.
    const RecordSet& rs = dm_.IbLancamentos;
    QStringList fixed;
    for (const auto& f : rs.fields())
        if (f->kind() == Field::Kind::Data && f->type() == Field::Type::FixedText)
            fixed << f->name().toUpper();
    QHash<QString, QString> images;
    QVariantList unknown;
    for (const QVariantMap& row : rows) {
        const QVariant key = row.value(QStringLiteral("OLD_") + Titulos::CODIGO);
        QVariantMap set;
        for (const QString& c : columns_)
            set.insert(c, row.value(c));
        const QString image = RowImage::with(journal.beforeImage(Titulos::TABLE, key), set, fixed);
        if (image.isNull())
            unknown << key;
        else
            images.insert(key.toString(), image);
    }
    if (readUnknown && !unknown.isEmpty()) {
        const QHash<QString, QString> read =
            RowImage::read(dm_.IBDatabase, Titulos::TABLE, Titulos::CODIGO, unknown);
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            images.insert(it.key(), it.value());
    }
    return images;
}

SettlementWriter::Outcome SettlementWriter::write(const std::vector<RecordSet::HeldWrite>& writes,
                                                  const QString& description,
                                                  const QString& condition)
{
    // The open entries of the rows the ledger loaded: those it settles, as stored now (an entry
    // another user settled meanwhile is read by its key).
    QString covering = condition.trimmed();
    if (covering.startsWith(QLatin1String("where"), Qt::CaseInsensitive))
        covering = QStringLiteral("where (") + covering.mid(5).trimmed() +
                   QStringLiteral(") and EFETIVADO <> 'S'");
    else
        covering = QStringLiteral("where EFETIVADO <> 'S'");
    Outcome outcome;
    if (writes.empty())
        return outcome;
    // The columns the rules changed in any entry (the settled flag and amount), each entry's
    // posted value written to each: a column an entry kept is written with its stored value.
    columns_.clear();
    for (const RecordSet::HeldWrite& w : writes)
        for (const QString& c : w.changed)
            if (!columns_.contains(c))
                columns_ << c;
    QStringList sets;
    for (const QString& c : columns_)
        sets << c + QStringLiteral(" = :") + c;
    const QString update = QStringLiteral("update TITULOS set ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" where CODIGO = :OLD_CODIGO");
    const QString oldKey = QStringLiteral("OLD_") + Titulos::CODIGO;
    Database& db = dm_.IBDatabase;
    Transaction& tr = dm_.IBTransaction1;
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            tr.ensureStarted();
            UndoRecording journal(db, description, true);
            QVariantList keys;
            for (const RecordSet::HeldWrite& w : writes)
                keys << w.params.value(oldKey);
            journal.before(Titulos::TABLE, Titulos::CODIGO, keys, covering);
            std::vector<QVariantMap> rows;
            QVariantList written;
            outcome = Outcome();
            for (const RecordSet::HeldWrite& w : writes) {
                const QVariant key = w.params.value(oldKey);
                if (!unchanged(w, journal.beforeImage(Titulos::TABLE, key))) {
                    ++outcome.changedByOthers;
                    continue;
                }
                rows.push_back(w.params);
                written << key;
            }
            // Every row was read in this snapshot: a row another transaction changed or deleted
            // since meets the engine's conflict, so each statement changes its row. Most rows
            // travel packed with their journal lines, which keep of the row before only the
            // columns set (the row after is known whole); the others, a row whose image after is
            // not known before it is written or whose values cannot travel packed, go one
            // statement each inside a block, their lines written after them.
            const QHash<QString, QString> after = afterImages(journal, rows, false);
            std::vector<JournaledUpdate::Column> types;
            for (const QString& c : columns_)
                types.emplace_back(c, dm_.IbLancamentos[c].type());
            JournaledUpdate packed(db, Titulos::TABLE, Titulos::CODIGO, types);
            QStringList kept = columns_;
            kept.prepend(Titulos::CODIGO);
            std::vector<JournaledUpdate::Row> carried;
            std::vector<QVariantMap> others;
            QVariantList otherKeys;
            for (const QVariantMap& row : rows) {
                const QVariant key = row.value(oldKey);
                JournaledUpdate::Row r;
                r.key = key;
                for (const QString& c : columns_)
                    r.values.insert(c, row.value(c));
                r.before = RowImage::only(journal.beforeImage(Titulos::TABLE, key), kept);
                r.after = RowImage::fingerprint(after.value(key.toString()));
                if (packed.carries(r)) {
                    carried.push_back(std::move(r));
                } else {
                    others.push_back(row);
                    otherKeys << key;
                }
            }
            const int total = int(rows.size());
            packed.run(journal, carried, [&](int done) {
                if (progress)
                    progress(done, total);
            });
            if (!others.empty()) {
                BlockStatement(db, Titulos::TABLE, update, kRowsPerBlock)
                    .run(others, [&](int done) {
                        if (progress)
                            progress(int(carried.size()) + done, total);
                    });
                journal.after(Titulos::TABLE, Titulos::CODIGO, otherKeys,
                              afterImages(journal, others, true));
            }
            tr.commitRetaining();
            outcome.written = int(rows.size());
            return outcome;
        } catch (const DatabaseError& e) {
            // Another transaction changed an entry after this one began: what this one wrote goes
            // back, and a new snapshot sees the stored rows.
            if (e.cause() != DatabaseError::Cause::Conflict)
                throw;
            tr.rollback();
            if (attempt == kAttempts)
                throw DatabaseError(QStringLiteral("Outro usuário está alterando estes lançamentos "
                                                   "agora. Nada foi marcado; tente de novo."),
                                    false, DatabaseError::Cause::Conflict);
        }
    }
}
