/*
 * Blocks SIGTERM, SIGINT and SIGHUP for the whole process and reads them back through a signalfd
 * watched on the event loop, emitting requested() once per batch that arrives. launch starts
 * detached programs through /bin/sh, with those signals unblocked in the child.
 */
#include "shell/TerminationSignals.h"

#include <QProcess>
#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
// This one set is used to block, to unblock in launched children and to open the descriptor, so
// the three places always agree.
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

void TerminationSignals::blockInAllThreads()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool TerminationSignals::launch(const QString& program, const QStringList& arguments)
{
    // The shell puts the program in the background and ends at once, so the program is not a
    // child this process would take down with it.
    auto* p = new QProcess;
    p->setProgram(QStringLiteral("/bin/sh"));
    p->setArguments(QStringList{QStringLiteral("-c"),
                                QStringLiteral("\"$0\" \"$@\" >/dev/null 2>&1 &"), program} +
                    arguments);
    // Runs in the child between fork and exec.
    p->setChildProcessModifier([] {
        const sigset_t set = terminationSet();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    });
    // With no owner, the QProcess frees itself when sh finishes or fails to start.
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    QObject::connect(p, &QProcess::errorOccurred, p, &QObject::deleteLater);
    p->start();
    return p->waitForStarted(3000);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    const sigset_t set = terminationSet();
    // signalfd only sees signals that are blocked. Nonblocking lets the drain loop stop once the
    // queue is empty.
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        bool any = false;
        // Drains every queued record, so three signals arriving together still emit once.
        while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
            any = true;
        if (any)
            emit requested();
    });
}

TerminationSignals::~TerminationSignals()
{
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}
