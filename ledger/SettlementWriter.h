#pragma once
#include "storage/RecordSet.h"
#include "storage/RowImage.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

class DataModule;
class UndoRecording;

// Writes at once the changes a bulk settlement ("Marcar tudo Liquidado") made to the ledger's
// entries under the entry rules, held in the ledger record set: in one transaction, committed
// once, with the undo journal's action (so the whole run is written or nothing is, whatever stops
// it), in a number of round trips that does not grow with each entry. A row is written only
// while its stored row is still as the ledger read it: the stored rows are read in the writing
// transaction's snapshot and compared, and a change committed later meets the engine's conflict,
// after which the write starts again over a new snapshot. Rows changed or deleted by another user
// are left as stored.
class SettlementWriter {
public:
    explicit SettlementWriter(DataModule& dm);

    struct Outcome {
        int written = 0;
        int changedByOthers = 0;  // left as another user stored them
    };
    // `description` names the action in the undo journal; `condition` is the ledger's condition
    // ("where ...", empty for every entry) the entries were loaded by, which reads the stored
    // rows in one pass over the engine's index. Throws DatabaseError when the database refuses;
    // nothing is written then.
    Outcome write(const std::vector<RecordSet::HeldWrite>& writes, const QString& description,
                  const QString& condition = QString());

    // Told while the entries are written, with the entries written and their number.
    std::function<void(int done, int total)> progress;

private:
    // Whether the stored image of an entry still holds the values the ledger read.
    bool unchanged(const RecordSet::HeldWrite& w, const RowImage::Parsed& stored) const;
    // The journal's images of the rows as their statements wrote them, by the key's text: their
    // images before with the columns set, or, where that cannot be made, as read again.
    QHash<QString, QString> afterImages(const UndoRecording& journal,
                                        const std::vector<QVariantMap>& rows) const;
    // The columns of fixed length, whose values a read pads.
    QStringList fixedLengthColumns() const;

    DataModule& dm_;
    QStringList columns_;  // the columns the rules changed in any entry of the run
    // By a column of the stored image: the ledger's parameter holding the value it read, and
    // whether the column is an amount.
    mutable QHash<QString, std::pair<QString, bool>> compared_;
};
