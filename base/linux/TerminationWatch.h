#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the end of the desktop session, a kill from the task
// manager) into a Qt signal delivered on the user-interface thread, so the program can end in
// order and commit what is pending.
//
// The embedded database engine runs threads of its own; a termination signal that lands in one
// of them interrupts its lock waits and leaves the engine unable to detach. So the signals are
// blocked in every thread, from the very start of main() before any thread exists, and read
// synchronously through a signal descriptor on the user-interface thread.
class TerminationWatch : public QObject {
    Q_OBJECT
public:
    // Must run first thing in main(), before any thread is started.
    static void blockInAllThreads();
    // Undoes the block in the calling thread; a child process runs it before exec, since a
    // blocked mask is inherited across fork and exec.
    static void unblockInThisThread();

    explicit TerminationWatch(QObject* parent = nullptr);
    ~TerminationWatch() override;

signals:
    void requested();

private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
