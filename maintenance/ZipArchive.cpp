/*
 * Reads ZIP archives through libzip (listing entries, sizes and encryption, and extracting one
 * entry to a descriptor) and writes single-entry archives through two libzip function sources.
 * EntrySource feeds the entry: either pre-deflated by ParallelDeflate, with its checksum and
 * compressed size reported once the stream ends, or raw through pread. ArchiveSink receives the
 * archive into a PendingFile's descriptor. create() runs writeOnce() deflated and, when that does
 * not shrink the data, again stored into the same descriptor, then puts the pending file at the
 * archive's name. Failures throw std::runtime_error with a Portuguese text.
 */
#include "maintenance/ZipArchive.h"

#include "base/linux/SystemPath.h"
#include "maintenance/FailureText.h"
#include "maintenance/ParallelDeflate.h"
#include "maintenance/PendingFile.h"

#include <QFileInfo>

#include <memory>
#include <stdexcept>
#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QString shown(const QString& path)
{
    return SystemPath::shown(path);
}

// Reports the share of the file read so far, each figure once.
struct Meter {
    const ZipArchive::Progress* progress = nullptr;
    int last = -1;
    void report(qint64 done, qint64 total)
    {
        // Example: 50 of 200 bytes gives 25; an empty file gives 100 at once, and a figure equal
        // to the last one is not reported again.
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (progress && *progress && percent != last) {
            last = percent;
            (*progress)(percent);
        }
    }
};

// The entry's data handed to libzip: the file deflated on every core (libzip takes the stream as
// it is, without deflating it again, because the source says it is deflated already and gives
// its checksum once read), or the file as it is, for libzip to store.
struct EntrySource {
    int fd = -1;
    qint64 size = 0;
    time_t mtime = 0;
    // Chooses the pass: true reads from `deflate`, false reads `fd` itself at `offset`.
    bool deflated = true;
    const std::atomic_bool* stop = nullptr;
    Meter meter;
    std::unique_ptr<ParallelDeflate> deflate;
    // Set when the deflate stream has returned its end; STAT reports the checksum and compressed
    // size only from then on.
    bool ended = false;
    qint64 offset = 0;
    // Holds this source's own failure, which writeOnce names in preference to libzip's error.
    zip_error_t error;

    zip_int64_t fill(void* data, zip_uint64_t len)
    {
        // A stop is checked on every read and also cancels the deflate workers; the read then
        // fails with ZIP_ER_CANCELLED.
        if (stop && stop->load()) {
            if (deflate)
                deflate->cancel();
            zip_error_set(&error, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        if (deflated) {
            const qint64 n = deflate->read(static_cast<char*>(data), qint64(len));
            if (n < 0) {
                zip_error_set(&error, ZIP_ER_READ, deflate->errorCode());
                return -1;
            }
            // A read of zero bytes marks the end of the deflated stream.
            ended = n == 0;
            return n;
        }
        // pread at the source's own offset leaves the descriptor's file position alone; it is
        // retried on EINTR.
        ssize_t n;
        do
            n = ::pread(fd, data, len, offset);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            zip_error_set(&error, ZIP_ER_READ, errno);
            return -1;
        }
        offset += n;
        // Progress in the stored pass is counted here; in the deflated pass ParallelDeflate
        // reports it through the callback set at OPEN.
        meter.report(offset, size);
        return n;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* self = static_cast<EntrySource*>(state);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                // Every open starts afresh (offset, end flag and a new ParallelDeflate replacing
                // any earlier one), so a reopened source reads the file again from the start.
                self->offset = 0;
                self->ended = false;
                self->meter.report(0, self->size);
                if (self->deflated)
                    self->deflate = std::make_unique<ParallelDeflate>(
                        self->fd, self->size, [self](int percent) {
                            // Shares Meter's last figure, so both passes report each percentage
                            // only once.
                            if (self->meter.progress && *self->meter.progress &&
                                percent != self->meter.last) {
                                self->meter.last = percent;
                                (*self->meter.progress)(percent);
                            }
                        });
                return 0;
            case ZIP_SOURCE_READ:
                return self->fill(data, len);
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &self->error);
                if (!st)
                    return -1;
                zip_stat_init(st);
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                // The size is always the uncompressed one; the deflate method tells libzip that
                // the data need no further deflating.
                st->size = zip_uint64_t(self->size);
                st->mtime = self->mtime;
                if (self->deflated) {
                    st->valid |= ZIP_STAT_COMP_METHOD;
                    st->comp_method = ZIP_CM_DEFLATE;
                    // Before the stream has ended, the checksum and compressed size are unknown
                    // and are left out.
                    if (self->ended) {
                        st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
                        st->crc = self->deflate->crc();
                        st->comp_size = zip_uint64_t(self->deflate->compressedSize());
                    }
                }
                return sizeof(*st);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, len);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

// The archive libzip writes: an unnamed file in the archive's folder (see PendingFile).
struct ArchiveSink {
    int fd = -1;
    qint64 position = 0;
    qint64 length = 0;
    bool committed = false;
    zip_error_t error;

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* self = static_cast<ArchiveSink*>(state);
        switch (cmd) {
            case ZIP_SOURCE_STAT: {
                // A new archive: nothing to read from it.
                zip_error_set(&self->error, ZIP_ER_READ, ENOENT);
                return -1;
            }
            case ZIP_SOURCE_BEGIN_WRITE:
                // Truncating lets the second, stored pass reuse the same descriptor starting from
                // an empty file.
                self->position = self->length = 0;
                return ::ftruncate(self->fd, 0) == 0
                           ? 0
                           : (zip_error_set(&self->error, ZIP_ER_WRITE, errno), -1);
            case ZIP_SOURCE_WRITE: {
                const char* bytes = static_cast<const char*>(data);
                zip_uint64_t done = 0;
                // Writes at the current position plus what is already done, looping over partial
                // writes; a write of zero bytes counts as ENOSPC.
                while (done < len) {
                    const ssize_t n =
                        ::pwrite(self->fd, bytes + done, len - done, self->position + qint64(done));
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0) {
                        zip_error_set(&self->error, ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
                        return -1;
                    }
                    done += zip_uint64_t(n);
                }
                self->position += qint64(len);
                // `length` keeps the furthest byte written, so seeking back to rewrite a header
                // does not shrink the end that SEEK_WRITE measures from.
                self->length = std::max(self->length, self->position);
                return zip_int64_t(len);
            }
            case ZIP_SOURCE_SEEK_WRITE: {
                // Resolves the offset and whence that libzip passes against the current position
                // and `length`.
                const zip_int64_t to = zip_source_seek_compute_offset(zip_uint64_t(self->position),
                                                                      zip_uint64_t(self->length),
                                                                      data, len, &self->error);
                if (to < 0)
                    return -1;
                self->position = to;
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE:
                return self->position;
            case ZIP_SOURCE_COMMIT_WRITE:
                // writeOnce checks this flag after zip_close, so an archive libzip never committed
                // counts as failed.
                self->committed = true;
                return 0;
            case ZIP_SOURCE_OPEN:
            // Rollback and removal do nothing here; the file behind `fd` belongs to the caller.
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_REMOVE:
            case ZIP_SOURCE_FREE:
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_READ:
            case ZIP_SOURCE_TELL:
                return 0;  // nothing to read from a new archive
            case ZIP_SOURCE_SEEK:
                return 0;
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, len);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                    ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                    ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                    ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                    ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

QString libzipText(const zip_error_t* error)
{
    return FailureText::zip(zip_error_code_zip(error), zip_error_code_system(error));
}

// Writes the archive once into `out`; answers the sizes libzip recorded for the entry.
void writeOnce(int out, const QString& archive, int fd, const QString& entryName, bool deflated,
               const ZipArchive::Writing& writing, zip_uint64_t* size, zip_uint64_t* compressed)
{
    struct stat st {};
    // The stat supplies the entry's size, its modification time and the mode stored in the entry.
    if (::fstat(fd, &st) != 0)
        fail(QStringLiteral("Não foi possível ler o arquivo para %1: %2")
                 .arg(shown(archive), FailureText::system(errno)));
    ArchiveSink sink;
    sink.fd = out;
    zip_error_init(&sink.error);
    EntrySource entry;
    entry.fd = fd;
    entry.size = st.st_size;
    entry.mtime = st.st_mtime;
    entry.deflated = deflated;
    entry.stop = writing.stop;
    entry.meter.progress = &writing.progress;
    zip_error_init(&entry.error);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_function_create(&ArchiveSink::callback, &sink, &error);
    // ZIP_CREATE with ZIP_TRUNCATE starts an empty archive in the sink.
    zip_t* za = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!za) {
        const QString text = libzipText(&error);
        // The source is freed here only when libzip did not take it over by opening an archive on
        // it.
        if (target)
            zip_source_free(target);
        zip_error_fini(&error);
        fail(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(shown(archive), text));
    }
    zip_error_fini(&error);
    // Every later failure goes through here: it discards the archive without writing it, frees the
    // error records and throws, naming the entry source's error, such as a cancel, in place of
    // libzip's when the source set one.
    auto abandon = [&](const QString& what) {
        QString cause = libzipText(zip_get_error(za));
        if (zip_error_code_zip(&entry.error) != ZIP_ER_OK)
            cause = libzipText(&entry.error);
        zip_discard(za);
        zip_error_fini(&sink.error);
        zip_error_fini(&entry.error);
        fail(QStringLiteral("%1 %2: %3").arg(what, shown(archive), cause));
    };
    zip_source_t* source = zip_source_function(za, &EntrySource::callback, &entry);
    if (!source)
        abandon(QStringLiteral("Não foi possível gravar o arquivo"));
    const zip_int64_t index =
        zip_file_add(za, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add did not take the source, so it is freed here.
        zip_source_free(source);
        abandon(QStringLiteral("Não foi possível gravar o arquivo"));
    }
    // The entry carries the file's permissions, so a tool extracting it keeps the file private.
    zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                     zip_uint32_t(st.st_mode) << 16);
    // A deflated source is written as it is: libzip deflates only data that are not deflated
    // yet. A stored one is stored.
    if (!deflated && zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)
        abandon(QStringLiteral("Não foi possível gravar o arquivo"));
    // zip_close runs both sources: only now is the entry read and the archive written, so most
    // stream failures surface here.
    if (zip_close(za) < 0 || !sink.committed)
        abandon(QStringLiteral("Falha ao gravar o arquivo"));
    *size = zip_uint64_t(entry.size);
    *compressed = deflated && entry.deflate ? zip_uint64_t(entry.deflate->compressedSize())
                                            : zip_uint64_t(entry.size);
    zip_error_fini(&sink.error);
    zip_error_fini(&entry.error);
}

}  // namespace

// The name prefix of the pending file that create() writes before it takes the archive's name.
const QString ZipArchive::kPendingPrefix = QStringLiteral(".Tesourim.gravando.");

ZipArchive::ZipArchive(const QString& path) : path_(path)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency when it opens it.
    zip_ = zip_open(SystemPath::bytes(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip_) {
        // errno tells the cause only for open and read failures; other codes carry no system code.
        const int systemCode = (code == ZIP_ER_OPEN || code == ZIP_ER_READ) ? errno : 0;
        fail(QStringLiteral("O arquivo %1 não é um arquivo ZIP legível: %2")
                 .arg(shown(path), FailureText::zip(code, systemCode)));
    }
}

ZipArchive::~ZipArchive()
{
    // The archive is opened read-only, so discarding it writes nothing.
    zip_discard(zip_);
}

QStringList ZipArchive::entryNames() const
{
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(zip_, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A name that cannot be read becomes an empty string, keeping the list's positions equal
        // to the entry indexes.
        names << (name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

qint64 ZipArchive::entrySize(int index) const
{
    zip_stat_t st;
    // Answers -1 when the entry is unknown or libzip has no size for it.
    if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(st.size);
}

bool ZipArchive::entryEncrypted(int index) const
{
    zip_stat_t st;
    // Also false when the entry cannot be stat'ed.
    return zip_stat_index(zip_, zip_uint64_t(index), 0, &st) == 0 &&
           (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
}

void ZipArchive::extractTo(int index, int fd, const Progress& progress) const
{
    const qint64 total = entrySize(index);
    zip_file_t* entry = zip_fopen_index(zip_, zip_uint64_t(index), 0);
    if (!entry)
        fail(QStringLiteral("O arquivo %1 está danificado: %2")
                 .arg(shown(path_), libzipText(zip_get_error(zip_))));
    // Reads 256 KiB per chunk (1 << 18 bytes).
    static constexpr zip_int64_t kChunk = 1 << 18;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    Meter meter;
    meter.progress = &progress;
    for (;;) {
        // The checksum is compared when the last byte has been read; a mismatch fails that read.
        const zip_int64_t n = zip_fread(entry, buffer.data(), kChunk);
        if (n < 0) {
            const QString text = libzipText(zip_file_get_error(entry));
            zip_fclose(entry);
            fail(QStringLiteral("O arquivo %1 está danificado: %2").arg(shown(path_), text));
        }
        if (n == 0)
            break;
        for (zip_int64_t off = 0; off < n;) {
            // Writes each chunk in full and retries interrupted writes; the entry is closed before
            // any throw.
            const ssize_t w = ::write(fd, buffer.constData() + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                const int saved = errno;
                zip_fclose(entry);
                fail(QStringLiteral("Falha ao gravar a base restaurada: %1")
                         .arg(FailureText::system(saved)));
            }
            off += w;
        }
        done += n;
        meter.report(done, total);
    }
    zip_fclose(entry);
    // With a known size, a short entry fails even though libzip reported no error; when the size
    // is -1 this check is skipped.
    if (total >= 0 && done != total)
        fail(QStringLiteral("O arquivo %1 está danificado: a base está incompleta.")
                 .arg(shown(path_)));
}

bool ZipArchive::create(const QString& archive, int fd, const QString& entryName,
                        const Writing& writing)
{
    const QFileInfo info(archive);
    // Without `replace`, an existing name or a dangling symlink refuses the write before any work,
    // and the answer is false.
    if (!writing.replace && (info.exists() || info.isSymLink()))
        return false;
    QString folder = info.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Writing beside the archive under a hidden prefix leaves the final name untouched until the
    // archive is complete.
    PendingFile out(folder, kPendingPrefix, 0600);
    zip_uint64_t size = 0, compressed = 0;
    // Example: a 1000-byte file that deflates to 1000 bytes or more is written again, stored; an
    // empty file keeps the deflated pass.
    writeOnce(out.fd(), archive, fd, entryName, true, writing, &size, &compressed);
    // Data that deflating does not shrink are stored as they are.
    if (compressed >= size && size > 0)
        writeOnce(out.fd(), archive, fd, entryName, false, writing, &size, &compressed);
    // With `replace`, the answer is always true once replace() returns; otherwise it is whatever
    // place() answers.
    if (writing.replace) {
        out.replace(archive);
        return true;
    }
    return out.place(archive);
}

bool ZipArchive::create(const QString& archive, const QString& file, const QString& entryName,
                        const Writing& writing)
{
    // The descriptor is closed whether create() returns or throws.
    const int fd = ::open(SystemPath::bytes(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Não foi possível ler %1: %2")
                 .arg(shown(file), FailureText::system(errno)));
    try {
        const bool written = create(archive, fd, entryName, writing);
        ::close(fd);
        return written;
    } catch (...) {
        ::close(fd);
        throw;
    }
}
