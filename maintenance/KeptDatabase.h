#pragma once
#include <QList>
#include <QString>

// The database a restore replaces, kept aside until its safety archive is written: a second,
// hidden name of the same file in its folder (".DIVIDAS.GDB.anterior.1a2b3c4d"), made before the
// restored file takes the database's name, so that the database is in place at every moment, old
// or new. A small note beside it (the same name and ".destino") names the safety archive it
// goes to. At the next start, kept files whose archive was not written are found again; a kept
// name that is still the database itself (a restore cut short before the replacement) is dropped.
class KeptDatabase {
public:
    // A kept file and the safety archive it goes to.
    struct Entry {
        QString file;
        QString database;
        QString safetyArchive;
    };

    // Keeps the database at `database` aside for `safetyArchive`. Answers the kept file; an empty
    // text when the file system takes no second name (the caller then writes the safety archive
    // before replacing the database). Throws std::runtime_error when the note cannot be written.
    static QString keep(const QString& database, const QString& safetyArchive);

    // The kept files beside `database` that still wait for their archive; a kept file whose note
    // is missing goes to `defaultSafetyArchive`. Kept names of the database itself and notes
    // without their file are removed.
    static QList<Entry> waiting(const QString& database, const QString& defaultSafetyArchive);

    // Removes a kept file and its note once its archive is written.
    static void release(const QString& file);

    // The start of the names of kept files and their notes beside `database`.
    static QString prefix(const QString& database);
};
