// Backup and restore when the database in use is on a Firebird server: the private server of the
// tests, which the service manager answers like any other.
#include "ServerFaultsFixture.h"

#include "maintenance/Backup.h"
#include "maintenance/ServerBackup.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// What the unzip tool writes for `args`, and its exit code.
QByteArray unzip(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

}  // namespace

TEST_F(ServerFaults, ServerDatabaseIsBackedUpThroughItsServiceManagerAndNeverRestoredOver)
{
    Database db(QStringLiteral("server-backup"));
    // The row inserted here is what the copy restored by gbak further down is checked for, so it
    // must be written before the backup is made.
    db.open(name);
    ASSERT_TRUE(runStatement(db, QStringLiteral("insert into FORNECEDOR (CODIGO, NOME) values "
                                                "(4242, 'No servidor')")));
    db.close();
    QTemporaryDir local;
    const QString folder = local.path() + QStringLiteral("/backup/");
    const Backup backup(name, folder);
    ASSERT_TRUE(backup.onServer());
    // The archive name comes from the backup itself for today's date, and the test only relies on
    // it living under the folder it was given.
    const QString archive = backup.defaultArchive(QDate::currentDate());

    ASSERT_TRUE(backup.generate(archive, {}));
    EXPECT_EQ(prompter.notices,
              QStringList{QStringLiteral("Cópia de segurança terminada com sucesso!\r") + archive});
    // One entry, gbak's backup of the server's file, that any ZIP tool reads.
    const QString entry = ServerBackup::entryName(name);
    EXPECT_TRUE(entry.endsWith(QStringLiteral("/dados/DIVIDAS.GDB.fbk"))) << entry.toStdString();
    // A relative entry name means unzip places the file under its own working folder rather than
    // at the server's absolute path.
    EXPECT_FALSE(entry.startsWith(QLatin1Char('/')));
    int code = -1;
    const QString listing = QString::fromUtf8(unzip({QStringLiteral("-l"), archive}, &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(listing.contains(QStringLiteral("1 file"))) << listing.toStdString();
    // The backup folder holds the archive alone, so no intermediate .fbk or temporary file is left
    // next to it.
    EXPECT_EQ(filesIn(folder), QStringList{QFileInfo(archive).fileName()});

    // gbak makes a database of it again, holding what the server held.
    const QString fbk = local.filePath(QStringLiteral("copia.fbk"));
    {
        QFile out(fbk);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // unzip -p sends the entry's bytes to standard output, which become the .fbk. The
        // enclosing braces close the QFile so its data is on disk before gbak reads it.
        out.write(unzip({QStringLiteral("-p"), archive, entry}));
    }
    const QString again = local.filePath(QStringLiteral("DE_NOVO.GDB"));
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    // gbak -c creates a new database file from the .fbk. Merged channels put gbak's error text
    // into readAll() for the failure message below.
    gbak.start(QStringLiteral("gbak"),
               {QStringLiteral("-c"), fbk, again, QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                QStringLiteral("-password"), QString::fromLatin1(Database::kPassword)});
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    Database restored(QStringLiteral("server-backup-restored"));
    restored.open(again);
    EXPECT_EQ(
        restored.selectValue(QStringLiteral("select NOME from FORNECEDOR where CODIGO = 4242"))
            .toString()
            .trimmed(),
        QStringLiteral("No servidor"));
    restored.close();

    // Restoring over the server's database is refused before anything is asked or changed.
    prompter.notices.clear();
    // A queued yes would accept any confirmation, so an empty messages list afterwards shows the
    // refusal comes before anything is asked.
    prompter.answers = {true};
    // The archive is passed as both arguments, and the call must still fail.
    EXPECT_FALSE(backup.restore(archive, archive, {}));
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices[0].startsWith(
        QStringLiteral("O Tesourim não restaura cópias sobre um banco de dados em servidor (") +
        name + QStringLiteral(")")))
        << prompter.notices[0].toStdString();
    EXPECT_TRUE(prompter.messages.isEmpty());
    // Counting the row again shows the server's database kept what it held before the restore was
    // attempted.
    db.open(name);
    EXPECT_EQ(db.selectValue(QStringLiteral("select count(*) from FORNECEDOR where CODIGO = 4242"))
                  .toInt(),
              1);
    db.close();
}

// The server is asked to back up a database name it has no file for. The single notice must name
// that path, carry the engine's failure in Portuguese and end by saying nothing was written.
TEST_F(ServerFaults, ABackupTheServerRefusesIsToldAndWritesNothing)
{
    QTemporaryDir local;
    const QString folder = local.path() + QStringLiteral("/backup/");
    const QString missing = server.databaseName(QStringLiteral("NAO_EXISTE.GDB"));
    const Backup backup(missing, folder);
    const QString archive = backup.defaultArchive(QDate::currentDate());
    EXPECT_FALSE(backup.generate(archive, {}));
    ASSERT_EQ(prompter.notices.size(), 1);
    const QString& text = prompter.notices[0];
    EXPECT_TRUE(text.contains(missing)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("não foi possível abrir o arquivo")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Nenhum arquivo foi gravado."))) << text.toStdString();
    // A backup folder that was never created also lists as empty here, so the check holds whether
    // or not generate made it.
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_TRUE(filesIn(local.path()).isEmpty());
}
