#pragma once
#include <exception>
#include <functional>

// Runs a user action the way the program runs every handler: an error that nothing else caught
// is shown with its own text in the error box, a refusal (Refusal) in a plain notice, a silent
// stop (Abort) ends the action quietly, and the program goes on. Answers true when the action ran
// to its end.
bool guarded(const std::function<void()>& action);

// Runs a user action on something that reports a refusal instead of throwing it (a model): the
// action answers false when it was refused, and `reason` then gives the failure the refused party
// kept (null when it stopped without a reason to tell, a rule having told the user already). The
// reason is told as guarded tells it. Answers the action's answer; false also when it did not run.
bool guardedCall(const std::function<bool()>& action,
                 const std::function<std::exception_ptr()>& reason);

// What the program does about a lost connection to its database server. Before each guarded
// action `reconnectIfLost` runs: when the connection is lost it connects again (the start-up
// sequence again) and answers whether the action may go on; when the server is still away it
// says so and answers false, and the action is skipped. An action that fails on a lost
// connection asks the user whether to connect again at once. Empty: nothing is done.
void setConnectionKeeper(std::function<bool()> reconnectIfLost);
