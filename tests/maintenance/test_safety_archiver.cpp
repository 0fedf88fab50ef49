/*
 * Checks SafetyArchiver, which zips a database file kept aside by a restore into a safety archive
 * while the caller goes on. It reports the outcome once through its archived signal, as a success
 * flag and a message. Each case restores an archive so the current database is kept, hands the
 * kept entry to the archiver and waits for it with waitUntilIdle. The safety archive's path comes
 * from Backup::safetyArchive, applied to the target given to restore.
 */
#include "BackupFixture.h"

#include "maintenance/SafetyArchiver.h"

TEST_F(BackupFixture, SafetyArchiveOfAKeptDatabaseIsWrittenAndToldOrItsFailureTold)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    SafetyArchiver archiver;
    QList<std::pair<bool, QString>> told;
    QObject::connect(&archiver, &SafetyArchiver::archived, [&](bool ok, const QString& text) {
        told.append({ok, text});
    });

    // Written while the caller goes on; the kept file goes once the archive is whole.
    addSupplier(1601);
    const QByteArray replaced = bytes(db.path());
    // Answers yes to the restore's confirmation question.
    prompter.answers = {true};
    QList<KeptDatabase::Entry> kept;
    ASSERT_TRUE(backup.restore(archive, archive, {}, &kept));
    ASSERT_EQ(kept.size(), 1);
    archiver.archive(kept[0], Backup::entryName(db.path()));
    // The signal is only read after the archiver goes idle, waiting at most 60 seconds.
    ASSERT_TRUE(archiver.waitUntilIdle(60000));
    const QString safety = Backup::safetyArchive(archive);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].first);
    EXPECT_EQ(told[0].second,
              "A cópia de segurança da base anterior à restauração foi gravada em:\r" + safety);
    EXPECT_EQ(unzipped(safety, Backup::entryName(db.path())), replaced);
    // Only the restored database is left in the folder, because the kept copy is removed once the
    // safety archive is whole.
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});

    // A safety archive that cannot be written is told, naming both files; the kept file stays
    // for the next start.
    told.clear();
    // A folder that does not exist, so the safety archive cannot be created.
    const QString nowhere = folder + "sem pasta/x.zip";
    prompter.answers = {true};
    kept.clear();
    ASSERT_TRUE(backup.restore(archive, nowhere, {}, &kept));
    ASSERT_EQ(kept.size(), 1);
    archiver.archive(kept[0], Backup::entryName(db.path()));
    ASSERT_TRUE(archiver.waitUntilIdle(60000));
    ASSERT_EQ(told.size(), 1);
    EXPECT_FALSE(told[0].first);
    EXPECT_TRUE(
        told[0].second.startsWith("Não foi possível gravar a cópia de segurança da base "
                                  "anterior à restauração em " +
                                  Backup::safetyArchive(nowhere)))
        << told[0].second.toStdString();
    EXPECT_TRUE(told[0].second.contains("o arquivo ou a pasta não existe"))
        << told[0].second.toStdString();
    EXPECT_TRUE(told[0].second.contains(kept[0].file));
    EXPECT_TRUE(QFileInfo::exists(kept[0].file));
    // After the failure the kept file is still listed as waiting, so it can be archived on a later
    // attempt.
    EXPECT_EQ(backup.waitingSafetyArchives().size(), 1);
}
