#pragma once
#include "maintenance/ZipArchive.h"

#include <QString>
#include <QTime>

#include <functional>

// The archive of the database as it was before a restore ("… Original.zip"). An earlier archive
// of the same name is first moved to a name with the time ("… Original.zip 14 05 09.zip", with
// " (2)", " (3)", … when that is taken as well); neither step ever overwrites a file.
class SafetyArchive {
public:
    // Where an earlier archive at `path` moves at `time`; `attempt` 1 is the plain name.
    static QString olderName(const QString& path, const QTime& time, int attempt = 1);

    // Writes the archive at `path` holding the file open at `fd` as the entry `entryName`,
    // moving an earlier one aside first. `now` gives the time of the move. Throws
    // std::runtime_error with a Portuguese text when it cannot.
    static void write(const QString& path, int fd, const QString& entryName,
                      const ZipArchive::Writing& writing, const std::function<QTime()>& now);
};
