#pragma once
#include <QString>

#include <sys/types.h>

// A file written in a folder without a name, so that a process killed while writing it leaves
// nothing behind, and put in its place by name only when whole. Where the file system has no
// unnamed files, it is written under a hidden name of its own from the start: `hiddenPrefix`
// followed by eight hexadecimal digits, which isLeftover() recognises. Failures are thrown as
// std::runtime_error with a Portuguese text naming the folder or the file.
class PendingFile {
public:
    // Creates the file in `folder` (ending in '/') with the permissions `mode`.
    PendingFile(const QString& folder, const QString& hiddenPrefix, mode_t mode = 0600);
    // Closes the file; a name it still has is removed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return fd_; }

    // Gives the file a hidden name in its folder, for a program that opens it by name (the
    // database engine); the name it has already when it has one.
    QString name();

    // Puts the file at `target` in one step, replacing what is there, and makes it durable.
    void replace(const QString& target);
    // Puts the file at `target` only when nothing has that name; false when something has.
    bool place(const QString& target);

    // Whether `fileName` (without its folder) is one a pending file with that prefix takes.
    static bool isLeftover(const QString& fileName, const QString& hiddenPrefix);

private:
    void syncFolder() const;

    QString folder_;
    QString prefix_;
    QString name_;
    int fd_ = -1;
};
