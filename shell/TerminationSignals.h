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
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Must run first thing in main(), before any thread is started.
    static void blockInAllThreads();

    // Starts a program that outlives this one (a mail client, a browser), with the termination
    // signals unblocked again: a blocked mask is inherited across fork and exec. Answers false
    // when it could not be started.
    static bool launch(const QString& program, const QStringList& arguments);

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested();

private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
