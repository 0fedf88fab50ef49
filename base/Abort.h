#pragma once
#include <exception>

// Thrown by an event handler to stop the operation in progress silently: the handler has already
// told the user why, so no second message follows.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation stopped"; }
};
