#include "storage/ServerWatch.h"

#include "storage/ClientStatus.h"
#include "storage/Database.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ibase.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
qint64 nowMs()
{
    static QElapsedTimer clock;
    static std::once_flag started;
    std::call_once(started, [] { clock.start(); });
    return clock.elapsed() + 1;  // never 0, which means no call
}

bool terminationPending()
{
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0)
        return false;
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

std::atomic<bool> ending{false};

void add(QByteArray& dpb, char tag, const QByteArray& value)
{
    dpb += tag;
    dpb += char(value.size());
    dpb += value;
}
}  // namespace

ServerWatch::ServerWatch(const QString& databaseName, unsigned handle)
    : name_(databaseName), handle_(handle), thread_([this] { run(); })
{
}

ServerWatch::~ServerWatch()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

ServerWatch::Call::Call(ServerWatch* watch) : watch_(watch)
{
    if (watch_ && watch_->depth_++ == 0)
        watch_->callSince_.store(nowMs());
}

ServerWatch::Call::~Call()
{
    if (watch_ && --watch_->depth_ == 0)
        watch_->callSince_.store(0);
}

void ServerWatch::programEnding()
{
    ending.store(true);
}

bool ServerWatch::isRemote(const QString& databaseName)
{
    return !databaseName.trimmed().startsWith(QLatin1Char('/'));
}

bool ServerWatch::answers(const QString& databaseName, int seconds, QString* error)
{
    QByteArray dpb(1, char(isc_dpb_version1));
    add(dpb, isc_dpb_user_name, QByteArray(Database::kUser).toUpper());
    add(dpb, isc_dpb_password, QByteArray(Database::kPassword));
    add(dpb, isc_dpb_config, QByteArrayLiteral("ConnectionTimeout=") + QByteArray::number(seconds));
    const QByteArray name = databaseName.toLocal8Bit();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, name.constData(), &handle, short(dpb.size()), dpb.constData());
    if (status[0] == 1 && status[1] != 0) {
        if (error)
            *error = clientStatusText(status);
        return false;
    }
    ISC_STATUS_ARRAY detach{};
    isc_detach_database(detach, &handle);
    return true;
}

bool ServerWatch::toldToEnd() const
{
    return ending.load() || terminationPending();
}

void ServerWatch::run()
{
    qint64 watched = 0;    // the start of the call the next knock is planned for
    qint64 nextKnock = 0;  // when that call next asks whether the server answers
    while (!stopping_.load()) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(200),
                           [this] { return stopping_.load(); });
        }
        if (stopping_.load() || cut_.load())
            continue;
        const qint64 since = callSince_.load();
        if (since == 0)
            continue;
        if (toldToEnd()) {
            if (nowMs() - since > 500)
                cutConnection();
            continue;
        }
        if (watched != since) {
            watched = since;
            nextKnock = since + kQuietMs;
        }
        if (nowMs() < nextKnock)
            continue;
        const bool answered = knock(name_, kKnockMs, [this, since] {
            return stopping_.load() || toldToEnd() || callSince_.load() != since;
        });
        if (stopping_.load() || callSince_.load() != since)
            continue;  // the call ended meanwhile: whatever the server said no longer matters
        if (answered)
            nextKnock = nowMs() + kQuietMs;
        else
            cutConnection();
    }
}

void ServerWatch::cutConnection()
{
    cut_.store(true);
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = handle_;
    fb_cancel_operation(status, &handle, fb_cancel_abort);
}

namespace {
// Where the server of a connection string listens, and the file asked for: "host:path",
// "host/port:path" or "inet://host:port/path". The port is the server's usual one unless named.
bool serverAddress(const QString& databaseName, QByteArray* host, QByteArray* port,
                   QByteArray* path)
{
    QString s = databaseName.trimmed();
    QString where;
    *port = QByteArrayLiteral("3050");
    const int scheme = s.indexOf(QLatin1String("://"));
    if (scheme > 0 && s.left(scheme).startsWith(QLatin1String("inet"), Qt::CaseInsensitive)) {
        s = s.mid(scheme + 3);
        const int slash = s.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            return false;
        where = s.left(slash);
        *path = s.mid(slash + 1).toLocal8Bit();
        const int close = where.lastIndexOf(QLatin1Char(']'));
        const int colon = where.lastIndexOf(QLatin1Char(':'));
        if (colon > close) {
            *port = where.mid(colon + 1).toLocal8Bit();
            where.truncate(colon);
        }
    } else {
        const int colon = s.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return false;
        where = s.left(colon);
        *path = s.mid(colon + 1).toLocal8Bit();
        const int slash = where.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            *port = where.mid(slash + 1).toLocal8Bit();
            where.truncate(slash);
        }
    }
    if (where.startsWith(QLatin1Char('[')) && where.endsWith(QLatin1Char(']')))
        where = where.mid(1, where.size() - 2);
    *host = where.toLocal8Bit();
    return !host->isEmpty() && !port->isEmpty();
}

// The first packet of a connection in the server's protocol: a request to attach `path`,
// offering the oldest protocol version a server of this family still takes. Whatever the server
// thinks of it, a working server answers it (accepting or refusing); a frozen one does not.
QByteArray connectRequest(const QByteArray& path)
{
    QByteArray packet;
    auto putInt = [&packet](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        packet.append(bytes, 4);
    };
    auto putBytes = [&](const QByteArray& data) {
        putInt(quint32(data.size()));
        packet += data;
        packet.append((4 - data.size() % 4) % 4, '\0');
    };
    QByteArray user;
    user += char(1);  // the user's name
    user += char(5);
    user += "knock";
    putInt(1);   // connect
    putInt(19);  // ... to attach a database
    putInt(3);   // request format
    putInt(1);   // generic architecture
    putBytes(path.left(255));
    putInt(1);  // protocols offered
    putBytes(user);
    for (quint32 v : {10u, 1u, 2u, 5u, 2u})  // version, architecture, packet types, weight
        putInt(v);
    return packet;
}

// Waits until `fd` is ready for `events`, `ms` at most, asking `giveUp` every fifth of a second.
bool waitFor(int fd, short events, qint64 deadline, const std::function<bool()>& giveUp)
{
    while (!giveUp()) {
        const qint64 left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::min<qint64>(left, 200)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
    return false;
}
}  // namespace

bool ServerWatch::knock(const QString& databaseName, int ms, const std::function<bool()>& giveUp)
{
    QByteArray host, port, path;
    if (!serverAddress(databaseName, &host, &port, &path))
        return false;
    const qint64 deadline = nowMs() + ms;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return false;
    bool answered = false;
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        int error = 0;
        socklen_t size = sizeof error;
        const bool connected =
            (::connect(fd, found->ai_addr, found->ai_addrlen) == 0 || errno == EINPROGRESS) &&
            waitFor(fd, POLLOUT, deadline, giveUp) &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        const QByteArray request = connectRequest(path);
        if (connected &&
            ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) ==
                ssize_t(request.size()) &&
            waitFor(fd, POLLIN, deadline, giveUp)) {
            // A reply, or the server closing the connection on its side: either way it answers.
            char reply[16];
            answered = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT) >= 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answered;
}
