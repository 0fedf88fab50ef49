#pragma once
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Watches a connection to a database server while the program waits in a call to it. A server
// that stops answering (frozen, or its machine gone) would otherwise hold the window, and the
// end of the session, for as long as it lasts. A call that waits long is not cut for that alone:
// a working server may be slow (a row locked by another user, a heavy statement). After a few
// seconds, and again every few seconds while the call goes on, the watch knocks on the server's
// port and asks for a new connection in the server's own protocol; a server that gives no answer
// within a few seconds counts as not answering, and the connection is cut from this side, so the
// call fails at once with the connection's error and the program goes on. When the program is
// told to end while it waits, the connection is cut at once. (The knock goes to the port itself,
// not through the client library, so that it never queues behind the call that waits.)
class ServerWatch {
public:
    // How long one call waits before the watch asks whether the server still answers, and how
    // long the server has to answer; the question is asked again while the call goes on.
    static constexpr int kQuietMs = 3000;
    static constexpr int kKnockMs = 3000;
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
    // Whether the server behind `databaseName` answers a request for a connection on its port
    // within `ms`; a refusal in that protocol is an answer too (the server works), a port where
    // nothing listens is not. `giveUp` is asked now and then and ends the wait early with false.
    static bool knock(const QString& databaseName, int ms, const std::function<bool()>& giveUp);

private:
    void run();
    bool toldToEnd() const;
    void cutConnection();

    QString name_;
    unsigned handle_;
    int depth_ = 0;                     // nesting of calls, on the calling thread
    std::atomic<qint64> callSince_{0};  // monotonic ms when the outer call began, 0: none
    std::atomic<bool> cut_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
