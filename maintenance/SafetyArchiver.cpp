/*
 * Runs one worker thread that takes queued kept-database jobs in order, writes each safety archive
 * through SafetyArchive::write and reports the outcome through archived() by a queued call. mutex_
 * guards queue_, working_ and ending_. stop_ is atomic, so the archive being written can read it
 * through ZipArchive::Writing while it runs. Destruction clears the queue, sets both flags and
 * joins the thread, so an archive in progress is given up and its kept file stays.
 */
#include "maintenance/SafetyArchiver.h"

#include "base/linux/SystemPath.h"
#include "maintenance/Backup.h"
#include "maintenance/FailureText.h"
#include "maintenance/SafetyArchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

SafetyArchiver::SafetyArchiver(QObject* parent) : QObject(parent)
{
    thread_ = std::thread([this] { run(); });
}

SafetyArchiver::~SafetyArchiver()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Clearing the queue under the lock makes run() return at its next wait instead of
        // starting another job.
        ending_ = true;
        queue_.clear();
    }
    // stop_ is read by the archive being written, which then gives up; join waits for that to
    // happen.
    stop_ = true;
    wake_.notify_all();
    thread_.join();
}

void SafetyArchiver::archive(const KeptDatabase::Entry& kept, const QString& entryName)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({kept, entryName});
    }
    wake_.notify_all();
}

void SafetyArchiver::takeUp(const Backup& backup)
{
    backup.removeLeftovers();
    for (const KeptDatabase::Entry& kept : backup.waitingSafetyArchives())
        archive(kept, Backup::entryName(kept.database));
}

bool SafetyArchiver::busy() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return working_ || !queue_.empty();
}

bool SafetyArchiver::waitUntilIdle(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (busy()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // The last report, queued by the thread, is delivered before this answers.
    QCoreApplication::processEvents();
    return true;
}

void SafetyArchiver::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
            if (ending_)
                return;
            job = queue_.front();
            queue_.pop_front();
            // working_ is set under the same lock as the pop, so busy() never sees an empty queue
            // before the job is marked.
            working_ = true;
        }
        write(job);
        std::lock_guard<std::mutex> lock(mutex_);
        working_ = false;
    }
}

void SafetyArchiver::write(const Job& job)
{
    bool ok = false;
    QString text;
    const QString safety = SystemPath::shown(job.kept.safetyArchive);
    try {
        const int fd = ::open(SystemPath::bytes(job.kept.file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error(FailureText::system(errno).toStdString());
        ZipArchive::Writing writing;
        writing.stop = &stop_;
        try {
            SafetyArchive::write(job.kept.safetyArchive, fd, job.entryName, writing, now);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        // The kept file is released only after the archive is complete and the descriptor is
        // closed; on any failure it stays for the next start.
        KeptDatabase::release(job.kept.file);
        ok = true;
        text = QStringLiteral(
                   "A cópia de segurança da base anterior à restauração foi gravada "
                   "em:\r%1")
                   .arg(safety);
    } catch (const std::exception& e) {
        if (stop_)
            return;  // the program is ending: the kept file waits for the next start
        text = QStringLiteral(
                   "Não foi possível gravar a cópia de segurança da base anterior à "
                   "restauração em %1:\r%2\rA base anterior continua guardada em %3; "
                   "o programa tenta de novo na próxima vez que for aberto.")
                   .arg(safety, QString::fromUtf8(e.what()), SystemPath::shown(job.kept.file));
    }
    // The lambda runs on the object's own thread through the queued call; QPointer lets it skip
    // the signal when the object is gone by then.
    QPointer<SafetyArchiver> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, ok, text] {
            if (self)
                emit self->archived(ok, text);
        },
        Qt::QueuedConnection);
}
