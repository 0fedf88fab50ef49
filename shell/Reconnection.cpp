/*
 * Registers itself as the program's connection keeper for its lifetime and, when the connection is
 * lost, saves the pending edits, restarts, then restores them.
 */
#include "shell/Reconnection.h"

#include "base/Guarded.h"
#include "storage/DataModule.h"

Reconnection::Reconnection(DataModule& dm, std::function<bool()> startAgain)
    : dm_(dm), startAgain_(std::move(startAgain))
{
    setConnectionKeeper([this] { return reconnectIfLost(); });
}

Reconnection::~Reconnection()
{
    setConnectionKeeper({});
}

bool Reconnection::reconnectIfLost()
{
    if (!dm_.IBDatabase.isLost())
        return true;
    // The edits are taken before the restart, which reopens the record sets.
    pending_.take(dm_.recordSets());
    // On failure they stay held in pending_ for the next try.
    if (!startAgain_())
        return false;
    pending_.restore();
    return true;
}
