#pragma once
#include <QString>

#include <functional>

// The backup of a database on a Firebird server, taken by the server's service manager as gbak
// takes it and streamed to this machine in gbak's backup format: nothing is written on the
// server, and the database stays in use meanwhile. Failures are thrown as std::runtime_error
// with a Portuguese text that names the database.
class ServerBackup {
public:
    // Whether a database name names a database on a server ("host:path", "host/port:path")
    // rather than a local file.
    static bool isServer(const QString& databaseName);

    // The name of the entry that holds the backup of `databaseName` in an archive: the path of
    // the database on the server, without a drive letter and the leading separator, with
    // ".fbk" (gbak's backup format) after it.
    static QString entryName(const QString& databaseName);

    // Writes the backup of `databaseName` to the open descriptor `fd`. `stop`, when given, is
    // asked between transfers and gives the backup up when it answers true.
    static void stream(const QString& databaseName, int fd, const std::function<bool()>& stop = {});
};
