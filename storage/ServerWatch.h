#pragma once
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Watches a connection to a database server while the program waits in a call to it. A server
// that stops answering (frozen, or its machine gone) would otherwise hold the window, and the
// end of the session, for as long as it lasts: when one call has waited longer than any call of
// this program takes on a working server, or when the program is told to end while it waits,
// the connection is cut from this side, so the call fails at once with the connection's error
// and the program goes on. (The server cannot be asked whether it still answers meanwhile: the
// client library serialises new connections behind the call that hangs.)
class ServerWatch {
public:
    // How long one call may wait for the server before the server counts as not answering.
    static constexpr int kPatienceMs = 7000;
    // How long a server may take to answer a new connection (also at the program's start).
    static constexpr int kConnectTimeoutSeconds = 5;

    // Watches the attachment `handle` (the client library's handle) to `databaseName`.
    ServerWatch(const QString& databaseName, unsigned handle);
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // The program has been told to end: from now on a call waits one second at most, so the
    // commit at the end cannot hold the program on a server that does not answer.
    static void programEnding();

    // True once the watch has cut the connection because the server did not answer.
    bool cut() const { return cut_.load(); }

    // Marks a call to the database in progress for its lifetime (calls may nest).
    class Call {
    public:
        explicit Call(ServerWatch* watch);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        ServerWatch* watch_;
    };

    // Whether the server behind `databaseName` accepts a connection within `seconds`; when it
    // does not, `error` gets the client library's text.
    static bool answers(const QString& databaseName, int seconds, QString* error = nullptr);
    // True for a database on a server, as opposed to a local file for the embedded engine.
    static bool isRemote(const QString& databaseName);

private:
    void run();
    void cutConnection();

    QString name_;
    unsigned handle_;
    int depth_ = 0;                     // nesting of calls, on the calling thread
    std::atomic<qint64> callSince_{0};  // monotonic ms when the outer call began, 0: none
    std::atomic<bool> cut_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
