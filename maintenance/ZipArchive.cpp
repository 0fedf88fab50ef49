#include "maintenance/ZipArchive.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

QString libzipText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// The file being archived, read by libzip through this source so the meter follows the bytes
// taken from the file (libzip's own progress figure follows the compressed output instead, which
// for a database file stops at a few percent and then jumps to the end).
struct FileSource {
    QByteArray path;
    qint64 size = 0;
    time_t mtime = 0;
    const ZipArchive::Progress* progress = nullptr;
    int fd = -1;
    qint64 done = 0;
    int lastPercent = -1;
    zip_error_t error;

    void report()
    {
        const int percent = size > 0 ? static_cast<int>(done * 100 / size) : 100;
        if (*progress && percent != lastPercent) {
            lastPercent = percent;
            (*progress)(percent);
        }
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* self = static_cast<FileSource*>(state);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                self->fd = ::open(self->path.constData(), O_RDONLY | O_CLOEXEC);
                if (self->fd < 0) {
                    zip_error_set(&self->error, ZIP_ER_OPEN, errno);
                    return -1;
                }
                self->done = 0;
                self->report();
                return 0;
            case ZIP_SOURCE_READ: {
                ssize_t n;
                do
                    n = ::read(self->fd, data, len);
                while (n < 0 && errno == EINTR);
                if (n < 0) {
                    zip_error_set(&self->error, ZIP_ER_READ, errno);
                    return -1;
                }
                self->done += n;
                self->report();
                return n;
            }
            case ZIP_SOURCE_CLOSE:
                ::close(self->fd);
                self->fd = -1;
                return 0;
            case ZIP_SOURCE_STAT: {
                zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &self->error);
                if (!st)
                    return -1;
                zip_stat_init(st);
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                st->size = static_cast<zip_uint64_t>(self->size);
                st->mtime = self->mtime;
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

// One pass of writing: the archive replaces any file at `archive` when libzip closes it.
void writeOnce(const QString& archive, const QString& file, const QString& entryName,
               zip_int32_t method, zip_uint32_t level, const ZipArchive::Progress& progress)
{
    const QFileInfo info(file);
    FileSource reader;
    reader.path = QFile::encodeName(file);
    reader.size = info.size();
    reader.mtime = static_cast<time_t>(info.lastModified().toSecsSinceEpoch());
    reader.progress = &progress;
    zip_error_init(&reader.error);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        fail(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                 .arg(archive, libzipText(code)));
    auto abandon = [&](const QString& what) {
        const QString text =
            QStringLiteral("%1 %2: %3").arg(what, archive, QString::fromUtf8(zip_strerror(za)));
        zip_discard(za);
        zip_error_fini(&reader.error);
        fail(text);
    };
    zip_source_t* source = zip_source_function(za, &FileSource::callback, &reader);
    if (!source)
        abandon(QStringLiteral("Não foi possível ler %1 para o arquivo").arg(file));
    const zip_int64_t index = zip_file_add(za, entryName.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        abandon(QStringLiteral("Não foi possível incluir %1 no arquivo").arg(file));
    }
    // The entry carries the file's permissions, so a tool extracting it keeps the file private.
    struct stat st;
    if (::stat(reader.path.constData(), &st) == 0)
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(st.st_mode) << 16);
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), method, level) < 0)
        abandon(QStringLiteral("Compressão recusada no arquivo"));
    // libzip writes to a temporary file beside the archive and renames it on success; on failure
    // it removes the temporary file and leaves whatever was at `archive` as it was.
    if (zip_close(za) < 0)
        abandon(QStringLiteral("Falha ao gravar o arquivo"));
    zip_error_fini(&reader.error);
}

}  // namespace

ZipArchive::ZipArchive(const QString& path) : path_(path)
{
    int code = 0;
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip_)
        fail(QStringLiteral("O arquivo %1 não é um arquivo ZIP legível: %2")
                 .arg(path, libzipText(code)));
}

ZipArchive::~ZipArchive()
{
    zip_discard(zip_);
}

QStringList ZipArchive::entryNames() const
{
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names << (name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

qint64 ZipArchive::entrySize(int index) const
{
    zip_stat_t st;
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) < 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return static_cast<qint64>(st.size);
}

void ZipArchive::extractTo(int index, int fd, const Progress& progress) const
{
    const qint64 total = entrySize(index);
    zip_file_t* entry = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!entry)
        fail(QStringLiteral("O arquivo %1 está danificado: %2")
                 .arg(path_, QString::fromUtf8(zip_strerror(zip_))));
    static constexpr zip_int64_t kChunk = 1 << 18;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    int lastPercent = -1;
    for (;;) {
        // The checksum is compared when the last byte has been read; a mismatch fails that read.
        const zip_int64_t n = zip_fread(entry, buffer.data(), kChunk);
        if (n < 0) {
            const QString text = QString::fromUtf8(zip_file_strerror(entry));
            zip_fclose(entry);
            fail(QStringLiteral("O arquivo %1 está danificado: %2").arg(path_, text));
        }
        if (n == 0)
            break;
        for (zip_int64_t off = 0; off < n;) {
            const ssize_t w = ::write(fd, buffer.constData() + off, static_cast<size_t>(n - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                const int saved = errno;
                zip_fclose(entry);
                fail(QStringLiteral("Falha ao gravar a base restaurada: %1")
                         .arg(QString::fromLocal8Bit(::strerror(saved))));
            }
            off += w;
        }
        done += n;
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (progress && percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
    }
    zip_fclose(entry);
    if (total >= 0 && done != total)
        fail(QStringLiteral("O arquivo %1 está danificado: a base está incompleta.").arg(path_));
}

void ZipArchive::create(const QString& archive, const QString& file, const QString& entryName,
                        const Progress& progress)
{
    writeOnce(archive, file, entryName, ZIP_CM_DEFLATE, 9, progress);
    zip_stat_t st;
    bool larger = false;
    {
        ZipArchive written(archive);
        larger = zip_stat_index(written.zip_, 0, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
                 (st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size >= st.size;
    }
    // Data that deflating does not shrink are stored as they are.
    if (larger)
        writeOnce(archive, file, entryName, ZIP_CM_STORE, 0, progress);
}
