#pragma once
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct zip;

// A ZIP archive read through libzip, and the writing of a one-file archive. Failures are thrown
// as std::runtime_error carrying a Portuguese text for the user that names the file.
class ZipArchive {
public:
    // Receives the share done, 0 to 100.
    using Progress = std::function<void(int percent)>;

    // Opens an existing archive for reading, checking its central directory. Throws when the file
    // is missing, unreadable or not a ZIP archive.
    explicit ZipArchive(const QString& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The entries' names in archive order.
    QStringList entryNames() const;
    // Uncompressed size of an entry, in bytes.
    qint64 entrySize(int index) const;
    // Whether an entry's contents are encrypted (protected by a password).
    bool entryEncrypted(int index) const;
    // Writes the uncompressed contents of an entry to the open descriptor `fd`, from its current
    // position. Throws when the entry cannot be read to its end or fails its checksum.
    void extractTo(int index, int fd, const Progress& progress) const;

    // How create() writes.
    struct Writing {
        Progress progress;
        // Replace a file already at the archive's path (true), or refuse to: create() then
        // answers false and writes nothing there.
        bool replace = true;
        // Set from another thread to give the writing up; create() then throws.
        const std::atomic_bool* stop = nullptr;
    };

    // Writes a new archive at `archive` holding the file open at `fd` as its one entry named
    // `entryName`, deflated at the highest level on every core (see ParallelDeflate), or stored
    // when deflating does not make it smaller. The entry keeps the file's permissions and date;
    // the archive is private to its owner (0600). It is written without a name in the archive's
    // folder and takes its name only when complete, so that an existing file there stays whole
    // until then and a write cut short leaves nothing behind. Answers false only when
    // `writing.replace` is off and the name is taken.
    static bool create(const QString& archive, int fd, const QString& entryName,
                       const Writing& writing);
    // The same for the file at `file`.
    static bool create(const QString& archive, const QString& file, const QString& entryName,
                       const Writing& writing);

    // The hidden name an archive being written takes where the file system has no unnamed files.
    static const QString kPendingPrefix;

private:
    QString path_;
    struct zip* zip_ = nullptr;
};
