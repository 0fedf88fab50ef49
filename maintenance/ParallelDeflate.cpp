/*
 * Runs a pool of worker threads. Each claims the next block index, reads that block plus up to 32
 * KiB before it with pread, and deflates it using those preceding bytes as its dictionary.
 * Finished blocks wait in a map keyed by index. read() takes them out strictly in order, combining
 * their CRCs, counting compressed bytes and reporting progress. Through the room condition,
 * workers may claim only a bounded number of blocks past the one the reader is waiting for. A
 * failure or cancel sets stopped, keeps the first error and wakes both sides.
 */
#include "maintenance/ParallelDeflate.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace {

constexpr qint64 kDictionary = 32 * 1024;

// Reads `length` bytes at `offset`, whole; false with errno on a failure or a file cut short.
bool readAt(int fd, char* into, qint64 length, qint64 offset)
{
    // pread may return fewer bytes than asked, so the loop continues at the advanced offset. An
    // interrupted call is retried.
    while (length > 0) {
        const ssize_t n = ::pread(fd, into, size_t(length), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;  // the file became shorter than it was
            return false;
        }
        into += n;
        length -= n;
        offset += n;
    }
    return true;
}

struct Block {
    QByteArray data;  // the deflated block
    quint32 crc = 0;
    // The CRC and length are of the uncompressed bytes, as crc32_combine needs.
    qint64 length = 0;  // of the file's bytes it holds
};

}  // namespace

struct ParallelDeflate::State {
    int fd = -1;
    qint64 size = 0;
    qint64 blocks = 0;
    Progress progress;

    std::mutex mutex;
    std::condition_variable ready;  // a block is done, or the work stopped
    std::condition_variable room;   // the reader took a block: workers may run further ahead
    qint64 nextToDeflate = 0;
    qint64 nextToRead = 0;
    // With 4 workers, ahead is 12. While nextToRead is 5, indices up to 16 may be claimed, which
    // bounds the blocks held in done.
    qint64 ahead = 0;  // how far the workers may run past the reader
    std::map<qint64, Block> done;
    bool stopped = false;
    int error = 0;
    std::vector<std::thread> workers;

    // What the reader holds: the block being handed out and its position.
    QByteArray current;
    qint64 currentOffset = 0;
    quint32 crc = 0;
    qint64 compressed = 0;
    int lastPercent = -1;

    void fail(int code)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the first error is kept, so a later ECANCELED or EIO does not hide the cause.
        if (!error)
            error = code;
        stopped = true;
        ready.notify_all();
        room.notify_all();
    }

    void work()
    {
        z_stream z{};
        // windowBits -15 makes a raw deflate stream with no zlib header or trailer, so the blocks
        // can be joined one after another.
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
            fail(ENOMEM);
            return;
        }
        // One buffer per worker, holding the dictionary bytes followed by the block.
        QByteArray input(int(kDictionary + kBlockSize), Qt::Uninitialized);
        for (;;) {
            qint64 index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                room.wait(lock, [this] {
                    // The predicate is also true when nothing is left to claim, so idle workers
                    // wake and leave the loop.
                    return stopped || nextToDeflate >= blocks || nextToDeflate < nextToRead + ahead;
                });
                if (stopped || nextToDeflate >= blocks)
                    break;
                index = nextToDeflate++;
            }
            const qint64 start = index * kBlockSize;
            const qint64 length = std::min(kBlockSize, size - start);
            // Block 0 has no primer. Block 2 starts at 1 MiB and also takes the 32 KiB before it,
            // read in the same pread as the block.
            const qint64 primer = std::min(kDictionary, start);
            if (!readAt(fd, input.data(), primer + length, start - primer)) {
                fail(errno);
                break;
            }
            Block block;
            block.length = length;
            // The CRC covers the block's own bytes only, not the primer.
            block.crc = quint32(
                crc32(0, reinterpret_cast<const Bytef*>(input.constData() + primer), uInt(length)));
            // Resetting reuses the worker's allocated stream for every block.
            deflateReset(&z);
            // Priming with the preceding bytes lets matches reach back into the previous block, as
            // a single-stream deflate would.
            if (primer > 0)
                deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(input.constData()),
                                     uInt(primer));
            const bool last = index + 1 == blocks;
            // deflateBound gives the worst case for the data; the spare bytes leave room for what
            // a flush appends.
            block.data.resize(int(deflateBound(&z, uLong(length)) + 16));
            z.next_in = reinterpret_cast<Bytef*>(input.data() + primer);
            z.avail_in = uInt(length);
            z.next_out = reinterpret_cast<Bytef*>(block.data.data());
            z.avail_out = uInt(block.data.size());
            // A block ends on a byte boundary so the next one follows it directly; the last one
            // ends the stream.
            const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            // All input must be consumed. An exhausted output buffer would mean the block may have
            // been cut short.
            if (result != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0 || z.avail_out == 0) {
                fail(EIO);
                break;
            }
            // Shrinks the buffer to the bytes deflate actually wrote.
            block.data.truncate(block.data.size() - int(z.avail_out));
            std::lock_guard<std::mutex> lock(mutex);
            done.emplace(index, std::move(block));
            ready.notify_all();
        }
        deflateEnd(&z);
    }
};

ParallelDeflate::ParallelDeflate(int fd, qint64 size, Progress progress, int threads)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.fd = fd;
    s.size = size;
    s.progress = std::move(progress);
    // An empty file still makes one (empty) block, which ends the stream.
    s.blocks = std::max<qint64>(1, (size + kBlockSize - 1) / kBlockSize);
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    s.ahead = 3 * threads;
    // There are never more workers than blocks, since an extra one would only leave at once.
    for (int i = 0; i < threads && i < s.blocks; ++i)
        s.workers.emplace_back([&s] { s.work(); });
}

ParallelDeflate::~ParallelDeflate()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Setting stopped under the lock keeps a worker between its predicate check and its wait
        // from missing the wake-up.
        state_->stopped = true;
    }
    state_->room.notify_all();
    for (std::thread& t : state_->workers)
        t.join();
}

qint64 ParallelDeflate::read(char* out, qint64 capacity)
{
    State& s = *state_;
    while (s.currentOffset >= s.current.size()) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            // With every block handed out the stream has ended. An error recorded earlier falls
            // through instead, so the caller gets -1.
            if (s.nextToRead >= s.blocks && !s.error)
                return 0;
            // Only stopped ends the wait without the block, so a cancel or a worker's failure
            // while waiting leads to -1.
            s.ready.wait(lock, [&s] { return s.stopped || s.done.count(s.nextToRead) > 0; });
            const auto found = s.done.find(s.nextToRead);
            if (found == s.done.end()) {
                if (!s.error)
                    s.error = ECANCELED;
                return -1;
            }
            block = std::move(found->second);
            s.done.erase(found);
            ++s.nextToRead;
        }
        // The window has moved, so a worker waiting for room may claim the next index.
        s.room.notify_all();
        // crc32_combine folds the block's CRC onto the running one, given the block's length, so
        // the file's checksum builds up without reading it again.
        s.crc = quint32(crc32_combine(s.crc, block.crc, z_off_t(block.length)));
        s.compressed += block.data.size();
        s.current = std::move(block.data);
        s.currentOffset = 0;
        if (s.progress) {
            // The percentage is of blocks handed out, so 3 blocks give 33, 66 and 100. The
            // callback fires only when the whole number changes.
            const int percent = int(s.nextToRead * 100 / s.blocks);
            if (percent != s.lastPercent) {
                s.lastPercent = percent;
                s.progress(percent);
            }
        }
    }
    // A block larger than capacity is handed out over several calls, with currentOffset marking
    // how far it has gone.
    const qint64 n = std::min(capacity, qint64(s.current.size()) - s.currentOffset);
    std::copy_n(s.current.constData() + s.currentOffset, n, out);
    s.currentOffset += n;
    return n;
}

int ParallelDeflate::errorCode() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->error;
}

void ParallelDeflate::cancel()
{
    state_->fail(ECANCELED);
}

// Read without the lock: only read() changes it, on the caller's thread.
quint32 ParallelDeflate::crc() const
{
    return state_->crc;
}

qint64 ParallelDeflate::compressedSize() const
{
    return state_->compressed;
}

qint64 ParallelDeflate::size() const
{
    return state_->size;
}
