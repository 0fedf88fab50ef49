#include "storage/ServerWatch.h"

#include "storage/Database.h"

#include <QElapsedTimer>

#include <csignal>
#include <ibase.h>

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
        if (error) {
            error->clear();
            char buffer[512];
            const ISC_STATUS* p = status;
            while (fb_interpret(buffer, sizeof buffer, &p)) {
                if (!error->isEmpty())
                    *error += QLatin1Char('\n');
                *error += QString::fromLocal8Bit(buffer);
            }
        }
        return false;
    }
    ISC_STATUS_ARRAY detach{};
    isc_detach_database(detach, &handle);
    return true;
}

void ServerWatch::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(200));
        if (stopping_ || cut_.load())
            continue;
        const qint64 since = callSince_.load();
        if (since == 0)
            continue;
        const qint64 waited = nowMs() - since;
        const bool told = ending.load() || terminationPending();
        if ((told && waited > 500) || waited > kPatienceMs)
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
