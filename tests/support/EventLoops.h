#pragma once
#include <QCoreApplication>
#include <QTimer>

// An exit request (a termination signal, the end of the session) leaves the application
// "quitting" until its main loop runs once more, and every event loop started meanwhile returns
// at once. Tests that ask for an exit call this afterwards so later event loops run again.
inline void leaveQuitting()
{
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
