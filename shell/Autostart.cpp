/*
 * Wraps the desktop's autostart calls so that a missing callback or a throw counts as failure, and
 * records the first successful registration in the INI file.
 */
#include "shell/Autostart.h"

#include "base/IniFile.h"
#include "base/Prompter.h"

#include <exception>
#include <utility>

namespace {
// Runs one desktop step; a throw counts as a failure.
bool succeeded(const std::function<bool()>& step)
{
    try {
        // An empty std::function counts as failure, so active() answers false when no existence
        // check was given.
        return step && step();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

Autostart::Autostart(std::function<bool()> registerEntry, std::function<bool()> removeEntry,
                     std::function<bool()> entryExists)
    : register_(std::move(registerEntry)),
      remove_(std::move(removeEntry)),
      exists_(std::move(entryExists))
{
}

bool Autostart::active() const
{
    return succeeded(exists_);
}

bool Autostart::registerEntry()
{
    if (!succeeded(register_))
        return false;
    // The INI key is written only after the entry exists, and a throw from GravarIni makes the
    // whole step answer false.
    return succeeded([] {
        GravarIni(QStringLiteral("PRI"), QStringLiteral("INICIA"), QStringLiteral("S"));
        return true;
    });
}

void Autostart::removeEntry()
{
    // Failure and success are both reported to the user.
    Prompter::instance().notice(succeeded(remove_)
                                    ? QStringLiteral("Registro foi apagado com sucesso!")
                                    : QStringLiteral("Erro ao apagar registro!"));
}

void Autostart::registerAtFirstStart()
{
    // The result is ignored: with "INICIA" still unset, the next start tries again.
    if (LerIni(QStringLiteral("PRI"), QStringLiteral("INICIA")) != QLatin1String("S"))
        registerEntry();
}
