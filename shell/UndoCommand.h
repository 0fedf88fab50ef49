#pragma once
#include <QObject>
#include <QString>

class DataModule;
class Ledger;

// "Desfazer": takes back the newest action of the undo journal after the user confirms, then
// shows every list again as the database now holds it. Refused, changing nothing, when rows of
// that action were changed since; the user is told which action and why.
class UndoCommand : public QObject {
    Q_OBJECT
public:
    UndoCommand(DataModule& dm, Ledger& ledger, QObject* parent = nullptr);

    // "Desfazer Novo Mês 01/2027 (50 lançamentos)"; "Desfazer" alone when there is nothing to
    // take back.
    QString caption() const;
    bool available() const;

    // Answers true when the action was taken back. A pending change on a page is posted first;
    // when it cannot be, nothing is undone. Throws DatabaseError as the database refuses.
    bool run();

signals:
    void undone();

private:
    bool postPendingChanges();
    void reopenLists();

    DataModule& dm_;
    Ledger& ledger_;
};
