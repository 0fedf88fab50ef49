/*
 * Holds the process's prompter in a function-local static pointer, which starts at a silent
 * prompter and is replaced by install.
 */
#include "base/Prompter.h"

namespace {
class SilentPrompter : public Prompter {
public:
    void notice(const QString&) override {}
    bool message(const QString&, MessageKind) override { return false; }
    void error(const QString&) override {}
    bool ask(const QString&) override { return false; }
};

Prompter*& current()
{
    static SilentPrompter silent;
    static Prompter* p = &silent;
    return p;
}
}  // namespace

Prompter& Prompter::instance()
{
    return *current();
}

void Prompter::install(Prompter* prompter)
{
    static SilentPrompter silent;
    // A null prompter puts a silent one back in place.
    current() = prompter ? prompter : &silent;
}
