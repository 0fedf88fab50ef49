#pragma once
#include "storage/Field.h"
#include "storage/RowStore.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

class Database;
class QSqlQuery;

// A record set: a select statement whose rows are read in full when opened and kept in memory,
// with one current row, browse / edit / insert states, and insert, modify, delete and refresh
// statements whose parameters are named after fields (`:CODIGO`) and old values (`:OLD_CODIGO`).
// Every page, rule and report reads and writes the database through record sets.
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(RecordSet&)>;

    RecordSet(Database& db, const QString& name, QObject* parent = nullptr);
    ~RecordSet() override;

    const QString& name() const { return name_; }
    Database& database() const { return db_; }

    // --- statements -----------------------------------------------------------------------
    // The select statement, kept as lines of text; callers rebuild it line by line before
    // reopening. Lines are joined with a line break.
    QStringList& sql() { return sql_; }
    const QStringList& sql() const { return sql_; }
    void setSql(const QString& statement) { sql_ = QStringList{statement}; }
    QString selectText() const { return sql_.join(QLatin1Char('\n')); }
    void setInsertSql(const QString& s) { insertSql_ = s; }
    void setModifySql(const QString& s)
    {
        modifySql_ = s;
        checkedModifySql_.clear();
    }
    void setDeleteSql(const QString& s) { deleteSql_ = s; }
    void setRefreshSql(const QString& s) { refreshSql_ = s; }
    const QString& insertSql() const { return insertSql_; }
    const QString& modifySql() const { return modifySql_; }
    const QString& deleteSql() const { return deleteSql_; }
    const QString& refreshSql() const { return refreshSql_; }
    bool editable() const { return !insertSql_.isEmpty() || !modifySql_.isEmpty(); }
    // When a new row is begun with its key field empty, the generator's next value is drawn.
    void setGenerator(const QString& keyField, const QString& generator);
    const QString& generatorField() const { return generatorField_; }
    // Parameters of the select statement (`:data1`); a master link fills the others.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // For statements whose columns carry no useful names (literals, unaliased sums): the n-th
    // data field reads the n-th column, whatever its name.
    void setColumnsByPosition(bool on) { columnsByPosition_ = on; }

    // --- fields ---------------------------------------------------------------------------
    Field& addField(const QString& name, Field::Kind kind, Field::Type type, int size = 0);
    Field& addDataField(const QString& name, Field::Type type, int size = 0)
    {
        return addField(name, Field::Kind::Data, type, size);
    }
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    // Changes whenever field objects are made or dropped (fields made from a statement's columns
    // live from one opening to the next closing), so holders of Field pointers know to look again.
    int fieldsVersion() const { return fieldsVersion_; }
    Field* findField(const QString& name) const;
    // Throws DatabaseError when there is no such field.
    Field& fieldByName(const QString& name) const;
    Field& operator[](const QString& name) const { return fieldByName(name); }

    // --- lifecycle and moves --------------------------------------------------------------
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool editing() const { return state_ == State::Edit || state_ == State::Insert; }
    void open();
    // Opens over rows read elsewhere (on another connection, off the window's thread): `columns`
    // names the statement's columns, each row holds their values in that order. The fields are
    // matched to the columns as open() matches them.
    void openWithRows(const class QSqlRecord& columns,
                      const std::vector<std::vector<QVariant>>& rows);
    void close();
    // Closes and opens again, keeping the current row where the same key is found again.
    void reopen();
    // Runs the select statement as a command (DDL, updates); no rows are kept.
    void execSql();

    int recordCount() const { return rows_.size(); }
    bool isEmpty() const { return rows_.size() == 0; }
    int recNo() const { return current_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Moves post a pending change first; they answer false when that post was refused.
    bool first();
    bool last();
    bool next();
    bool prior();
    bool moveTo(int row);
    bool locate(const QString& fieldName, const QVariant& value);

    // --- changes --------------------------------------------------------------------------
    // Begins a new row at the end (append) or before the current row (insert).
    void append();
    void insert();
    // Puts the current row into edit state (an empty record set begins a new row instead).
    // Answers false when the before-edit handler stopped it.
    bool edit();
    // Writes the pending row. Answers false when a handler stopped it or a required field is
    // empty (the row stays in edit or insert state); database errors throw DatabaseError.
    // A changed row is written only while the stored row is still as it was read (every column
    // the modify statement sets): when another user changed or deleted it meanwhile, or the
    // engine reports a conflict with another transaction, the user chooses between writing the
    // typed values over the stored ones (or adding the row again) and seeing the stored values;
    // the latter answers false, in browse state, the typed values kept in setAside().
    bool post();
    void cancel();
    // Deletes the current row and commits at once, so a deleted row never comes back.
    // Answers false when a handler stopped it, or when another transaction changed the row
    // meanwhile: then nothing is deleted and the user is told so, with the stored values shown;
    // or deleted it: then the user is told so and the row leaves the record set (asking off:
    // DatabaseError, cause Conflict).
    bool remove();
    // Re-reads the current row through the refresh statement.
    void refreshRow();

    // --- other users ----------------------------------------------------------------------
    // The sentences that tell the user the row was changed or deleted by another user since it
    // was read ("Este lançamento foi alterado por outro usuário depois que você o abriu.").
    void setConflictTexts(const QString& changed, const QString& deleted)
    {
        changedText_ = changed;
        deletedText_ = deleted;
    }
    // Off: a post that meets another user's change throws DatabaseError (cause Conflict)
    // instead of asking, with the transaction left to the caller (runs over many rows).
    void setAskOnConflict(bool ask) { askOnConflict_ = ask; }
    // The modify statement as it runs: the statement set, with the condition that every column
    // it sets still holds the value read.
    const QString& checkedModifySql() const;
    // What the user typed in the last post given up for the stored values, by field name.
    const QVariantMap& setAside() const { return setAside_; }

    // --- writes held for one run over many rows ------------------------------------------
    // While held, a post runs its handlers and checks as usual and keeps the row as posted, but
    // runs no statement: the change waits in takeHeldWrites() until the caller writes them all in
    // few round trips (or gives them up with a rollback and a reopen). A changed row is then
    // checked by the caller against the stored row.
    struct HeldWrite {
        int row = -1;
        bool inserted = false;
        // The statements' parameters as a post binds them: every data field as posted (`NAME`)
        // and as read (`OLD_NAME`; a new row's own values).
        QVariantMap params;
        // The data fields whose value the post changes (every one for a new row).
        QStringList changed;
    };
    void holdWrites(bool held) { writesHeld_ = held; }
    bool writesHeld() const { return writesHeld_; }
    std::vector<HeldWrite> takeHeldWrites() { return std::exchange(heldWrites_, {}); }
    // New rows take their keys from `first` on, `count` of them, before drawing the generator
    // one value at a time (a run draws its keys in one statement).
    void reserveKeys(qint64 first, int count)
    {
        reservedKey_ = first;
        reservedKeys_ = count;
    }

    // --- display --------------------------------------------------------------------------
    // While switched off, bound views stop following the record set and nothing is redrawn per
    // row; switching on again redraws once. Calls nest.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // --- master link ----------------------------------------------------------------------
    // The select parameters are taken from the master's current row (fields of the same name)
    // and the record set is read again whenever the master moves.
    void setMasterSource(RecordSet* master);
    RecordSet* masterSource() const { return master_; }

    // --- reading any row (views, sums, exports) -------------------------------------------
    QVariant valueAt(int row, const Field& field) const;
    QString displayTextAt(int row, const Field& field) const;
    // The value of `resultField` in the first row whose `keyField` equals `key` (an index on
    // the key field is kept until the rows change). Null when there is none.
    QVariant lookup(const QString& keyField, const QVariant& key, const QString& resultField);

    // --- events ---------------------------------------------------------------------------
    // Handlers may throw Abort to stop the operation silently.
    Handler beforePost, afterPost, beforeInsert, afterInsert, beforeEdit, afterEdit, beforeDelete,
        afterDelete, afterScroll, afterOpen, beforeClose, afterCancel, onCalcFields;
    // The delete statement has run and is not committed yet: what this handler writes in the
    // running transaction is committed together with the delete (the undo journal's line).
    Handler deleteWritten;
    // Drops every event handler of the record set and its fields (their owners are going away).
    void clearEventHandlers();

    // Called while postStarting is heard: a text handed in by what edits the record set was
    // refused.
    void refuseHandIn() { handInRefused_ = true; }

signals:
    void aboutToReset();
    void resetDone();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();
    // A post is starting: the models over the record set have their editors hand in the text
    // they still hold; a text the field refuses makes them call refuseHandIn(), and the post
    // stops there.
    void postStarting();
    // A cancel is starting: the models' editors drop the text they still hold.
    void cancelStarting();
    // The display was switched off (false) or on again (true); switching on is followed by one
    // reset.
    void displaySwitched(bool on);

private:
    friend class Field;
    using Row = RowStore::Row;

    bool handInRefused_ = false;
    int activeRow() const { return calculating_ ? calcRow_ : current_; }
    QVariant fieldValue(const Field& f) const { return valueAt(activeRow(), f); }
    QVariant oldFieldValue(const Field& f) const;
    void setFieldValue(Field& f, const QVariant& value);
    QVariant calculatedAt(int row, const Field& f) const;
    QVariant lookupValue(const Field& f, const QVariant& key) const;
    void runCalc(int row) const;
    void invalidateRowCaches();
    bool checkBrowseMode();
    void beginNewRow(int at);
    void setState(State s);
    void scrolled();
    void masterScrolled();
    void createDefaultFields(const class QSqlRecord& rec);
    // Lays out the fields over the columns and reads the rows `nextRow` gives (false after the
    // last), then stands on the first one.
    void load(const QSqlRecord& rec, int columnCount, const std::function<QString(int)>& columnName,
              const std::function<bool(const std::vector<int>&, Row&)>& nextRow);
    void buildLookupCaches();
    // A lookup record set's rows changed: the cached names are read again before the next use.
    void lookupRowsChanged();
    // Answers the number of rows the statement changed when asked to count them (-1 otherwise).
    int execute(const QString& statement, const Row* values, const Row* oldValues,
                bool countRows = false);
    // Writes the pending change of the current row (`typed`) over `oldRow_`; answers false
    // when the user chose to see the stored values instead.
    bool writeChange(const Row& typed);
    // The stored row of the key read into `read` (through the refresh statement), or nothing
    // when it is gone.
    std::optional<Row> storedRow(const Row& read);
    // `gone`: the delete found no row, another user deleted it.
    void refuseConflictingDelete(const Row& read, bool gone);
    // The current row leaves the rows held (the database is not touched).
    void takeOutCurrentRow();
    bool sameValues(const Row& a, const Row& b) const;
    QString typedText(const Row& typed, const Row& stored) const;
    // A statement of the record set's own (insert, modify, delete, the key's generator) prepared
    // once per transaction: posts held for one commit (an import) reuse it.
    struct Prepared {
        std::shared_ptr<QSqlQuery> query;
        QStringList names;  // of its parameters, in order
    };
    Prepared& prepared(const QString& statement);
    QVariant boundValue(const QString& param, const Row* values, const Row* oldValues) const;
    bool checkRequired();
    void emitReset();
    void dropDefaultFields();
    void pullMasterParams();
    QStringList selectParams() const;

    Database& db_;
    QString name_;
    QStringList sql_;
    QString insertSql_, modifySql_, deleteSql_, refreshSql_;
    mutable QString checkedModifySql_;
    QString changedText_ =
        QStringLiteral("Este registro foi alterado por outro usuário depois que você o abriu.");
    QString deletedText_ =
        QStringLiteral("Este registro foi excluído por outro usuário depois que você o abriu.");
    bool askOnConflict_ = true;
    bool writesHeld_ = false;
    std::vector<HeldWrite> heldWrites_;
    qint64 reservedKey_ = 0;
    int reservedKeys_ = 0;
    QVariantMap setAside_;
    QString generatorField_, generator_;
    QHash<QString, QVariant> params_;
    QHash<QString, Prepared> prepared_;
    quint64 preparedIn_ = 0;  // the transaction they were prepared in
    bool columnsByPosition_ = false;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Field*> dataFields_;
    int calcCount_ = 0;
    bool defaultFields_ = false;
    int fieldsVersion_ = 0;

    RowStore rows_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    Row oldRow_;  // the current row as read, while it is being edited
    int insertedAt_ = -1;

    mutable std::vector<QVariant> calcValues_;
    mutable int calcRow_ = -1;
    mutable bool calculating_ = false;
    mutable bool calcValid_ = false;

    bool lookupCachesStale_ = false;
    std::vector<QHash<QString, QString>> lookupCaches_;    // by lookup field, cached ones only
    mutable QHash<QString, QHash<QString, int>> indexes_;  // key field -> key -> row

    int disabled_ = 0;
    quint64 scrollSerial_ = 0;          // counts this record set's moves
    quint64 openedAtMasterSerial_ = 0;  // the master's move this detail was last read for
    bool pendingMasterRefresh_ = false;
    RecordSet* master_ = nullptr;
    std::vector<RecordSet*> details_;
};
