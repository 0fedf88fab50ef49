#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Starts programs as children of this process and waits for the end of each on a thread of its
// own, so that the thread that started it never blocks. The exit status is handed back to the
// thread that made the watch, through its event loop. A child still running when the watch or
// the program ends runs on; its status is then dropped.
class ChildWatch {
public:
    ChildWatch();
    ~ChildWatch();
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    // Starts `program` (looked up in PATH when it has no '/') with `arguments`, its output thrown
    // away and no signal blocked. False when it could not be started; otherwise `finished`, when
    // given, later gets the exit status (-1 when a signal ended it).
    bool start(const QString& program, const QStringList& arguments,
               std::function<void(int exitStatus)> finished);

private:
    struct Relay;
    std::shared_ptr<Relay> relay_;
};
