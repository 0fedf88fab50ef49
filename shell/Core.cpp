#include "shell/Core.h"

#include "base/Desktop.h"

Core::Core()
    : ledger(data),
      standard(data, ledger),
      accounts(data, ledger),
      startup(data, ledger),
      undo(data, ledger),
      profile(data.ibconfig),
      autostart([] { return Desktop::instance().writeAutostart(); },
                [] { return Desktop::instance().removeAutostart(); },
                [] { return Desktop::instance().hasAutostart(); })
{
    // Registered at the first start, and again at each start until it has worked.
    QObject::connect(&startup, &StartupSequence::autostartDue, &startup,
                     [this] { autostart.registerAtFirstStart(); });
}
