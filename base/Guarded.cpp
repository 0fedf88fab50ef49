#include "base/Guarded.h"

#include "base/Prompter.h"
#include "base/Abort.h"
#include "base/DatabaseError.h"

namespace {
std::function<bool()>& keeper()
{
    static std::function<bool()> reconnectIfLost;
    return reconnectIfLost;
}
}  // namespace

void setConnectionKeeper(std::function<bool()> reconnectIfLost)
{
    keeper() = std::move(reconnectIfLost);
}

bool guarded(const std::function<void()>& action)
{
    bool reconnectNow = false;
    try {
        if (keeper() && !keeper()())
            return false;
        action();
        return true;
    } catch (const Abort&) {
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
    return false;
}
