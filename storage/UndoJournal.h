#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Database;
class RecordSet;
class UndoRecording;

// One action of the undo journal as the menu names it.
struct UndoAction {
    int code = 0;
    QString description;  // "Novo Mês 01/2027"
    bool countsEntries = false;
    int entries = 0;  // entries (rows of TITULOS) the action changed
    // "Novo Mês 01/2027 (50 lançamentos)".
    QString caption() const;
};

// The undo journal kept in the database (tables DESFAZER and DESFAZER_LINHA): the last
// `kKept` mass changes and deletes with the image of every row they changed as it was before, and
// the fingerprint of it as the action left it (see UndoRecording, which writes them). An undo takes
// back the newest action: every row goes back to exactly what it was, in one transaction that also
// takes the action off the journal, so that the rows are all restored or all as before, whatever
// stops it. It is refused, changing nothing, when any of those rows is no longer as the action left
// it.
class UndoJournal {
public:
    static constexpr int kKept = 20;

    explicit UndoJournal(Database& db);

    // The newest action; none when the journal is empty.
    std::optional<UndoAction> newest() const;

    enum class Outcome {
        Undone,
        Changed,  // rows were changed since: nothing was undone
        Nothing,  // the journal is empty
    };
    // Takes back the newest action (see the class). `changedRows` gets the number of its rows
    // changed since, when the undo is refused. Throws DatabaseError when the database refuses;
    // nothing is changed then.
    Outcome undoNewest(int* changedRows = nullptr);

    // Told after each row restored, with the rows done and their number (the busy display).
    std::function<void(int done, int total)> progress;

    // Records every delete of the record set as an action of its own, named by `describe`
    // ("Apagar conta CAIXA"): the row's image goes into the journal with the delete, in its
    // transaction. Handlers already attached to the record set's deletes run first; one that
    // stops the delete records nothing.
    void recordDeletes(RecordSet& rs, const QString& table, const QString& keyColumn,
                       std::function<QString(const RecordSet&)> describe);

private:
    Database& db_;
};
