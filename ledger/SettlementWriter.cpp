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

bool SettlementWriter::unchanged(const RecordSet::HeldWrite& w,
                                 const RowImage::Parsed& stored) const
{
    if (stored.isNull())
        return false;  // deleted meanwhile
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QString column = stored.name(i);
        auto compared = compared_.constFind(column);
        if (compared == compared_.constEnd()) {
            const Field* f = dm_.IbLancamentos.findField(column);
            compared = compared_.insert(
                column, {QStringLiteral("OLD_") + column, f && f->type() == Field::Type::Float});
        }
        const auto read = w.params.constFind(compared->first);
        if (read == w.params.constEnd())
            continue;  // a column the ledger does not show
        const QVariant& was = *read;
        const QVariant now = stored.value(i);
        if (was.isNull() || now.isNull()) {
            if (was.isNull() != now.isNull())
                return false;
            continue;
        }
        if (compared->second) {
            const double a = was.toDouble(), b = now.toDouble();
            if (std::abs(a - b) > 1e-9 * std::max(1.0, std::abs(a)))
                return false;
        } else if (was.toString().trimmed() != now.toString().trimmed()) {
            return false;
        }
    }
    return true;
}

QStringList SettlementWriter::fixedLengthColumns() const
{
    QStringList fixed;
    for (const auto& f : dm_.IbLancamentos.fields())
        if (f->kind() == Field::Kind::Data && f->type() == Field::Type::FixedText)
            fixed << f->name().toUpper();
    return fixed;
}

QHash<QString, QString> SettlementWriter::afterImages(const UndoRecording& journal,
                                                      const std::vector<QVariantMap>& rows) const
{
    // The rows as written: their stored images with the columns the settlement set, which the
    // statements write exactly as bound; a row whose image cannot be made so is read again.
    const QStringList fixed = fixedLengthColumns();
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
    if (!unknown.isEmpty()) {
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
            // Every row is read in this snapshot: a row another transaction changed or deleted
            // since meets the engine's conflict, so each statement changes its row. Most rows
            // travel packed with their journal lines, which keep of the row before only the key
            // and the columns set (the row after is known whole, as its stored image with the
            // values set); the others, a row whose image after is not known before it is written
            // or whose values cannot travel packed, go one statement each inside a block, their
            // lines written after them.
            const QStringList fixed = fixedLengthColumns();
            QStringList kept = columns_;
            kept.prepend(Titulos::CODIGO);
            std::vector<JournaledUpdate::Column> types;
            for (const QString& c : columns_)
                types.emplace_back(c, dm_.IbLancamentos[c].type());
            JournaledUpdate packed(db, Titulos::TABLE, Titulos::CODIGO, types);
            std::vector<JournaledUpdate::Row> carried;
            std::vector<QVariantMap> others;
            QVariantList otherKeys;
            outcome = Outcome();
            for (const RecordSet::HeldWrite& w : writes) {
                const QVariant key = w.params.value(oldKey);
                const RowImage::Parsed stored(journal.beforeImage(Titulos::TABLE, key));
                if (!unchanged(w, stored)) {
                    ++outcome.changedByOthers;
                    continue;
                }
                JournaledUpdate::Row r;
                r.key = key;
                for (const QString& c : columns_)
                    r.values.insert(c, w.params.value(c));
                r.before = stored.only(kept);
                r.after = RowImage::fingerprint(stored.with(r.values, fixed));
                if (packed.carries(r)) {
                    carried.push_back(std::move(r));
                } else {
                    others.push_back(w.params);
                    otherKeys << key;
                }
            }
            const int written = int(carried.size() + others.size());
            packed.run(journal, carried, [&](int done) {
                if (progress)
                    progress(done, written);
            });
            if (!others.empty()) {
                BlockStatement(db, Titulos::TABLE, update, kRowsPerBlock)
                    .run(others, [&](int done) {
                        if (progress)
                            progress(int(carried.size()) + done, written);
                    });
                journal.after(Titulos::TABLE, Titulos::CODIGO, otherKeys,
                              afterImages(journal, others));
            }
            tr.commitRetaining();
            outcome.written = written;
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
