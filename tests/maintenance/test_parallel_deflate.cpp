/*
 * Checks ParallelDeflate, which reads a file through a POSIX descriptor and produces one raw
 * deflate stream built from fixed-size blocks compressed by worker threads. It also reports the
 * CRC-32 and compressed size that a ZIP entry records. Each test writes sample data to a temporary
 * file, then drains read() in small chunks until it returns 0 for the end or -1 for a failure.
 * zlib checks the result. Progress arrives through a callback as percentages, and errorCode()
 * holds an errno value after a failed read.
 */
#include "maintenance/ParallelDeflate.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Inflates a raw deflate stream whole, as any ZIP reader does; empty when it is not one stream.
QByteArray inflated(const QByteArray& stream, qint64 expected)
{
    // One spare byte beyond the expected size lets an overlong stream show itself as a wrong
    // length. It also keeps the output room above zero when expected is 0.
    QByteArray out(int(expected) + 1, Qt::Uninitialized);
    z_stream z{};
    // A window of -15 means raw deflate with no zlib or gzip header, the form stored inside ZIP
    // entries. The "?" marker cannot equal any sample, since samples start with "F".
    if (inflateInit2(&z, -15) != Z_OK)
        return "?";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // Everything is inflated in one call. Z_STREAM_END together with no input left means exactly
    // one finished stream with nothing after it. Blocks that each carried a final marker, or
    // trailing bytes, would fail this check.
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    out.truncate(int(z.total_out));
    inflateEnd(&z);
    return whole ? out : QByteArray("?");
}

// Text that compresses like a database's pages, with a noisy stretch.
QByteArray sample(qint64 size)
{
    QByteArray data;
    // The fixed seed makes every call with the same size return the same bytes, so the data
    // written matches the data compared.
    QRandomGenerator random(42);
    while (data.size() < size) {
        data += QByteArray("FORNECEDOR ") + QByteArray::number(random.bounded(5000)) + ' ';
        // About one record in 50 adds 300 random bytes, which deflate can hardly shrink.
        if (random.bounded(50) == 0) {
            QByteArray noise(300, Qt::Uninitialized);
            for (char& c : noise)
                c = char(random.generate());
            data += noise;
        }
    }
    // The last record usually runs past the requested size, so the data is cut to exactly size
    // bytes.
    data.truncate(int(size));
    return data;
}

TEST(ParallelDeflateTest, BlocksJoinIntoOneStreamWithTheWholeChecksum)
{
    QTemporaryDir dir;
    const qint64 block = ParallelDeflate::kBlockSize;
    // The sizes probe the block boundary: empty, a single byte, one short of a block, exactly one
    // block, one past it, and several blocks plus a remainder. One and three workers check that
    // blocks are joined in input order either way.
    for (qint64 size : {qint64(0), qint64(1), block - 1, block, block + 1, 7 * block + 12345}) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, " << threads << " workers");
            const QByteArray data = sample(size);
            QFile f(dir.filePath("dados"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(data);
            f.close();
            const int fd = ::open(QFile::encodeName(f.fileName()).constData(), O_RDONLY);
            std::vector<int> meter;
            ParallelDeflate deflate(
                fd, size, [&](int p) { meter.push_back(p); }, threads);
            QByteArray stream;
            // The buffer is smaller than a block, so read() is called many times per block and
            // chunks straddle block boundaries.
            char buffer[7000];
            qint64 n;
            while ((n = deflate.read(buffer, sizeof buffer)) > 0)
                stream.append(buffer, int(n));
            ::close(fd);
            // A final 0 means a clean end of stream; -1 would mean the read failed.
            ASSERT_EQ(n, 0);
            EXPECT_EQ(inflated(stream, size), data);
            // The CRC of the whole input, built up across all blocks, must equal zlib's crc32
            // taken over all the data at once.
            EXPECT_EQ(deflate.crc(),
                      quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()),
                                    uInt(data.size()))));
            EXPECT_EQ(deflate.compressedSize(), stream.size());
            ASSERT_FALSE(meter.empty());
            // The last progress report is 100 and the reports never go backwards.
            EXPECT_EQ(meter.back(), 100);
            EXPECT_TRUE(std::is_sorted(meter.begin(), meter.end()));
        }
    }
}

TEST(ParallelDeflateTest, AFileShorterThanSaidOrACancelFailsTheRead)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("curto"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sample(3 * ParallelDeflate::kBlockSize));
    f.close();
    const int fd = ::open(QFile::encodeName(f.fileName()).constData(), O_RDONLY);
    {
        // The stated length is five blocks but the file holds only three, so reading runs out of
        // input and fails with EIO.
        ParallelDeflate deflate(fd, 5 * ParallelDeflate::kBlockSize, {}, 2);
        char buffer[65536];
        qint64 n;
        while ((n = deflate.read(buffer, sizeof buffer)) > 0) {
        }
        EXPECT_EQ(n, -1);
        EXPECT_EQ(deflate.errorCode(), EIO);
    }
    {
        ParallelDeflate deflate(fd, 3 * ParallelDeflate::kBlockSize, {}, 2);
        char buffer[100];
        EXPECT_GT(deflate.read(buffer, sizeof buffer), 0);
        // Cancelling after a read has already produced output makes the later reads end with -1
        // and ECANCELED.
        deflate.cancel();
        qint64 n;
        while ((n = deflate.read(buffer, sizeof buffer)) > 0) {
        }
        EXPECT_EQ(n, -1);
        EXPECT_EQ(deflate.errorCode(), ECANCELED);
    }
    ::close(fd);
}

}  // namespace
