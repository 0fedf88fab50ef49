#pragma once
#include "accounts/Accounts.h"
#include "ledger/Ledger.h"
#include "maintenance/SafetyArchiver.h"
#include "shell/Autostart.h"
#include "shell/StartupSequence.h"
#include "shell/UndoCommand.h"
#include "shell/UserProfile.h"
#include "standard/StandardEntries.h"
#include "storage/DataModule.h"

// The program's window-free side for the whole run: the connection with its record sets, the
// ledger, the standard entries, the accounts, the start-up sequence over them, the user profile and
// the start with the session. It outlives the main window and the pages built on it.
class Core {
public:
    Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    DataModule data;
    Ledger ledger;
    StandardEntries standard;
    Accounts accounts;
    StartupSequence startup;
    // "Desfazer": the newest action of the undo journal taken back.
    UndoCommand undo;
    UserProfile profile;
    // Start with the user's session, through the desktop's autostart entry.
    Autostart autostart;
    // The safety archives of databases replaced by restores, written while the program is used.
    SafetyArchiver safety;
};
