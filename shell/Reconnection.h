#pragma once
#include "storage/PendingEdits.h"

#include <functional>

class DataModule;

// Connects the program to its database server again after the connection was lost, and gives
// the user back the rows that were being changed. For its lifetime it is the program's
// connection keeper: before each user action, and when the user asks for it from the message
// about the lost connection (see guarded).
class Reconnection {
public:
    // `startAgain` runs the start-up sequence again and answers whether the database is open.
    Reconnection(DataModule& dm, std::function<bool()> startAgain);
    ~Reconnection();
    Reconnection(const Reconnection&) = delete;
    Reconnection& operator=(const Reconnection&) = delete;

    // Nothing while the connection holds. Otherwise connects again and puts the pending changes
    // back; false when the server is still away (the start-up has said so), and the changes
    // wait for the next try.
    bool reconnectIfLost();

private:
    DataModule& dm_;
    std::function<bool()> startAgain_;
    PendingEdits pending_;
};
