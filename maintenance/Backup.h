#pragma once
#include "maintenance/ZipArchive.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Backup and restore of the local database file through ZIP archives. A backup archive holds one
// entry, the database file, named by its full path without the leading separator. A restore puts
// the database entry of a chosen archive in place of the database file, after saving the current
// file into a safety archive. The connection must be closed while either runs.
// Questions and notices go through the Prompter; unexpected failures are thrown as
// std::runtime_error with the text for the error box.
class Backup {
public:
    using Progress = ZipArchive::Progress;

    // `programFolder` holds the database file; `backupFolder` receives the archives. Both end
    // with a '/'.
    Backup(const QString& programFolder, const QString& backupFolder);

    static const char* const kDatabaseName;  // "DIVIDAS.GDB"

    QString programFolder() const { return programFolder_; }
    QString backupFolder() const { return backupFolder_; }
    QString databaseFile() const { return programFolder_ + QLatin1String(kDatabaseName); }
    // The archive offered for a backup made on `day`.
    QString defaultArchive(const QDate& day) const;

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

    // Creates the backup folder with any missing parents; a failure is ignored.
    void createBackupFolder() const;

    // "Gerar Backup": writes a new archive at `archive` holding the database file, asking first
    // when the file exists. Answers true when the archive was written and the success told.
    bool generate(const QString& archive, const Progress& progress) const;

    // "Restaurar Backup": replaces the database file with the database entry of `chosen`, after
    // saving the current one into the safety archive named after `archiveField`. The archive and
    // its entry are checked before anything is asked or changed; the entry is written to a
    // temporary file, checked to open as a database and then renamed over the database file, so
    // a refused or interrupted restore leaves the database file as it was. Answers true when the
    // database was replaced and the success told.
    bool restore(const QString& chosen, const QString& archiveField,
                 const Progress& progress) const;

    // The clock the safety archive's rotation reads; tests may set another.
    std::function<QTime()> now = [] { return QTime::currentTime(); };

private:
    QString programFolder_;
    QString backupFolder_;
};
