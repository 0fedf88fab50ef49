#pragma once
#include <QString>
#include <QStringList>
#include <functional>

struct zip;

// A ZIP archive read through libzip, and the writing of a one-file archive. Failures are thrown
// as std::runtime_error carrying a Portuguese text for the user.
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
    // Writes the uncompressed contents of an entry to the open descriptor `fd`, from its current
    // position. Throws when the entry cannot be read to its end or fails its checksum.
    void extractTo(int index, int fd, const Progress& progress) const;

    // Writes a new archive at `archive` holding `file` as its one entry named `entryName`,
    // deflated at the highest level, or stored when deflating does not make it smaller.
    // The archive is written under a temporary name in the same folder and renamed over `archive`
    // only when complete, so an existing file there stays whole until then and a write cut short
    // never leaves a truncated archive under that name. Throws on failure.
    static void create(const QString& archive, const QString& file, const QString& entryName,
                       const Progress& progress);

private:
    QString path_;
    struct zip* zip_ = nullptr;
};
