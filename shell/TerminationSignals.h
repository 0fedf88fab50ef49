#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the end of the desktop session, a kill from the task
// manager) into a Qt signal delivered on the user-interface thread, so the program can end in
// order and commit what is pending. The database client library installs handlers of its own
// that swallow these signals, so this must be installed after the database has been opened.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested();

private:
    QSocketNotifier* notifier_;
};
