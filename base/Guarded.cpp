#include "base/Guarded.h"

#include "base/Prompter.h"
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
    try {
        if (keeper() && !keeper()())
            return false;
        action();
        return true;
    } catch (const Abort&) {
    } catch (const DatabaseError& e) {
        if (e.connectionLost() && keeper())
            Prompter::instance().error(
                e.text() + QStringLiteral("\r\rO sistema se conecta de novo na próxima operação, "
                                          "quando o servidor voltar."));
        else
            Prompter::instance().error(e.text());
    } catch (const std::exception& e) {
        Prompter::instance().error(QString::fromUtf8(e.what()));
    }
    return false;
}
