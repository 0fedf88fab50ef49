/*
 * Runs a select without parameters on the database's reading attachment through the client library
 * and gives its values back as QVariants. The constructor prepares the statement, binds one buffer
 * and one null indicator per column, executes the statement and starts a thread that fetches rows
 * into packed chunks. next() takes those chunks from a bounded queue under the mutex and unpacks
 * one row at a time into pointers that value() decodes. The fetcher and the reader share the queue
 * and the finished, stopping and failed flags. release() stops and joins the thread before it
 * frees the statement and ends the transaction.
 */
#include "storage/DirectSelect.h"

#include "base/DatabaseError.h"
#include "base/Win1252.h"
#include "storage/ClientStatus.h"
#include "storage/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QTime>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The engine's day numbers count from 17 November 1858, the Julian day 2400001.
constexpr qint64 kEngineDayZero = 2400001;

// A scaled number as the driver gives it: the stored whole number divided by ten to the scale.
// Powers of ten up to 10^18 are exact doubles, so the table gives what pow would, without its
// cost on every value.
double scaled(qint64 value, int scale)
{
    // Indexed by the number of decimal places: a scale of -2 on the stored 12345 divides by
    // powers[2] and gives 123.45.
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    // The engine gives the scale as a negative count of decimal places, and value() calls this
    // only for a negative scale, so negating it picks the power.
    const int digits = -scale;
    return double(value) /
           (digits < int(std::size(powers)) ? powers[digits] : std::pow(10.0, digits));
}

// The engine's numbers of the character sets this reader decodes.
constexpr int kCharsetUtf8 = 4;
constexpr int kCharsetWin1252 = 53;

// A fixed-length text over the UTF-8 connection comes padded with blanks to four bytes a
// character; the same padding is added to one read in the file's own character set.
void padAsUtf8(QString& text, int characters)
{
    int bytes = 0;
    for (const QChar c : std::as_const(text))
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
    const int wanted = 4 * characters;
    if (bytes < wanted)
        text.append(QString(wanted - bytes, QLatin1Char(' ')));
}

// Values are copied out with memcpy because a value inside a packed chunk has no alignment
// guarantee.
template <typename T>
T load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The bytes a value of the column takes at `p`: a varying text its length and bytes only.
size_t valueSize(const XSQLVAR& var, const char* p)
{
    // The low bit of sqltype only marks a nullable column, so it is masked off here and in every
    // switch below. A varying text holding 5 bytes takes 2 + 5 = 7 bytes; every other type takes
    // the column's declared sqllen.
    return (var.sqltype & ~1) == SQL_VARYING ? sizeof(short) + size_t(load<short>(p))
                                             : size_t(var.sqllen);
}

// Rows travel from the fetching thread in chunks of about this size, at most kMaxChunks waiting.
constexpr size_t kChunkBytes = 64 * 1024;
// With 32 chunks of about 64 KiB, roughly 2 MiB of rows can wait before the fetcher blocks.
constexpr size_t kMaxChunks = 32;

}  // namespace

struct DirectSelect::Impl {
    Database& db;
    // Zero means the handle was never allocated, and release() relies on that.
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    isc_stmt_handle statement = 0;
    // Allocated with calloc in the constructor and freed with free in release().
    XSQLDA* out = nullptr;
    // One buffer and one indicator per column, bound to the descriptor's sqldata and sqlind; each
    // fetch overwrites them with the next row.
    std::vector<std::vector<char>> buffers;
    std::vector<short> indicators;
    std::vector<QString> names;
    bool supported = true;

    // The fetching thread and the chunks it hands over. Each row is packed column by column: a
    // byte that is 0 for null, then the value as the client library gave it (a varying text as
    // its length and bytes only).
    std::thread fetcher;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<char>> ready;
    bool finished = false;
    bool stopping = false;
    bool failed = false;
    QString fetchError;
    long fetchCode = 0;

    // The chunk being read and the current row's values (null for a null value).
    std::vector<char> chunk;
    // Offset of the next unread row in chunk. When it reaches the chunk's size, next() takes
    // another chunk.
    size_t position = 0;
    // These point into chunk, so they stay valid only until next() replaces it.
    std::vector<const char*> values;

    explicit Impl(Database& d) : db(d) {}

    [[noreturn]] void fail(const ISC_STATUS* status, const char* what)
    {
        const QString text = clientStatusText(status);
        throw db.error(QSqlError(QString::fromLatin1(what), text, QSqlError::StatementError,
                                 QString::number(isc_sqlcode(status))));
    }

    void fetchAll()
    {
        const size_t columns = buffers.size();
        std::vector<char> packed;
        // Room for a chunk plus some overshoot, because a chunk is handed over only after it
        // reaches kChunkBytes.
        packed.reserve(kChunkBytes + 1024);
        const auto handOver = [&](bool last) {
            std::unique_lock<std::mutex> lock(mutex);
            // Blocks while 32 chunks already wait, so a slow reader holds the fetcher back;
            // setting stopping also releases it.
            changed.wait(lock, [&] { return stopping || ready.size() < kMaxChunks; });
            if (!packed.empty() && !stopping)
                ready.push_back(std::move(packed));
            // finished is set even when packed is empty, so next() learns of the end from finished
            // alone.
            if (last)
                finished = true;
            changed.notify_all();
            if (!last) {
                packed.clear();
                packed.reserve(kChunkBytes + 1024);
            }
            return !stopping;
        };
        for (;;) {
            ISC_STATUS_ARRAY status{};
            const ISC_STATUS result = isc_dsql_fetch(status, &statement, SQL_DIALECT_V6, out);
            if (result) {
                // 100 is the client library's end-of-rows result. Any other nonzero result is an
                // error, and its text and SQL code are kept for next().
                if (result != 100) {
                    std::lock_guard<std::mutex> lock(mutex);
                    failed = true;
                    fetchError = clientStatusText(status);
                    fetchCode = isc_sqlcode(status);
                }
                // Rows packed before the end or the error are handed over first, so next()
                // delivers them before it reports a failure.
                handOver(true);
                return;
            }
            for (size_t c = 0; c < columns; ++c) {
                // A negative indicator marks null. It is written as a single 0 byte with no value
                // after it.
                if (indicators[c] < 0) {
                    packed.push_back(0);
                    continue;
                }
                packed.push_back(1);
                const XSQLVAR& var = out->sqlvar[c];
                packed.insert(packed.end(), var.sqldata, var.sqldata + valueSize(var, var.sqldata));
            }
            // Chunks are cut only between rows, so unpack() never meets a row split across two
            // chunks.
            if (packed.size() >= kChunkBytes && !handOver(false))
                return;
        }
    }

    void stopFetching()
    {
        // Nothing is running when no thread was started, as for an unsupported statement or a
        // constructor that failed before execute.
        if (!fetcher.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the lock so that the fetcher's wait in handOver cannot miss it.
            stopping = true;
        }
        changed.notify_all();
        // Joined before release() frees the statement the thread fetches from.
        fetcher.join();
    }

    void release()
    {
        stopFetching();
        ISC_STATUS_ARRAY status{};
        if (statement)
            isc_dsql_free_statement(status, &statement, DSQL_drop);
        if (transaction)
            isc_commit_transaction(status, &transaction);
        // This free matches the calloc in the constructor. free does nothing on null, so release()
        // may run after a partly finished construction.
        std::free(out);
        out = nullptr;
    }

    // Reads the row at the chunk's position into `values`.
    void unpack()
    {
        // Walks the layout that fetchAll() wrote: one flag byte per column, then the value's bytes
        // when the flag is 1.
        const char* p = chunk.data() + position;
        for (size_t c = 0; c < values.size(); ++c) {
            if (*p++ == 0) {
                values[c] = nullptr;
                continue;
            }
            values[c] = p;
            p += valueSize(out->sqlvar[c], p);
        }
        position = size_t(p - chunk.data());
    }
};

bool DirectSelect::usable(Database& db)
{
    // The private transaction matches the shared one only for a local file whose shared
    // transaction holds no change.
    if (!db.isOpen() || ServerWatch::isRemote(db.databaseName()) || db.transaction().holdsChanges())
        return false;
    return db.readingAttachment() != 0;
}

DirectSelect::DirectSelect(Database& db, const QString& statement) : d(new Impl(db))
{
    // The reading attachment takes the statement's text as bytes of no character set, so a
    // literal beyond ASCII would not mean what it means on the connection: such a statement is
    // left to the driver.
    for (const QChar c : statement)
        if (c.unicode() >= 0x80) {
            d->supported = false;
            return;
        }
    d->database = db.readingAttachment();
    if (!d->database)
        throw DatabaseError(QStringLiteral("O banco de dados não permite a leitura direta."));

    try {
        ISC_STATUS_ARRAY status{};
        // A read-only transaction that sees the latest committed version of each row and does not
        // wait on locks.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
        if (isc_start_transaction(status, &d->transaction, 1, &d->database, short(sizeof tpb), tpb))
            d->fail(status, "Unable to start the transaction");
        if (isc_dsql_allocate_statement(status, &d->database, &d->statement))
            d->fail(status, "Unable to allocate the statement");

        // A one-column descriptor is enough to learn the column count. A select of five columns
        // returns sqld 5 with sqln 1, so a five-column descriptor is made and the statement is
        // described again.
        d->out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1)));
        d->out->version = SQLDA_VERSION1;
        d->out->sqln = 1;
        // Statements beyond ASCII were turned away above, so these UTF-8 bytes are the plain ASCII
        // text.
        const QByteArray text = statement.toUtf8();
        if (isc_dsql_prepare(status, &d->transaction, &d->statement, 0, text.constData(),
                             SQL_DIALECT_V6, d->out))
            d->fail(status, "Unable to prepare the statement");
        const short columns = d->out->sqld;
        if (columns > d->out->sqln) {
            std::free(d->out);
            d->out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns)));
            d->out->version = SQLDA_VERSION1;
            d->out->sqln = columns;
            if (isc_dsql_describe(status, &d->statement, SQL_DIALECT_V6, d->out))
                d->fail(status, "Unable to describe the statement");
        }

        d->buffers.resize(size_t(columns));
        d->indicators.assign(size_t(columns), 0);
        d->values.assign(size_t(columns), nullptr);
        for (short c = 0; c < columns; ++c) {
            XSQLVAR& var = d->out->sqlvar[c];
            d->names.push_back(QString::fromUtf8(var.aliasname, var.aliasname_length));
            switch (var.sqltype & ~1) {
                case SQL_VARYING:
                case SQL_TEXT: {
                    // The low byte of sqlsubtype is the column's character set.
                    const int charset = var.sqlsubtype & 0xFF;
                    if (charset != kCharsetWin1252 && charset != kCharsetUtf8)
                        d->supported = false;
                    d->buffers[size_t(c)].resize(
                        size_t(var.sqllen) +
                        ((var.sqltype & ~1) == SQL_VARYING ? sizeof(short) : 0));
                    break;
                }
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64:
                case SQL_FLOAT:
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                case SQL_TYPE_DATE:
                case SQL_TYPE_TIME:
                case SQL_TIMESTAMP:
                case SQL_BOOLEAN:
                    d->buffers[size_t(c)].resize(size_t(var.sqllen));
                    break;
                // value() does not convert blobs, arrays and other types. Their buffer is still
                // bound so that every sqlvar has its data.
                default:
                    d->supported = false;
                    d->buffers[size_t(c)].resize(size_t(var.sqllen));
            }
            var.sqldata = d->buffers[size_t(c)].data();
            var.sqlind = &d->indicators[size_t(c)];
            // With the nullable bit set, the library reports nulls through sqlind.
            var.sqltype |= 1;  // every column may come back null
        }
        // An unsupported statement is prepared but never executed, and no thread is started.
        if (!d->supported)
            return;
        if (isc_dsql_execute(status, &d->transaction, &d->statement, SQL_DIALECT_V6, nullptr))
            d->fail(status, "Unable to execute the statement");
        // The thread gets the raw Impl pointer. The Impl outlives the thread because release()
        // joins it.
        d->fetcher = std::thread([impl = d.get()] { impl->fetchAll(); });
    } catch (...) {
        // A throwing constructor runs no destructor, so whatever was allocated before the failure
        // is released here.
        d->release();
        throw;
    }
}

DirectSelect::~DirectSelect()
{
    d->release();
}

bool DirectSelect::supported() const
{
    return d->supported;
}

int DirectSelect::columnCount() const
{
    return int(d->names.size());
}

QString DirectSelect::columnName(int column) const
{
    return d->names.at(size_t(column));
}

int DirectSelect::indexOf(const QString& name) const
{
    // When two columns share an alias, the first one wins.
    for (size_t c = 0; c < d->names.size(); ++c)
        if (d->names[c].compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

bool DirectSelect::next()
{
    if (d->position >= d->chunk.size()) {
        std::unique_lock<std::mutex> lock(d->mutex);
        // Waits until the fetcher hands over a chunk or finishes.
        d->changed.wait(lock, [&] { return !d->ready.empty() || d->finished; });
        if (d->ready.empty()) {
            if (!d->failed)
                return false;
            const QSqlError error(QStringLiteral("Unable to fetch the row"), d->fetchError,
                                  QSqlError::StatementError, QString::number(d->fetchCode));
            // Unlocked so that db.error() runs without the mutex the fetcher needs.
            lock.unlock();
            throw d->db.error(error);
        }
        d->chunk = std::move(d->ready.front());
        d->ready.pop_front();
        d->position = 0;
        // Wakes the fetcher if it is waiting on a full queue.
        d->changed.notify_all();
    }
    d->unpack();
    return true;
}

QVariant DirectSelect::value(int column) const
{
    const XSQLVAR& var = d->out->sqlvar[column];
    const char* data = d->values.at(size_t(column));
    if (!data)
        return QVariant();
    switch (var.sqltype & ~1) {
        case SQL_VARYING: {
            const short length = load<short>(data);
            data += sizeof(short);
            // The engine does no transliteration, so WIN1252 texts are decoded here.
            return (var.sqlsubtype & 0xFF) == kCharsetWin1252 ? fromWin1252(data, length)
                                                              : QString::fromUtf8(data, length);
        }
        case SQL_TEXT: {
            if ((var.sqlsubtype & 0xFF) != kCharsetWin1252)
                return QString::fromUtf8(data, var.sqllen);
            // sqllen bytes of WIN1252 are sqllen characters, including the engine's blanks;
            // padAsUtf8 then gives the driver's width.
            QString text = fromWin1252(data, var.sqllen);
            padAsUtf8(text, var.sqllen);
            return text;
        }
        case SQL_SHORT: {
            const short v = load<short>(data);
            // A negative scale marks a decimal column, returned as a double: a NUMERIC(9,2)
            // holding 12345 reads 123.45.
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(int(v));
        }
        case SQL_LONG: {
            const ISC_LONG v = load<ISC_LONG>(data);
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(int(v));
        }
        case SQL_INT64: {
            const ISC_INT64 v = load<ISC_INT64>(data);
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(qlonglong(v));
        }
        case SQL_FLOAT:
            return double(load<float>(data));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return load<double>(data);
        case SQL_TYPE_DATE:
            return QDate::fromJulianDay(load<ISC_DATE>(data) + kEngineDayZero);
        case SQL_TYPE_TIME:
            // The engine counts time in ten-thousandths of a second, so 36000000 becomes 3600000
            // ms, which is one o'clock.
            return QTime::fromMSecsSinceStartOfDay(int(load<ISC_TIME>(data) / 10));
        case SQL_TIMESTAMP: {
            const ISC_TIMESTAMP t = load<ISC_TIMESTAMP>(data);
            return QDateTime(QDate::fromJulianDay(t.timestamp_date + kEngineDayZero),
                             QTime::fromMSecsSinceStartOfDay(int(t.timestamp_time / 10)));
        }
        case SQL_BOOLEAN:
            return load<unsigned char>(data) != 0;
    }
    // Types that the constructor marked unsupported come back null.
    return QVariant();
}
