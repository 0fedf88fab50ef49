#include "shell/Core.h"

Core::Core() : ledger(data), standard(data, ledger), accounts(data, ledger), startup(data, ledger)
{
}
