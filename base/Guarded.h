#pragma once
#include <functional>

// Runs a user action the way the program runs every handler: an error that nothing else caught
// is shown with its own text in the error box, a silent stop ends the action quietly, and the
// program goes on. Answers true when the action ran to its end.
bool guarded(const std::function<void()>& action);
