#pragma once
#include <functional>

// Runs a user action the way the program runs every handler: an error that nothing else caught
// is shown with its own text in the error box, a silent stop ends the action quietly, and the
// program goes on. Answers true when the action ran to its end.
bool guarded(const std::function<void()>& action);

// What the program does about a lost connection to its database server. Before each guarded
// action `reconnectIfLost` runs: when the connection is lost it connects again (the start-up
// sequence again) and answers whether the action may go on; when the server is still away it
// says so and answers false, and the action is skipped. An action that fails on a lost
// connection asks the user whether to connect again at once. Empty: nothing is done.
void setConnectionKeeper(std::function<bool()> reconnectIfLost);
