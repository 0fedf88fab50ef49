#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class Database;
class QSqlQuery;

// One action of the undo journal being recorded: a mass change or a delete, told row by row. For
// each row the action changes, `before` reads it as it is before the change and `after` reads it
// once changed and writes its line into the journal in the running transaction, so that the
// change and its line are committed together (or lost together): the image before in full (what
// the undo writes back) and the fingerprint of the row after (what the undo checks the row
// against, see RowImage::fingerprint). Nothing is written before the
// first row: the action's heading goes with it, and the oldest actions beyond the journal's
// length are dropped then. Any action records itself this way, a statement import as well as the
// bulk settlement: rows of any table with a one-column key. Throws DatabaseError when the
// database refuses a read or a write.
class UndoRecording {
public:
    // `description` names the action in "Desfazer …"; `countsEntries` adds the number of
    // entries it changed there ("Novo Mês 01/2027 (50 lançamentos)").
    UndoRecording(Database& db, const QString& description, bool countsEntries);
    ~UndoRecording();
    UndoRecording(const UndoRecording&) = delete;
    UndoRecording& operator=(const UndoRecording&) = delete;

    // The row as it is now, before the action changes it; no row when the action makes it.
    void before(const QString& table, const QString& keyColumn, const QVariant& key);
    // The same for many rows at once (fewer reads for a large action).
    // `covering`: see RowImage::read.
    void before(const QString& table, const QString& keyColumn, const QVariantList& keys,
                const QString& covering = QString());
    // The row as it is now, after its change (no row when the action deleted it), written into
    // the journal beside its image from `before` (none: the action made it).
    void after(const QString& table, const QString& keyColumn, const QVariant& key);

    // Many rows at once, each as it is now (read in few statements), written beside its image
    // from `before` in few round trips: a run over many rows journals as fast as it writes.
    void after(const QString& table, const QString& keyColumn, const QVariantList& keys);
    // The same with the rows' images now already known (by the key's text; a key without one
    // was deleted).
    void after(const QString& table, const QString& keyColumn, const QVariantList& keys,
               const QHash<QString, QString>& now);
    // Room for `count` lines that the caller's own statement writes into DESFAZER_LINHA in the
    // running transaction, for action() and the orders from the answer on (the action's heading
    // is written first when this is its first row). A line's image before may then hold only the
    // key and the columns the action changed, when its image after is the whole row's (or its
    // fingerprint) and the action changes the row once: the undo finds the row as the action left
    // it before it writes anything, so that those columns alone give it back as it was.
    int reserveLines(int count);
    // The image `before` read of a row; null when the row was not there (or not read).
    QString beforeImage(const QString& table, const QVariant& key) const;

    // The journal's number of the action; 0 until its first row is written.
    int action() const { return action_; }
    int rowsWritten() const { return order_; }
    // The transaction went back to a savepoint taken when action() and rowsWritten() answered
    // `action` and `rows`: what was written since is forgotten.
    void rewind(int action, int rows)
    {
        action_ = action;
        order_ = rows;
    }

private:
    QString read(const QString& table, const QString& keyColumn, const QVariant& key);
    QSqlQuery& query(const QString& sql);
    void begin();
    void writeLine(const QString& table, const QString& keyColumn, const QVariant& key,
                   const QString& was, const QString& now);

    Database& db_;
    QString description_;
    bool countsEntries_;
    int action_ = 0;
    int order_ = 0;
    QHash<QString, QString> before_;                      // table + key -> image
    QHash<QString, std::shared_ptr<QSqlQuery>> queries_;  // prepared in transaction `serial_`
    quint64 serial_ = 0;
};
