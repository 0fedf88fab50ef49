#include "base/Guarded.h"

#include "base/Prompter.h"
#include "base/DatabaseError.h"

bool guarded(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const Abort&) {
    } catch (const DatabaseError& e) {
        Prompter::instance().error(e.text());
    } catch (const std::exception& e) {
        Prompter::instance().error(QString::fromUtf8(e.what()));
    }
    return false;
}
