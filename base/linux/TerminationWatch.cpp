/*
 * Reads SIGTERM, SIGINT and SIGHUP through a signal descriptor instead of a handler.
 * blockInAllThreads() masks them so none is delivered asynchronously. The constructor opens a
 * descriptor for the same set, and a socket notifier on the owning thread drains it and emits
 * requested(). The descriptor only receives signals that stay blocked, so the block has to be in
 * place in every thread.
 */
#include "base/linux/TerminationWatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}
}  // namespace

void TerminationWatch::blockInAllThreads()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TerminationWatch::unblockInThisThread()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent)
{
    const sigset_t set = terminationSet();
    // Without a descriptor there is no notifier, and the watch never emits. The signals stay
    // blocked all the same.
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        bool any = false;
        // The descriptor is non-blocking, so the loop takes every queued signal and ends at the
        // first short read. Several signals arriving together produce a single requested().
        while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
            any = true;
        if (any)
            emit requested();
    });
}

TerminationWatch::~TerminationWatch()
{
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}
