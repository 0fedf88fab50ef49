#pragma once
#include "maintenance/KeptDatabase.h"
#include "maintenance/ZipArchive.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// Backup and restore of the database in use through ZIP archives. A backup archive holds one
// entry: the database file, named by its full path without the leading separator, or, for a
// database on a server, the server's backup of it in gbak's format (see ServerBackup). A restore
// puts the database entry of a chosen archive in place of the database file once it has been
// checked to be a database of this program (see DatabaseCheck); the file it replaces is kept
// aside (see KeptDatabase) for its safety archive, which is written afterwards (see
// SafetyArchiver). The connection must be closed while either runs.
// Questions and notices go through the Prompter; unexpected failures are thrown as
// std::runtime_error with the text for the error box.
class Backup {
public:
    using Progress = ZipArchive::Progress;

    // `database` is the database in use: a local file or a server's connection string;
    // `backupFolder` receives the archives and ends with a '/'.
    Backup(const QString& database, const QString& backupFolder);

    static const char* const kDatabaseName;  // "DIVIDAS.GDB"
    // The folder the archives go to: "backup/" in the program's data folder.
    static QString defaultFolder();

    QString databaseFile() const { return database_; }
    QString backupFolder() const { return backupFolder_; }
    // Whether the database in use is on a server.
    bool onServer() const;
    // The archive offered for a backup made on `day`.
    QString defaultArchive(const QDate& day) const;
    // The archive named by the text of the archive field: relative names are taken in the
    // backup folder; empty when the field holds nothing but blanks.
    QString archivePath(const QString& field) const;

    // The day in the short date format (dd/MM/yyyy) with every "/" made a blank: "10 12 2009".
    static QString dateText(const QDate& day);
    // The time in the long time format (HH:mm:ss) with every ":" made a blank: "14 05 09".
    static QString timeText(const QTime& time);
    // The archive holding the database as it was before a restore, named after the archive field.
    static QString safetyArchive(const QString& archiveField);
    // Where an earlier safety archive of the same name is moved at `time`.
    static QString olderSafetyArchive(const QString& archiveField, const QTime& time);
    // The entry name of a file: its absolute path without the leading separator.
    static QString entryName(const QString& file);

    // Creates the backup folder with any missing parents, closed to other users; a failure is
    // ignored.
    void createBackupFolder() const;

    // Removes what a write cut short may have left in our folders: hidden files of our own
    // naming beside the database and in the backup folder, and the temporary archives an
    // earlier version left there. Files of other names or other users are never touched.
    void removeLeftovers() const;
    // The databases kept aside by restores whose safety archive was not written yet.
    QList<KeptDatabase::Entry> waitingSafetyArchives() const;

    // "Gerar Backup": writes a new archive at the path the archive field names holding the
    // database, asking first when the file exists. Answers true when the archive was written
    // and the success told.
    bool generate(const QString& archiveField, const Progress& progress) const;

    // "Restaurar Backup": replaces the database file with the database entry of `chosen`. The
    // archive and its entry are checked before anything is asked or changed; the entry is
    // written to a hidden file beside the database, checked, and renamed over the database
    // file, so a refused or interrupted restore leaves the database file as it was. The
    // replaced file is kept aside and added to `kept` for its safety archive, named after
    // `archiveField`, to be written afterwards (see SafetyArchiver); without `kept`, or where it
    // cannot be kept aside, the safety archive is written before restore() answers. Answers
    // true when the database was replaced and the success told.
    bool restore(const QString& chosen, const QString& archiveField, const Progress& progress,
                 QList<KeptDatabase::Entry>* kept = nullptr) const;

    // The clock the safety archive's rotation reads; tests may set another.
    std::function<QTime()> now = [] { return QTime::currentTime(); };
    // The time limit of the restored database's check.
    int checkTimeLimitMs;

private:
    bool generateFromServer(const QString& archive, const Progress& progress) const;
    // Writes the safety archive of the database from the file at `file` (the database itself or
    // its kept copy).
    void writeSafetyArchive(const QString& file, const QString& safety,
                            const Progress& progress) const;

    QString database_;
    QString backupFolder_;
};
