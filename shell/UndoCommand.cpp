/*
 * Takes back the newest undo journal action. It checks the open database and the journal, asks the
 * user, posts pending edits, then runs undoNewest under a busy cursor. On success, and also when
 * the database throws, it reopens the list record sets and reloads the ledger and its balance.
 * Those steps must run in that order: the lists are reopened before the ledger reloads and
 * recomputes.
 */
#include "shell/UndoCommand.h"

#include "base/DatabaseError.h"
#include "base/Prompter.h"
#include "ledger/Ledger.h"
#include "storage/DataModule.h"

UndoCommand::UndoCommand(DataModule& dm, Ledger& ledger, QObject* parent)
    : QObject(parent), dm_(dm), ledger_(ledger)
{
}

QString UndoCommand::caption() const
{
    // With the database closed the journal is not read at all.
    if (!dm_.IBDatabase.isOpen())
        return QStringLiteral("Desfazer");
    const std::optional<UndoAction> a = dm_.undoJournal.newest();
    return a ? QStringLiteral("Desfazer ") + a->caption() : QStringLiteral("Desfazer");
}

bool UndoCommand::available() const
{
    return dm_.IBDatabase.isOpen() && dm_.undoJournal.newest().has_value();
}

bool UndoCommand::postPendingChanges()
{
    for (RecordSet* rs :
         {&dm_.IbLancamentos, &dm_.ibLancFixo, &dm_.ibFornecedor, &dm_.ibBanco, &dm_.ibconfig}) {
        // A refused post only stops the undo when the record set is still editing afterwards. A
        // post that returns false but leaves editing counts as settled.
        if (rs->active() && rs->editing() && !rs->post() && rs->editing())
            return false;
    }
    return true;
}

void UndoCommand::reopenLists()
{
    // Record sets that are not active stay closed. The ledger reloads and recomputes after the
    // lists so that its lookups see the reopened data.
    for (RecordSet* rs : {&dm_.ibFornecedor, &dm_.ibLancFixo, &dm_.ibBanco, &dm_.ibBancoLCK})
        if (rs->active())
            rs->reopen();
    ledger_.reload();
    ledger_.recomputeBalance();
}

bool UndoCommand::run()
{
    if (!dm_.IBDatabase.isOpen())
        return false;
    const std::optional<UndoAction> action = dm_.undoJournal.newest();
    if (!action) {
        Prompter::instance().notice(QStringLiteral("Não há nada para desfazer."));
        return false;
    }
    const QString name = action->caption();
    if (!Prompter::instance().message(
            QStringLiteral("Desfazer %1?\rTodos os registros dessa ação voltam a ser como eram "
                           "antes dela.\r\r Confirma?")
                .arg(name),
            MessageKind::Question))
        return false;
    if (!postPendingChanges())
        return false;
    // undoNewest fills this with how many of the action's rows were altered since.
    int changed = 0;
    UndoJournal::Outcome outcome;
    {
        // The busy scope ends before any notice, so dialogs show the normal cursor.
        const Prompter::Busy busy;
        try {
            outcome = dm_.undoJournal.undoNewest(&changed);
        } catch (...) {
            // Nothing was undone, but the lists show the database as it is.
            reopenLists();
            // Rethrown after the reopen, so the caller still receives the DatabaseError.
            throw;
        }
    }
    switch (outcome) {
        case UndoJournal::Outcome::Nothing:
            Prompter::instance().notice(QStringLiteral("Não há nada para desfazer."));
            return false;
        case UndoJournal::Outcome::Changed:
            Prompter::instance().notice(
                QStringLiteral("Não foi possível desfazer %1: %2 depois dela.\rNada foi "
                               "alterado.")
                    .arg(name, changed == 1
                                   ? QStringLiteral("1 dos registros dessa ação foi alterado")
                                   : QStringLiteral("%1 dos registros dessa ação foram "
                                                    "alterados")
                                         .arg(changed)));
            return false;
        case UndoJournal::Outcome::Undone:
            break;
    }
    // Reached only for Undone. Every other outcome has already returned false.
    reopenLists();
    emit undone();
    return true;
}
