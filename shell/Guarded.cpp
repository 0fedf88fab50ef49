/*
 * Runs an action and reports its failure in the error box. An Abort is swallowed silently; every
 * caught throw answers false.
 */
#include "shell/Guarded.h"

#include "shell/Prompter.h"
#include "storage/DatabaseError.h"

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
