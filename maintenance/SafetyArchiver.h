#pragma once
#include "maintenance/KeptDatabase.h"

class Backup;

#include <QObject>
#include <QTime>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Writes the safety archives of kept databases (see KeptDatabase) on a thread of its own, one
// after the other, while the program is in use; each kept file is removed once its archive is
// complete. Completion and failure are told through archived(), on the thread that made the
// object. Destroying it gives the archive in progress up: its kept file stays, for the next start.
class SafetyArchiver : public QObject {
    Q_OBJECT
public:
    explicit SafetyArchiver(QObject* parent = nullptr);
    ~SafetyArchiver() override;

    // Queues the archive of a kept database; `entryName` names the database in the archive.
    void archive(const KeptDatabase::Entry& kept, const QString& entryName);
    // At the start of the program: removes what an interrupted backup or restore left beside
    // the database in use and in the backup folder, and queues the archives that an earlier run
    // did not write.
    void takeUp(const Backup& backup);

    // Whether an archive is queued or being written.
    bool busy() const;
    // Waits until nothing is queued, handling events meanwhile; false when `timeoutMs` passed.
    bool waitUntilIdle(int timeoutMs);

    // The clock the rotation of an earlier archive reads; tests may set another.
    std::function<QTime()> now = [] { return QTime::currentTime(); };

signals:
    // An archive was written (`ok`) or could not be; `text` tells the user which, naming it.
    void archived(bool ok, const QString& text);

private:
    struct Job {
        KeptDatabase::Entry kept;
        QString entryName;
    };
    void run();
    void write(const Job& job);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool working_ = false;
    bool ending_ = false;
    std::atomic_bool stop_{false};
    std::thread thread_;
};
