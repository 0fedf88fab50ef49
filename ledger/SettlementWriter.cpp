#include "ledger/SettlementWriter.h"

#include "base/DatabaseError.h"
#include "storage/BlockStatement.h"
#include "storage/Columns.h"
#include "storage/DataModule.h"
#include "storage/RowImage.h"
#include "storage/UndoRecording.h"

#include <QHash>

#include <cmath>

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

SettlementWriter::Outcome SettlementWriter::write(const std::vector<RecordSet::HeldWrite>& writes,
                                                  const QString& description)
{
    Outcome outcome;
    if (writes.empty())
        return outcome;
    // The columns the rules changed in any entry (the settled flag and amount), each entry's
    // posted value written to each: a column an entry kept is written with its stored value.
    QStringList columns;
    for (const RecordSet::HeldWrite& w : writes)
        for (const QString& c : w.changed)
            if (!columns.contains(c))
                columns << c;
    QStringList sets;
    for (const QString& c : columns)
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
            journal.before(Titulos::TABLE, Titulos::CODIGO, keys);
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
            // since meets the engine's conflict, so each statement changes its row.
            BlockStatement(db, Titulos::TABLE, update).run(rows, [&](int done) {
                if (progress)
                    progress(done, int(rows.size()));
            });
            journal.after(Titulos::TABLE, Titulos::CODIGO, written);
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
