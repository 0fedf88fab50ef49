#include "base/linux/ChildWatch.h"

#include <QFile>
#include <QObject>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// Where the waiting threads hand their results: an object of the watch's thread, forgotten under
// the lock when the watch goes, so that a thread never posts to an object being deleted.
struct ChildWatch::Relay {
    std::mutex mutex;
    QObject* context = nullptr;

    void post(std::function<void()> call)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (context)
            QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    }
};

ChildWatch::ChildWatch() : relay_(std::make_shared<Relay>())
{
    relay_->context = new QObject;
}

ChildWatch::~ChildWatch()
{
    QObject* context = nullptr;
    {
        const std::lock_guard<std::mutex> lock(relay_->mutex);
        std::swap(context, relay_->context);
    }
    delete context;
}

bool ChildWatch::start(const QString& program, const QStringList& arguments,
                       std::function<void(int exitStatus)> finished)
{
    std::vector<QByteArray> words;
    words.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The program blocks the termination signals in every thread; a fresh program must not
    // inherit that.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0)
        return false;

    // Every child is waited for, also when nobody asked for its status: none is left a zombie.
    std::thread([pid, relay = relay_, finished = std::move(finished)]() mutable {
        int status = 0;
        pid_t r;
        do
            r = ::waitpid(pid, &status, 0);
        while (r < 0 && errno == EINTR);
        if (!finished)
            return;
        const int code = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        relay->post([finished = std::move(finished), code] { finished(code); });
    }).detach();
    return true;
}
