#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Firebird server of the test's own on 127.0.0.1, apart from the one the test run shares: a
// private copy of the system's configuration and user database, its own lock folder and port,
// run as user firebird. The test may stop, freeze and start it again at will.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Why no server can be run here (not root, no server program); empty when one can.
    QString unavailable() const { return unavailable_; }

    // Starts the server and waits until it listens; false when it does not.
    bool start();
    // Ends it (SIGTERM, then SIGKILL).
    void stop();
    // SIGSTOP and SIGCONT: the server keeps its port but answers nothing while frozen.
    void freeze();
    void thaw();

    // The connection string of a database file of that name in the server's own folder.
    QString databaseName(const QString& file) const;

private:
    QTemporaryDir root_;
    QString unavailable_;
    int port_ = 0;
    QProcess process_;
};
