#pragma once
#include <QtGlobal>

#include <functional>
#include <memory>

// Deflates a file at the highest level on every core, the way parallel compressors do: the file
// is cut into blocks that are deflated apart, each primed with the 32 KiB of the file before it,
// and joined, each block ending on a byte boundary (a sync flush), into one raw deflate stream
// (RFC 1951) that any reader inflates whole. The checksum (CRC-32) of the whole file is combined
// from the blocks' own. The caller pulls the stream in order with read() while the workers run
// ahead by a bounded number of blocks.
class ParallelDeflate {
public:
    // Receives the share of the file deflated so far, 0 to 100, on the thread calling read().
    using Progress = std::function<void(int percent)>;

    static constexpr qint64 kBlockSize = 512 * 1024;

    // Deflates the `size` bytes of the open descriptor `fd` (read with pread, from offset 0)
    // with `threads` workers (0: one per core). The descriptor must stay open meanwhile.
    ParallelDeflate(int fd, qint64 size, Progress progress = {}, int threads = 0);
    // Stops the workers.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // Copies the next bytes of the stream into `out`, at most `capacity`; 0 once the stream has
    // ended. -1 when the file could not be read or the work was cancelled: errorCode() tells why.
    qint64 read(char* out, qint64 capacity);
    // The system's error number of a failed read (ECANCELED after cancel()).
    int errorCode() const;

    // Makes read() fail from now on and the workers stop; any thread may call it.
    void cancel();

    // Known once read() has answered 0: the checksum of the file and the stream's length.
    quint32 crc() const;
    qint64 compressedSize() const;
    qint64 size() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
