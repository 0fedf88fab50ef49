/*
 * Tests the backup of the database file into a ZIP archive and its restore, driving a Backup
 * object from the fixture and checking what the scripted prompter asked and told, what is left on
 * disk and what the database then holds. Archives are read back with the external unzip and zip
 * tools and with libzip, so they must be readable outside the program. Restores are tried with
 * refused or declined archives, safety archives of the replaced database, hostile entry names and
 * very long listings. The two DISABLED_ tests run only as child processes started by the tests
 * after them. Those tests kill or terminate the child at chosen points and then check that one
 * whole database remains and that the next start, through SafetyArchiver, removes leftovers and
 * writes any safety archive still due.
 */
#include "BackupFixture.h"
#include "DatabaseFiles.h"

#include "base/linux/LinuxDesktop.h"
#include "maintenance/DatabaseCheck.h"
#include "maintenance/KeptDatabase.h"
#include "maintenance/SafetyArchive.h"
#include "maintenance/SafetyArchiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Question asked before a restore replaces an existing database; %1 is the database path.
const QString kReplaceDatabase = QStringLiteral(
    "Atenção  arquivo: %1\r\n Já existe!\r\n -------------------\r\n Deseja Substituilo e "
    "Restaurar os dados do Backup?");
// Notice after a restore that wrote its safety archive at once; %1 is the archive field, and the
// safety archive's name is that field plus " Original.zip".
const QString kRestored = QStringLiteral(
    "Copia restaurada com sucesso!\r Caso haja problemas com o processo por segurança foi criado "
    "o arquivo:\r%1 Original.zip   com a base anterior");
// Notice after a backup succeeds; %1 is the archive written.
const QString kBackedUp = QStringLiteral("Cópia de segurança terminada com sucesso!\r%1");

// Returns the file's permission bits so that tests can compare them with plain octal modes such as
// 0600 and 0700.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Masking with 07777 drops the file-type bits of st_mode and keeps the permission, set-id and
    // sticky bits, so a regular file with rw for its owner compares equal to 0600.
    return st.st_mode & 07777;
}
}  // namespace

// Pure naming rules, no files touched: dates and times are zero-padded fields separated by spaces,
// and every derived name is built from the folder and the archive field.
TEST(BackupNames, FollowTheDateTimeAndPathRules)
{
    // The date reads day, month, year, so 10 Dec 2009 gives "10 12 2009" and 5 Jan 2026 gives "05
    // 01 2026".
    EXPECT_EQ(Backup::dateText(QDate(2009, 12, 10)), "10 12 2009");
    EXPECT_EQ(Backup::dateText(QDate(2026, 1, 5)), "05 01 2026");
    EXPECT_EQ(Backup::timeText(QTime(14, 5, 9)), "14 05 09");
    EXPECT_EQ(Backup::timeText(QTime(0, 0, 0)), "00 00 00");
    // The backup folder is passed with its trailing slash, and the names below are joined to it
    // directly.
    const Backup b(QStringLiteral("/opt/Finanças/DIVIDAS.GDB"),
                   QStringLiteral("/opt/Finanças/backup/"));
    EXPECT_EQ(b.databaseFile(), "/opt/Finanças/DIVIDAS.GDB");
    // The default archive is the backup folder plus "Tesourim", the date text and ".zip".
    EXPECT_EQ(b.defaultArchive(QDate(2009, 12, 10)), "/opt/Finanças/backup/Tesourim10 12 2009.zip");
    // The entry name inside the archive is the database's absolute path without the leading "/".
    EXPECT_EQ(Backup::entryName(b.databaseFile()), "opt/Finanças/DIVIDAS.GDB");
    // The safety archive for an archive field is that field with " Original.zip" appended, even
    // after an existing ".zip".
    EXPECT_EQ(Backup::safetyArchive("/b/Tesourim10 12 2009.zip"),
              "/b/Tesourim10 12 2009.zip Original.zip");
    // When a safety archive is moved aside, its new name gains the time text, here " 14 05
    // 09.zip".
    EXPECT_EQ(Backup::olderSafetyArchive("/b/x.zip", QTime(14, 5, 9)),
              "/b/x.zip Original.zip 14 05 09.zip");
    // The archive field: relative names in the backup folder, blanks name nothing.
    EXPECT_EQ(b.archivePath("/tmp/x.zip"), "/tmp/x.zip");
    // A relative name is resolved in the backup folder, and an all-blank field gives an empty path
    // rather than a name in the working folder.
    EXPECT_EQ(b.archivePath("x.zip"), "/opt/Finanças/backup/x.zip");
    EXPECT_EQ(b.archivePath("   "), "");
}

// One backup followed by two restores: the first brings back the saved data, and the second, from
// the safety archive that the first wrote, undoes it.
TEST_F(BackupFixture, RoundTripBringsTheDataBackAndAnyZipToolReadsTheArchive)
{
    addSupplier(501);
    const QString archive = backup.defaultArchive(QDate::currentDate());
    std::vector<int> meter;
    // The progress callback collects every percentage reported, and the last one must be 100.
    ASSERT_TRUE(backup.generate(archive, [&](int p) { meter.push_back(p); }));
    EXPECT_EQ(prompter.notices, QStringList{kBackedUp.arg(archive)});
    EXPECT_TRUE(prompter.messages.isEmpty());
    ASSERT_FALSE(meter.empty());
    EXPECT_EQ(meter.back(), 100);
    // The database bytes at backup time, compared later with what is extracted from the archive.
    const QByteArray saved = bytes(db.path());

    // One entry, named by the database's full path without the leading "/", deflated.
    int exitCode = -1;
    // unzip -l prints each entry after two spaces and ends the line with it, and closes with "1
    // file" when there is one entry; the exit code must be 0.
    const QString listing = unzip({QStringLiteral("-l"), archive}, &exitCode);
    EXPECT_EQ(exitCode, 0) << listing.toStdString();
    const QString entry = Backup::entryName(db.path());
    EXPECT_FALSE(entry.startsWith('/'));
    EXPECT_TRUE(listing.contains(QStringLiteral("  ") + entry + '\n')) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("1 file"))) << listing.toStdString();
    // unzip -v shows the method of each entry, and "Defl:" means the database was deflated, not
    // stored.
    EXPECT_TRUE(unzip({QStringLiteral("-v"), archive}).contains(QStringLiteral("Defl:")));
    EXPECT_EQ(unzipped(archive, entry), saved);
    // unzip -tq tests every entry's checksum and starts its output with "No errors" when all pass.
    EXPECT_EQ(unzip({QStringLiteral("-tq"), archive}, &exitCode).left(9), "No errors");
    // Private to its owner, in a folder of the owner's only.
    EXPECT_EQ(modeOf(archive), 0600u);
    EXPECT_EQ(modeOf(backup.backupFolder()), 0700u);
    // Extracted by the tool, the file keeps the database's permissions.
    ASSERT_TRUE(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(backup.generate(folder + "privado.zip", {}));
    const QString extracted = folder + "extraido/";
    unzip({"-q", "-j", folder + "privado.zip", "-d", extracted});
    QFile::remove(folder + "privado.zip");
    // 0x7077 keeps the owner, group and other permission flags of QFile and drops the
    // ReadUser/WriteUser/ExeUser flags, which describe the current user rather than the stored
    // mode.
    EXPECT_EQ(QFile::permissions(extracted + "DIVIDAS.GDB") & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner);
    QDir(extracted).removeRecursively();
    // The compressed archive must be less than half the database's size.
    EXPECT_LT(QFileInfo(archive).size(), saved.size() / 2);

    // Supplier 501 is dropped and 502 added, so after the restore 501 must be back and 502 gone.
    db.exec({QStringLiteral("delete from FORNECEDOR where CODIGO = 501")});
    addSupplier(502);
    const QByteArray changed = bytes(db.path());
    prompter.notices.clear();
    prompter.answers = {true};
    meter.clear();
    // The second argument is the archive field, the name that the safety archive is derived from;
    // here it is the archive itself.
    ASSERT_TRUE(backup.restore(archive, archive, [&](int p) { meter.push_back(p); }));
    EXPECT_EQ(prompter.messages, QStringList{kReplaceDatabase.arg(db.path())});
    EXPECT_EQ(prompter.kinds, std::vector<MessageKind>{MessageKind::Question});
    EXPECT_EQ(prompter.notices, QStringList{kRestored.arg(archive)});
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 501").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 502").toInt(), 0);
    // After the restore only the database remains beside the program, with no extracted or
    // temporary files.
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});
    // The safety archive holds the database as it was before the restore.
    const QString safety = Backup::safetyArchive(archive);
    // The safety archive holds the database as it was just before the restore, with the 502
    // supplier.
    EXPECT_EQ(unzipped(safety, entry), changed);

    // Restoring the safety archive itself undoes the restore.
    prompter.answers = {true};
    // The archive field stays the original archive, so this restore's safety archive is written
    // under the same safety name that it reads from.
    ASSERT_TRUE(backup.restore(safety, archive, {}));
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 502").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 501").toInt(), 0);
}

// A backup to a name that already exists asks first; a "no" leaves the old archive byte for byte
// and gives no notice.
TEST_F(BackupFixture, SecondBackupOfTheDayAsksBeforeReplacing)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    const QByteArray first = bytes(archive);
    addSupplier(601);
    // This question differs from the restore's question by lacking the words about restoring the
    // data.
    const QString question = QStringLiteral(
                                 "Atenção  arquivo: %1\r\n Já existe!\r\n -------------------\r\n "
                                 "Deseja Substituilo?")
                                 .arg(archive);

    prompter.notices.clear();
    prompter.answers = {false};
    EXPECT_FALSE(backup.generate(archive, {}));
    EXPECT_EQ(prompter.messages, QStringList{question});
    EXPECT_EQ(prompter.kinds, std::vector<MessageKind>{MessageKind::Question});
    EXPECT_TRUE(prompter.notices.isEmpty());
    EXPECT_EQ(bytes(archive), first);

    prompter.answers = {true};
    // On "yes" the archive is replaced, and the folder listing, hidden files included, shows that
    // no temporary file is left beside it.
    ASSERT_TRUE(backup.generate(archive, {}));
    EXPECT_EQ(prompter.notices, QStringList{kBackedUp.arg(archive)});
    EXPECT_TRUE(unzip({QStringLiteral("-l"), archive}).contains(QStringLiteral("1 file")));
    EXPECT_EQ(unzipped(archive, Backup::entryName(db.path())), bytes(db.path()));
    EXPECT_EQ(QDir(backup.backupFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(archive).fileName()});
}

// With the database file gone, generate reports it and writes no archive, but the backup folder is
// still created.
TEST_F(BackupFixture, NoDatabaseFileMeansNoArchive)
{
    ASSERT_TRUE(QFile::remove(db.path()));
    const QString archive = backup.defaultArchive(QDate::currentDate());
    EXPECT_FALSE(backup.generate(archive, {}));
    EXPECT_EQ(prompter.notices,
              QStringList{QStringLiteral("Não existe base de dados para copiar:\r") + db.path()});
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(archive));
    // The backup folder is still made, as the dialog would have made it.
    EXPECT_TRUE(QFileInfo(backup.backupFolder()).isDir());
}

// An archive path that is the database, either literally or through "..", is refused before any
// question; two "yes" answers are scripted so that an unwanted question would not stop the call.
TEST_F(BackupFixture, ArchiveNeverTakesTheDatabasesPlace)
{
    const QByteArray database = bytes(db.path());
    prompter.answers = {true, true};
    for (const QString& archive : {db.path(), folder + "backup/../DIVIDAS.GDB"}) {
        prompter.notices.clear();
        EXPECT_FALSE(backup.generate(archive, {}));
        ASSERT_EQ(prompter.notices.size(), 1);
        EXPECT_TRUE(prompter.notices[0].startsWith("O arquivo de backup não pode ser a própria"));
    }
    // No question was asked in either case and the database bytes are unchanged.
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(bytes(db.path()), database);
}

// ZipArchive::create falls back to storing an entry that deflate cannot shrink, and leaves no
// temporary file named after the archive.
TEST_F(BackupFixture, IncompressibleFileIsStored)
{
    // 300000 random bytes from a fixed seed are repeatable between runs; 300000 / 4 = 75000
    // quint32 values fill the whole array.
    QByteArray noise(300000, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(folder + "ruido.bin", noise);
    const QString archive = folder + "ruido.zip";
    ZipArchive::create(archive, folder + "ruido.bin", "ruido.bin", {});
    const QString verbose = unzip({QStringLiteral("-v"), archive});
    EXPECT_TRUE(verbose.contains(QStringLiteral("Stored"))) << verbose.toStdString();
    EXPECT_EQ(unzipped(archive, "ruido.bin"), noise);
    // The pattern "ruido.zip*" would catch a temporary or partial file beside the archive.
    EXPECT_EQ(QDir(folder).entryList({"ruido.zip*"}, QDir::Files | QDir::Hidden),
              QStringList{"ruido.zip"});
}

// When no database exists there is nothing to replace, so the restore asks nothing and writes no
// safety archive.
TEST_F(BackupFixture, RestoreWithoutADatabaseAsksNothingAndSavesNothing)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    addSupplier(701);
    ASSERT_TRUE(backup.generate(archive, {}));
    ASSERT_TRUE(QFile::remove(db.path()));
    prompter.notices.clear();

    ASSERT_TRUE(backup.restore(archive, archive, {}));
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Backup::safetyArchive(archive)));
    // No safety archive is claimed: there was nothing to keep.
    EXPECT_EQ(prompter.notices, QStringList{"Copia restaurada com sucesso!\r" + db.path()});
    // The restored database is created owner-only.
    EXPECT_EQ(modeOf(db.path()), 0600u);
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 701").toInt(), 1);
}

// Earlier safety archives are renamed with the time rather than overwritten, and a clash at the
// same second gets a numbered name.
TEST_F(BackupFixture, EarlierSafetyArchivesAreMovedAsideAndNeverOverwritten)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    const QString safety = Backup::safetyArchive(archive);
    const QString older = Backup::olderSafetyArchive(archive, QTime(14, 5, 9));
    EXPECT_EQ(QFileInfo(older).fileName(),
              QFileInfo(archive).fileName() + " Original.zip 14 05 09.zip");
    // The clock is fixed at 14:05:09 so that the moved-aside names are known in advance.
    backup.now = [] { return QTime(14, 5, 9); };

    // The first restore moves the earlier safety archive to the name with the time.
    writeFile(safety, "a primeira");
    addSupplier(801);
    const QByteArray current = bytes(db.path());
    prompter.answers = {true};
    ASSERT_TRUE(backup.restore(archive, archive, {}));
    // The earlier safety archive now sits under the timed name, and the new one holds the database
    // from before this restore.
    EXPECT_EQ(bytes(older), "a primeira");
    EXPECT_EQ(unzipped(safety, Backup::entryName(db.path())), current);

    // A second one in the same second finds both names taken: neither is overwritten.
    const QByteArray firstSafety = bytes(safety);
    prompter.answers = {true};
    ASSERT_TRUE(backup.restore(archive, archive, {}));
    EXPECT_EQ(bytes(older), "a primeira");
    // With both " Original.zip" and the timed name taken, the moved safety archive gets " (2)"
    // before ".zip".
    const QString third = archive + " Original.zip 14 05 09 (2).zip";
    EXPECT_EQ(bytes(third), firstSafety);
    // The safety name now holds the second restore's archive, one entry.
    EXPECT_TRUE(unzip({QStringLiteral("-l"), safety}).contains(QStringLiteral("1 file")));
}

// Of several entries named after the database, with the name compared regardless of case and
// folder, the last one is restored; every other entry is skipped and named in the notice, and
// directory entries are not named.
TEST_F(BackupFixture, LastDatabaseEntryWinsAndOtherEntriesAreSkipped)
{
    // The older copy has no supplier 901 and the newer one has it; 901 is then deleted so that
    // only the restore can bring it back.
    const QByteArray older = bytes(db.path());
    addSupplier(901);
    const QByteArray newer = bytes(db.path());
    db.exec({QStringLiteral("delete from FORNECEDOR where CODIGO = 901")});
    const QString archive = folder + "varias.zip";
    writeZip(archive, {{"C/", {}},
                       {"C/Financas/DIVIDAS.GDB", older},
                       {"../tesourim", "#!/bin/sh\necho invadido\n"},
                       {"Financas/dividas.gdb", newer},
                       {"tesourim", "binário trocado"},
                       {"tesourim.ini", "[logo]\n"}});

    prompter.answers = {true};
    // Only the newer "Financas/dividas.gdb" may win, so supplier 901 must exist after the restore.
    ASSERT_TRUE(backup.restore(archive, backup.defaultArchive(QDate::currentDate()), {}));
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 901").toInt(), 1);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices[0].endsWith(
        "   com a base anterior\r\rItens do backup ignorados (não restaurados): "
        "C/Financas/DIVIDAS.GDB, ../tesourim, tesourim, tesourim.ini"))
        << prompter.notices[0].toStdString();
    // Nothing but the database was written beside the program or above it.
    EXPECT_EQ(folderContents(), QStringList({"DIVIDAS.GDB", "varias.zip"}));
    // The "../tesourim" entry was not written above the folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("../tesourim")));
}

// Each kind of bad archive is refused with one Portuguese notice and leaves the database, the
// folder and the safety name as they were.
TEST_F(BackupFixture, RefusedArchivesLeaveTheDatabaseUntouched)
{
    const QByteArray database = bytes(db.path());
    const QString safety = Backup::safetyArchive(backup.defaultArchive(QDate::currentDate()));
    QByteArray damaged;
    {
        // A sound archive whose stored database has one byte changed: its checksum fails.
        const QString sound = folder + "sound.zip";
        writeZip(sound, {{"DIVIDAS.GDB", database}});
        zip_t* za = zip_open(QFile::encodeName(sound).constData(), 0, nullptr);
        ASSERT_EQ(zip_set_file_compression(za, 0, ZIP_CM_STORE, 0), 0);
        ASSERT_EQ(zip_close(za), 0);
        damaged = bytes(sound);
        // 64 bytes taken at offset 8192 of the database locate the stored data inside the archive;
        // the search must hit past the start of the ZIP headers.
        const int at = damaged.indexOf(database.mid(8192, 64));
        ASSERT_GT(at, 0);
        // XOR with a nonzero byte always changes the byte, so the entry's CRC no longer matches.
        damaged[at + 10] = char(damaged[at + 10] ^ 0x5a);
        QFile::remove(sound);
    }
    QByteArray wholeZip;
    {
        // A whole, valid archive whose first half serves as the truncated case.
        writeZip(folder + "whole.zip", {{"DIVIDAS.GDB", database}});
        wholeZip = bytes(folder + "whole.zip");
        QFile::remove(folder + "whole.zip");
    }

    QByteArray encrypted;
    {
        // Encrypted by the zip tool, as a user protecting a copy with a password would.
        QTemporaryDir plain;
        writeFile(plain.filePath("DIVIDAS.GDB"), database);
        QProcess zip;
        // zip -P sets a password, and -j stores the file without its folder.
        zip.start("zip", {"-q", "-P", "segredo", "-j", plain.filePath("senha.zip"),
                          plain.filePath("DIVIDAS.GDB")});
        ASSERT_TRUE(zip.waitForFinished(60000));
        encrypted = bytes(plain.filePath("senha.zip"));
        ASSERT_FALSE(encrypted.isEmpty());
    }

    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        // When true, the archive is refused before the replace question, so the prompter gets no
        // message.
        bool checkedBeforeAsking;  // refused before the question
        QString says;
    };
    // Each case builds "ruim.zip" and gives a piece of the expected notice; cases checked before
    // the question concern the archive itself, while the rest reach the extracted database and its
    // checks.
    const Case cases[] = {
        {"not a zip", [](const QString& p) { writeFile(p, "isto não é um zip"); }, true,
         "não é um arquivo ZIP legível: não é um arquivo ZIP"},
        {"archive cut in half",
         [&](const QString& p) { writeFile(p, wholeZip.left(wholeZip.size() / 2)); }, true,
         "não é um arquivo ZIP legível"},
        {"no database entry",
         [](const QString& p) {
             writeZip(p, {{"leiame.txt", "olá"}});
         },
         true, "não contém a base de dados DIVIDAS.GDB"},
        {"only hostile names",
         [](const QString& p) {
             writeZip(p, {{"../tesourim", "x"}, {"tesourim", "y"}});
         },
         true, "não contém a base de dados DIVIDAS.GDB"},
        {"a server's backup",
         [](const QString& p) {
             // A single entry whose name has the gbak format's extension is recognised and refused
             // as a server database copy.
             writeZip(p, {{"srv/dados/CONTAS.FDB.fbk", "gbak"}});
         },
         true, "é a cópia de um banco de dados de servidor (no formato do gbak)"},
        {"protected by a password", [&](const QString& p) { writeFile(p, encrypted); }, true,
         "protegido por senha"},
        {"database entry truncated",
         [&](const QString& p) {
             writeZip(p, {{"DIVIDAS.GDB", database.left(database.size() / 2)}});
         },
         false, "não pode ser restaurada: "},
        {"database entry short of its last page",
         [&](const QString& p) {
             // 4096 bytes are cut from the end, enough to lose the last page, so the file is
             // called incomplete.
             writeZip(p, {{"DIVIDAS.GDB", database.chopped(4096)}});
         },
         false, "não pode ser restaurada: a base de dados está incompleta"},
        {"database entry not a database",
         [](const QString& p) {
             // The entry sits in a folder, yet it is still taken as the database by its name, and
             // then fails to open as a Firebird database.
             writeZip(p, {{"x/DIVIDAS.GDB", QByteArray(65536, 'z')}});
         },
         false,
         "não pode ser restaurada: o Firebird não abre o arquivo: o arquivo não é uma "
         "base de dados do Firebird"},
        {"database entry fails its checksum", [&](const QString& p) { writeFile(p, damaged); },
         false, "está danificado: a soma de verificação não confere"},
        {"database that hangs every connection",
         [&](const QString& p) {
             QTemporaryDir hostile;
             const QString file = hostile.filePath("DIVIDAS.GDB");
             // The database is built with a connection trigger that never ends, so a check that
             // connected to it would hang; the restore must refuse it.
             DatabaseFiles::make(file, true, {DatabaseFiles::endlessConnectTrigger()});
             writeZip(p, {{"DIVIDAS.GDB", bytes(file)}});
         },
         false, "não pode ser restaurada: a base de dados tem gatilhos de conexão"},
        {"empty database",
         [&](const QString& p) {
             QTemporaryDir empty;
             const QString file = empty.filePath("DIVIDAS.GDB");
             // A database made without the program's data is refused as empty.
             DatabaseFiles::make(file, false);
             writeZip(p, {{"DIVIDAS.GDB", bytes(file)}});
         },
         false, "não pode ser restaurada: a base de dados está vazia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = folder + "ruim.zip";
        c.make(archive);
        prompter.notices.clear();
        prompter.messages.clear();
        // A "yes" is scripted so that a refusal cannot be put down to a declined question.
        prompter.answers = {true};
        EXPECT_FALSE(backup.restore(archive, backup.defaultArchive(QDate::currentDate()), {}));
        ASSERT_EQ(prompter.notices.size(), 1);
        // Portuguese, naming the file, saying that nothing changed.
        EXPECT_TRUE(prompter.notices[0].contains(c.says)) << prompter.notices[0].toStdString();
        EXPECT_TRUE(prompter.notices[0].contains(archive)) << prompter.notices[0].toStdString();
        // The notice ends by saying that nothing changed, in one of two wordings.
        EXPECT_TRUE(prompter.notices[0].endsWith(" não foi alterada.") ||
                    prompter.notices[0].endsWith("Nada foi alterado."));
        // English words in the notice would mean a library message was passed through
        // untranslated.
        EXPECT_FALSE(prompter.notices[0].contains(QRegularExpression(
            "\\b(error|not|file|password|archive)\\b", QRegularExpression::CaseInsensitiveOption)))
            << prompter.notices[0].toStdString();
        // A message appears only when the refusal came after the replace question.
        EXPECT_EQ(prompter.messages.isEmpty(), c.checkedBeforeAsking);
        EXPECT_FALSE(QFileInfo::exists(safety));
        EXPECT_EQ(bytes(db.path()), database);
        QFile::remove(archive);
        // Once the bad archive is removed, only the database remains: the extraction and checks
        // left no files.
        EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});
    }
    // No case reached the prompter's error path.
    EXPECT_TRUE(prompter.errors.isEmpty());
}

// A "no" to the replace question writes nothing; an empty archive name is a programming error and
// throws before any question.
TEST_F(BackupFixture, DeclinedRestoreChangesNothing)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    addSupplier(333);
    const QByteArray current = bytes(db.path());
    prompter.notices.clear();
    prompter.answers = {false};
    EXPECT_FALSE(backup.restore(archive, archive, {}));
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.notices.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Backup::safetyArchive(archive)));
    EXPECT_EQ(bytes(db.path()), current);

    // Nothing chosen: an error before any question.
    prompter.messages.clear();
    // The empty path throws std::runtime_error instead of returning false.
    EXPECT_THROW(backup.restore(QString(), archive, {}), std::runtime_error);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// With a list to fill, the restore sets the replaced database aside and leaves writing its safety
// archive to the caller, and the notice says that the archive will be created.
TEST_F(BackupFixture, RestoreAnswersBeforeTheSafetyArchiveIsWritten)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    addSupplier(1401);
    const QByteArray replaced = bytes(db.path());
    prompter.notices.clear();
    prompter.answers = {true};
    QList<KeptDatabase::Entry> kept;
    // The list receives one entry per replaced database: the kept file and the safety archive that
    // is due.
    ASSERT_TRUE(backup.restore(archive, archive, {}, &kept));
    // The restored database is in place; the one it replaced waits aside, not yet archived, and
    // the message does not claim the archive exists.
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 1401").toInt(), 0);
    const QString safety = Backup::safetyArchive(archive);
    EXPECT_FALSE(QFileInfo::exists(safety));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].safetyArchive, safety);
    EXPECT_EQ(bytes(kept[0].file), replaced);
    EXPECT_EQ(prompter.notices,
              QStringList{"Copia restaurada com sucesso!\r Caso haja problemas com o processo por "
                          "segurança será criado o arquivo:\r" +
                          safety + "   com a base anterior"});
}

// A blank or all-space archive field is refused by both backup and restore, so nothing is written
// relative to the working folder.
TEST_F(BackupFixture, BlankArchiveFieldIsRefused)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    const QString workingFolder = QDir::currentPath();
    // The working folder is set to the database's folder so that a file written under a relative
    // or empty name would appear in folderContents.
    ASSERT_TRUE(QDir::setCurrent(folder));
    const QStringList before = folderContents();
    prompter.notices.clear();
    for (const QString& field : {QString(), QStringLiteral("   ")}) {
        EXPECT_FALSE(backup.generate(field, {}));
        prompter.answers = {true};
        EXPECT_FALSE(backup.restore(archive, field, {}));
    }
    QDir::setCurrent(workingFolder);
    // Two fields times two calls give four notices, all asking for the field to be filled.
    ASSERT_EQ(prompter.notices.size(), 4);
    for (const QString& notice : prompter.notices)
        EXPECT_TRUE(notice.startsWith("Informe no campo \"Arquivo Destino ( Backup )\""))
            << notice.toStdString();
    EXPECT_TRUE(prompter.messages.isEmpty());
    // Nothing was written in the working folder or beside the database.
    EXPECT_EQ(folderContents(), before);
}

// A restore that skips thousands of entries keeps its notice short: a few names, then a count of
// the rest.
TEST_F(BackupFixture, AnArchiveOfManyEntriesGivesAMessageThatFitsTheScreen)
{
    std::vector<std::pair<QString, QByteArray>> entries;
    // Each name repeats its folder part four times, making the names long as well as many.
    for (int i = 0; i < 3000; ++i)
        entries.push_back({QStringLiteral("pasta/muito/funda/%1/").arg(i).repeated(4) +
                               QStringLiteral("arquivo%1.txt").arg(i),
                           "x"});
    entries.push_back({"DIVIDAS.GDB", bytes(db.path())});
    const QString archive = folder + "muitos.zip";
    writeZip(archive, entries);
    prompter.answers = {true};
    ASSERT_TRUE(backup.restore(archive, backup.defaultArchive(QDate::currentDate()), {}));
    ASSERT_EQ(prompter.notices.size(), 1);
    const QString text = prompter.notices[0];
    // 3000 entries are skipped and 8 of them are named, so the notice adds " e mais 2992" (3000 -
    // 8).
    EXPECT_TRUE(text.contains(" e mais 2992")) << text.toStdString();
    EXPECT_LT(text.size(), 1000);
    // At most 6 carriage returns keep the notice to a few lines.
    EXPECT_LE(text.count('\r'), 6);
}

// Runs in a child process only: a restore whose check of the restored database goes on until the
// program is told to end (SIGTERM), in its event loop as the program runs.
TEST(BackupTerminationChild, DISABLED_RestoreEndsInOrderOnSigterm)
{
    // The parent test passes the folder through the environment; without it this helper skips
    // itself.
    const QString folder = qEnvironmentVariable("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of SigtermDuringTheCheck";
    // Termination signals are blocked before the watcher is set up, so SIGTERM reaches
    // watchTermination and the event loop ends with quit instead of the default action killing the
    // process.
    LinuxDesktop::blockTerminationSignals();
    LinuxDesktop desktop;
    desktop.watchTermination([] { QCoreApplication::quit(); });
    ScriptedPrompter prompter;
    prompter.answers = {true};
    const Backup backup(folder + "DIVIDAS.GDB", folder + QStringLiteral("backup/"));
    // The hook runs during the check of the restored database: it writes the "verificando" marker
    // that the parent waits for, then blocks until the check is cancelled.
    DatabaseCheck::whileChecking = [folder](unsigned handle) {
        QFile(folder + "verificando").open(QIODevice::WriteOnly);
        DatabaseFiles::runUntilCancelled(handle);
    };
    bool restored = true;
    // The restore starts from inside the event loop, as it would in the running program, so
    // SIGTERM can be handled while it is running.
    QTimer::singleShot(0, [&] {
        const QString archive = qEnvironmentVariable("TESOURIM_CHILD_ARCHIVE");
        restored = backup.restore(archive, archive, {});
    });
    QCoreApplication::exec();
    // The hook is cleared after the loop so that it cannot reach later code in this process.
    DatabaseCheck::whileChecking = {};
    EXPECT_FALSE(restored);
    ASSERT_EQ(prompter.notices.size(), 1);
    // The notice is printed so that the parent can read it from the merged output.
    std::printf("aviso: %s\n", prompter.notices[0].toUtf8().constData());
}

// Starts the helper above in a child process, sends SIGTERM once the database check has begun, and
// expects a prompt, orderly exit with the database unchanged.
TEST_F(BackupFixture, SigtermDuringTheCheckEndsTheProgramInOrder)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    addSupplier(1501);
    const QByteArray database = bytes(db.path());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESOURIM_CHILD_FOLDER", folder);
    env.insert("TESOURIM_CHILD_ARCHIVE", archive);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter and --gtest_also_run_disabled_tests run only the disabled helper in the same test
    // binary.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=BackupTerminationChild.DISABLED_RestoreEndsInOrderOnSigterm",
                 "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Waits up to 600 × 50 ms = 30 s for the marker that the check has started.
    for (int i = 0; i < 600 && !QFile::exists(folder + "verificando"); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(folder + "verificando")) << child.readAll().toStdString();
    QFile::remove(folder + "verificando");
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(20000);
    const QByteArray output = child.readAll();
    // A child still running after 20 s is killed so that it cannot outlive the test.
    if (!ended)
        child.kill();
    ASSERT_TRUE(ended);
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The child printed a notice saying that the copy was not restored because the check was
    // interrupted.
    EXPECT_TRUE(output.contains("aviso: A cópia ")) << output.toStdString();
    EXPECT_TRUE(output.contains("a verificação da base de dados foi interrompida"))
        << output.toStdString();
    // The interrupted restore left the database and the folder as they were.
    EXPECT_EQ(bytes(db.path()), database);
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});
}

// Runs in a child process only: a backup or a restore that kills its own process at a chosen
// point: half-way through the backup's archive, the restore's extraction or the safety archive,
// during the restored database's check, or right after the database was replaced.
TEST(BackupKillChild, DISABLED_DieAtAChosenPoint)
{
    // Without the folder from the parent, this helper skips itself.
    const QString folder = qEnvironmentVariable("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of KilledAtAnyPoint";
    ScriptedPrompter prompter;
    // Two "yes" answers cover any replace question this run may ask.
    prompter.answers = {true, true};
    const Backup backup(folder + "DIVIDAS.GDB", folder + QStringLiteral("backup/"));
    const QString archive = qEnvironmentVariable("TESOURIM_CHILD_ARCHIVE");
    const QString act = qEnvironmentVariable("TESOURIM_CHILD_ACT");
    // Kills the process with SIGKILL at any reported progress from 30 to 99, so the death falls
    // part-way through the writing step.
    auto dieHalfWay = [](int percent) {
        if (percent >= 30 && percent < 100)
            ::kill(::getpid(), SIGKILL);
    };
    QList<KeptDatabase::Entry> kept;
    if (act == "backup") {
        // Each act names the step to die in, and the parent passes it through TESOURIM_CHILD_ACT.
        backup.generate(archive, dieHalfWay);
    } else if (act == "extract") {
        backup.restore(archive, archive, dieHalfWay, &kept);
    } else if (act == "check") {
        // The check hook kills the process as soon as the engine begins checking the restored
        // file.
        DatabaseCheck::whileChecking = [](unsigned) { ::kill(::getpid(), SIGKILL); };
        backup.restore(archive, archive, {}, &kept);
    } else if (act == "replaced") {
        backup.restore(archive, archive, {}, &kept);
        ::kill(::getpid(), SIGKILL);
    } else if (act == "archiving") {
        ASSERT_TRUE(backup.restore(archive, archive, {}, &kept));
        ASSERT_EQ(kept.size(), 1);
        // The kept database is reopened and written as the safety archive with the dying progress
        // callback, the step that the next start would otherwise do.
        const int fd = ::open(QFile::encodeName(kept[0].file).constData(), O_RDONLY);
        SafetyArchive::write(kept[0].safetyArchive, fd, "x", {dieHalfWay},
                             [] { return QTime::currentTime(); });
    }
    // Reached only if no kill happened, which fails the test.
    FAIL() << "still alive";
}

// Kills the helper at each step in turn and checks that exactly one whole database remains, and
// that the next start removes leftovers and writes any safety archive still due.
TEST_F(BackupFixture, KilledAtAnyPointLeavesOneWholeDatabaseAndNothingElse)
{
    // Enough rows that the database takes many chunks to write.
    QStringList rows;
    // 4000 suppliers, codes 1000 to 4999, with long names and emails, so the writes span many
    // progress steps and the 30% point falls mid-write.
    for (int i = 0; i < 4000; ++i)
        rows << QStringLiteral(
                    "insert into FORNECEDOR (CODIGO, NOME, EMAIL) values (%1, '%2', '%3')")
                    .arg(1000 + i)
                    .arg(QString::number(i * 7919, 36).repeated(4).left(32),
                         QString::number(i * 104729, 36).repeated(10).left(100));
    db.exec(rows);
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    const QByteArray restored = bytes(archive);
    // Codes 1000 to 2999 are deleted, so the database on disk lacks 2000 rows that the archive
    // holds; a count of 2000 later means the restore took place.
    db.exec({QStringLiteral("delete from FORNECEDOR where CODIGO < 3000")});
    const QByteArray database = bytes(db.path());
    const QString safety = Backup::safetyArchive(archive);

    auto runChild = [&](const char* act) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESOURIM_CHILD_FOLDER", folder);
        env.insert("TESOURIM_CHILD_ARCHIVE", archive);
        env.insert("TESOURIM_CHILD_ACT", act);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=BackupKillChild.DISABLED_DieAtAChosenPoint",
                     "--gtest_also_run_disabled_tests"});
        // Up to 120 s per child; a child that ran to the end would not be a crash exit.
        EXPECT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << output.toStdString();
    };
    // The next start of the program: leftovers go, safety archives not written are written.
    auto nextStart = [&] {
        SafetyArchiver archiver;
        QStringList told;
        QObject::connect(&archiver, &SafetyArchiver::archived,
                         [&](bool, const QString& text) { told << text; });
        archiver.takeUp(backup);
        EXPECT_TRUE(archiver.waitUntilIdle(60000));
        return told;
    };
    auto backupFolderFiles = [&] {
        return QDir(backup.backupFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    // Puts back the database from before any restore and removes its safety archive, for a step
    // that needs to restore again.
    auto reset = [&] {
        writeFile(db.path(), database);
        QFile::remove(safety);
    };
    const QString archiveName = QFileInfo(archive).fileName();
    const QString safetyName = QFileInfo(safety).fileName();

    // A backup cut short keeps the earlier archive whole and leaves nothing beside it.
    runChild("backup");
    // The earlier archive is intact and nothing else is left in the backup folder.
    EXPECT_EQ(bytes(archive), restored);
    EXPECT_EQ(backupFolderFiles(), QStringList{archiveName});

    // Killed while extracting: the database as it was, nothing left.
    runChild("extract");
    EXPECT_EQ(bytes(db.path()), database);
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});

    // Killed while the engine checks the restored file, which had a name for it: the name goes at
    // the next start.
    runChild("check");
    EXPECT_EQ(bytes(db.path()), database);
    // The restored file's temporary name is removed at the next start, and nothing is archived.
    EXPECT_EQ(nextStart(), QStringList());
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});

    // Killed between keeping the database aside and replacing it: the kept name of the database
    // itself goes, and nothing is archived.
    {
        // Sets the database aside by hand, as a restore does just before replacing it, to stand
        // for a death between the two steps.
        const QString kept = KeptDatabase::keep(db.path(), safety);
        ASSERT_FALSE(kept.isEmpty());
        // Three entries are listed while the kept name exists beside the database.
        EXPECT_EQ(folderContents().size(), 3);
        EXPECT_EQ(nextStart(), QStringList());
        EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});
        EXPECT_FALSE(QFileInfo::exists(safety));
        EXPECT_EQ(bytes(db.path()), database);
    }

    // Killed right after the replacement: the restored database in place, the one it replaced
    // archived at the next start.
    runChild("replaced");
    // 2000 suppliers below 3000 means the restored database is in place.
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO < 3000").toInt(), 2000);
    EXPECT_FALSE(QFileInfo::exists(safety));
    QStringList told = nextStart();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(safety)) << told[0].toStdString();
    // The safety archive written at the next start holds the database from before the restore.
    EXPECT_EQ(unzipped(safety, Backup::entryName(db.path())), database);
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});

    // Killed half-way through the safety archive: no archive at all, the kept file waits and is
    // archived at the next start.
    reset();
    runChild("archiving");
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO < 3000").toInt(), 2000);
    EXPECT_FALSE(QFileInfo::exists(safety));
    // The part-written safety archive left nothing in the backup folder.
    EXPECT_EQ(backupFolderFiles(), QStringList{archiveName});
    told = nextStart();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(unzipped(safety, Backup::entryName(db.path())), database);
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});
    // After the next start, the backup folder holds the archive and the newly written safety
    // archive.
    EXPECT_EQ(backupFolderFiles(), QStringList({archiveName, safetyName}));
}
