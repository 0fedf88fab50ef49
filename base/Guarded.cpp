#include "base/Guarded.h"

#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Prompter.h"
#include "base/Refusal.h"

namespace {
std::function<bool()>& keeper()
{
    static std::function<bool()> reconnectIfLost;
    return reconnectIfLost;
}

// Whether an action may run: the connection is checked (and made again) first.
bool connectionKept()
{
    return !keeper() || keeper()();
}

// Tells the user why an action failed: an error in the error box, a refusal in a plain notice,
// nothing for a silent stop.
void tell(const std::exception_ptr& failure)
{
    bool reconnectNow = false;
    try {
        std::rethrow_exception(failure);
    } catch (const Abort&) {
    } catch (const Refusal& r) {
        Prompter::instance().notice(r.text());
    } catch (const DatabaseError& e) {
        // The user may connect again from the message; otherwise the next action does.
        if (e.connectionLost() && keeper())
            reconnectNow = Prompter::instance().message(
                e.text() + QStringLiteral("\r\rReconectar agora?"), MessageKind::Question);
        else
            Prompter::instance().error(e.text());
    } catch (const std::exception& e) {
        Prompter::instance().error(QString::fromUtf8(e.what()));
    }
    if (reconnectNow)
        guarded([] {});  // the keeper connects again before this empty action
}
}  // namespace

void setConnectionKeeper(std::function<bool()> reconnectIfLost)
{
    keeper() = std::move(reconnectIfLost);
}

bool guarded(const std::function<void()>& action)
{
    try {
        if (!connectionKept())
            return false;
        action();
        return true;
    } catch (...) {
        tell(std::current_exception());
    }
    return false;
}

bool guardedCall(const std::function<bool()>& action,
                 const std::function<std::exception_ptr()>& reason)
{
    std::exception_ptr failure;
    bool done = false;
    try {
        if (!connectionKept())
            return false;
        done = action();
        if (!done)
            failure = reason();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        tell(failure);
    return done;
}
