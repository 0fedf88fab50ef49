#include "BackupFixture.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <csignal>
#include <unistd.h>

namespace {
const QString kReplaceDatabase = QStringLiteral(
    "Atenção  arquivo: %1\r\n Já existe!\r\n -------------------\r\n Deseja Substituilo e "
    "Restaurar os dados do Backup?");
const QString kRestored = QStringLiteral(
    "Copia restaurada com sucesso!\r Caso haja problemas com o processo por segurança foi criado "
    "o arquivo:\r%1 Original.zip   com a base anterior");
}  // namespace

TEST(BackupNames, FollowTheDateTimeAndPathRules)
{
    EXPECT_EQ(Backup::dateText(QDate(2009, 12, 10)), "10 12 2009");
    EXPECT_EQ(Backup::dateText(QDate(2026, 1, 5)), "05 01 2026");
    EXPECT_EQ(Backup::timeText(QTime(14, 5, 9)), "14 05 09");
    EXPECT_EQ(Backup::timeText(QTime(0, 0, 0)), "00 00 00");
    const Backup b(QStringLiteral("/opt/Finanças/"), QStringLiteral("/opt/Finanças/backup/"));
    EXPECT_EQ(b.databaseFile(), "/opt/Finanças/DIVIDAS.GDB");
    EXPECT_EQ(b.defaultArchive(QDate(2009, 12, 10)), "/opt/Finanças/backup/Tesourim10 12 2009.zip");
    EXPECT_EQ(Backup::entryName(b.databaseFile()), "opt/Finanças/DIVIDAS.GDB");
    EXPECT_EQ(Backup::safetyArchive("/b/Tesourim10 12 2009.zip"),
              "/b/Tesourim10 12 2009.zip Original.zip");
    EXPECT_EQ(Backup::olderSafetyArchive("/b/x.zip", QTime(14, 5, 9)),
              "/b/x.zip Original.zip 14 05 09.zip");
}

TEST_F(BackupFixture, RoundTripBringsTheDataBackAndAnyZipToolReadsTheArchive)
{
    addSupplier(501);
    const QString archive = backup.defaultArchive(QDate::currentDate());
    std::vector<int> meter;
    ASSERT_TRUE(backup.generate(archive, [&](int p) { meter.push_back(p); }));
    EXPECT_EQ(prompter.notices, QStringList{"Cópia de segurança terminada com sucesso!"});
    EXPECT_TRUE(prompter.messages.isEmpty());
    ASSERT_FALSE(meter.empty());
    EXPECT_EQ(meter.back(), 100);
    const QByteArray saved = bytes(db.path());

    // One entry, named by the database's full path without the leading "/", deflated.
    int exitCode = -1;
    const QString listing = unzip({QStringLiteral("-l"), archive}, &exitCode);
    EXPECT_EQ(exitCode, 0) << listing.toStdString();
    const QString entry = Backup::entryName(db.path());
    EXPECT_FALSE(entry.startsWith('/'));
    EXPECT_TRUE(listing.contains(QStringLiteral("  ") + entry + '\n')) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("1 file"))) << listing.toStdString();
    EXPECT_TRUE(unzip({QStringLiteral("-v"), archive}).contains(QStringLiteral("Defl:X")));
    EXPECT_EQ(unzipped(archive, entry), saved);
    // Extracted by the tool, the file keeps the database's permissions.
    ASSERT_TRUE(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(backup.generate(folder + "privado.zip", {}));
    const QString extracted = folder + "extraido/";
    unzip({"-q", "-j", folder + "privado.zip", "-d", extracted});
    QFile::remove(folder + "privado.zip");
    EXPECT_EQ(QFile::permissions(extracted + "DIVIDAS.GDB") & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner);
    QDir(extracted).removeRecursively();
    EXPECT_LT(QFileInfo(archive).size(), saved.size() / 2);

    db.exec({QStringLiteral("delete from FORNECEDOR where CODIGO = 501")});
    addSupplier(502);
    const QByteArray changed = bytes(db.path());
    prompter.notices.clear();
    prompter.answers = {true};
    meter.clear();
    ASSERT_TRUE(backup.restore(archive, archive, [&](int p) { meter.push_back(p); }));
    EXPECT_EQ(prompter.messages, QStringList{kReplaceDatabase.arg(db.path())});
    EXPECT_EQ(prompter.kinds, std::vector<MessageKind>{MessageKind::Question});
    EXPECT_EQ(prompter.notices, QStringList{kRestored.arg(archive)});
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 501").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 502").toInt(), 0);
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});
    // The safety archive holds the database as it was before the restore.
    const QString safety = Backup::safetyArchive(archive);
    EXPECT_EQ(unzipped(safety, entry), changed);

    // Restoring the safety archive itself undoes the restore.
    prompter.answers = {true};
    ASSERT_TRUE(backup.restore(safety, archive, {}));
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 502").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 501").toInt(), 0);
}

TEST_F(BackupFixture, SecondBackupOfTheDayAsksBeforeReplacing)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    const QByteArray first = bytes(archive);
    addSupplier(601);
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
    ASSERT_TRUE(backup.generate(archive, {}));
    EXPECT_EQ(prompter.notices, QStringList{"Cópia de segurança terminada com sucesso!"});
    EXPECT_TRUE(unzip({QStringLiteral("-l"), archive}).contains(QStringLiteral("1 file")));
    EXPECT_EQ(unzipped(archive, Backup::entryName(db.path())), bytes(db.path()));
    EXPECT_EQ(QDir(backup.backupFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(archive).fileName()});
}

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
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_EQ(bytes(db.path()), database);
}

TEST_F(BackupFixture, IncompressibleFileIsStored)
{
    QByteArray noise(300000, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(folder + "ruido.bin", noise);
    const QString archive = folder + "ruido.zip";
    ZipArchive::create(archive, folder + "ruido.bin", "ruido.bin", {});
    const QString verbose = unzip({QStringLiteral("-v"), archive});
    EXPECT_TRUE(verbose.contains(QStringLiteral("Stored"))) << verbose.toStdString();
    EXPECT_EQ(unzipped(archive, "ruido.bin"), noise);
    EXPECT_EQ(QDir(folder).entryList({"ruido.zip*"}, QDir::Files | QDir::Hidden),
              QStringList{"ruido.zip"});
}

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
    EXPECT_EQ(prompter.notices, QStringList{kRestored.arg(archive)});
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 701").toInt(), 1);
}

TEST_F(BackupFixture, EarlierSafetyArchiveGetsTheTimeText)
{
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    const QString safety = Backup::safetyArchive(archive);
    writeFile(safety, "a anterior");
    addSupplier(801);
    const QByteArray current = bytes(db.path());
    backup.now = [] { return QTime(14, 5, 9); };

    prompter.answers = {true};
    ASSERT_TRUE(backup.restore(archive, archive, {}));
    EXPECT_EQ(bytes(Backup::olderSafetyArchive(archive, QTime(14, 5, 9))), "a anterior");
    EXPECT_EQ(QFileInfo(Backup::olderSafetyArchive(archive, QTime(14, 5, 9))).fileName(),
              QFileInfo(archive).fileName() + " Original.zip 14 05 09.zip");
    EXPECT_EQ(unzipped(safety, Backup::entryName(db.path())), current);
}

TEST_F(BackupFixture, LastDatabaseEntryWinsAndOtherEntriesAreSkipped)
{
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
    ASSERT_TRUE(backup.restore(archive, backup.defaultArchive(QDate::currentDate()), {}));
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 901").toInt(), 1);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices[0].endsWith(
        "   com a base anterior\r\rItens do backup ignorados (não restaurados): "
        "C/Financas/DIVIDAS.GDB, ../tesourim, tesourim, tesourim.ini"))
        << prompter.notices[0].toStdString();
    // Nothing but the database was written beside the program or above it.
    EXPECT_EQ(folderContents(), QStringList({"DIVIDAS.GDB", "varias.zip"}));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("../tesourim")));
}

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
        const int at = damaged.indexOf(database.mid(8192, 64));
        ASSERT_GT(at, 0);
        damaged[at + 10] = char(damaged[at + 10] ^ 0x5a);
        QFile::remove(sound);
    }
    QByteArray wholeZip;
    {
        writeZip(folder + "whole.zip", {{"DIVIDAS.GDB", database}});
        wholeZip = bytes(folder + "whole.zip");
        QFile::remove(folder + "whole.zip");
    }

    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        bool checkedBeforeAsking;  // refused before the question and the safety archive
        QString says;
    };
    const Case cases[] = {
        {"not a zip", [](const QString& p) { writeFile(p, "isto não é um zip"); }, true,
         "não é um arquivo ZIP legível"},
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
        {"database entry truncated",
         [&](const QString& p) {
             writeZip(p, {{"DIVIDAS.GDB", database.left(database.size() / 2)}});
         },
         false, "A cópia não contém uma base de dados válida"},
        {"database entry short of its last page",
         [&](const QString& p) {
             writeZip(p, {{"DIVIDAS.GDB", database.chopped(4096)}});
         },
         false, "A cópia não contém uma base de dados válida"},
        {"database entry not a database",
         [](const QString& p) {
             writeZip(p, {{"x/DIVIDAS.GDB", QByteArray(65536, 'z')}});
         },
         false, "A cópia não contém uma base de dados válida"},
        {"database entry fails its checksum", [&](const QString& p) { writeFile(p, damaged); },
         false, "está danificado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = folder + "ruim.zip";
        c.make(archive);
        prompter.notices.clear();
        prompter.messages.clear();
        prompter.answers = {true};
        QFile::remove(safety);
        EXPECT_FALSE(backup.restore(archive, backup.defaultArchive(QDate::currentDate()), {}));
        ASSERT_EQ(prompter.notices.size(), 1);
        EXPECT_TRUE(prompter.notices[0].contains(c.says)) << prompter.notices[0].toStdString();
        EXPECT_EQ(prompter.messages.isEmpty(), c.checkedBeforeAsking);
        EXPECT_EQ(QFileInfo::exists(safety), !c.checkedBeforeAsking);
        EXPECT_EQ(bytes(db.path()), database);
        QFile::remove(archive);
        EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});
    }
    EXPECT_TRUE(prompter.errors.isEmpty());
}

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
    EXPECT_THROW(backup.restore(QString(), archive, {}), std::runtime_error);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// Runs in a child process only: a backup or a restore that kills its own process half-way
// through writing.
TEST(BackupKillChild, DISABLED_DieHalfWay)
{
    const QString folder = qEnvironmentVariable("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of BackupKill";
    ScriptedPrompter prompter;
    prompter.answers = {true, true};
    const Backup backup(folder, folder + QStringLiteral("backup/"));
    const QString archive = qEnvironmentVariable("TESOURIM_CHILD_ARCHIVE");
    int phase = 0, last = -1;
    auto dieHalfWay = [&](int percent) {
        if (percent < last)
            ++phase;  // the meter starts over: the extraction follows the safety archive
        last = percent;
        if (phase == qEnvironmentVariableIntValue("TESOURIM_CHILD_PHASE") && percent >= 30 &&
            percent < 100)
            ::kill(::getpid(), SIGKILL);
    };
    if (qEnvironmentVariable("TESOURIM_CHILD_ACT") == "backup")
        backup.generate(archive, dieHalfWay);
    else
        backup.restore(archive, archive, dieHalfWay);
    FAIL() << "still alive";
}

TEST_F(BackupFixture, KilledHalfWayLeavesNoTruncatedFile)
{
    // Enough rows that the database takes many chunks to write.
    QStringList rows;
    for (int i = 0; i < 4000; ++i)
        rows << QStringLiteral(
                    "insert into FORNECEDOR (CODIGO, NOME, EMAIL) values (%1, '%2', '%3')")
                    .arg(1000 + i)
                    .arg(QString::number(i * 7919, 36).repeated(4).left(32),
                         QString::number(i * 104729, 36).repeated(10).left(100));
    db.exec(rows);
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    const QByteArray before = bytes(archive);
    db.exec({QStringLiteral("delete from FORNECEDOR where CODIGO < 3000")});
    const QByteArray database = bytes(db.path());

    auto runChild = [&](const char* act, int phase) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESOURIM_CHILD_FOLDER", folder);
        env.insert("TESOURIM_CHILD_ARCHIVE", archive);
        env.insert("TESOURIM_CHILD_ACT", act);
        env.insert("TESOURIM_CHILD_PHASE", QString::number(phase));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=BackupKillChild.DISABLED_DieHalfWay",
                     "--gtest_also_run_disabled_tests"});
        EXPECT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << output.toStdString();
    };

    // A backup cut short keeps the earlier archive whole under the chosen name.
    runChild("backup", 0);
    EXPECT_EQ(bytes(archive), before);

    // A restore killed while extracting: the database as it was, no temporary file left.
    runChild("restore", 1);
    EXPECT_EQ(bytes(db.path()), database);
    EXPECT_EQ(folderContents(), QStringList{"DIVIDAS.GDB"});
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO < 3000").toInt(), 0);
}
