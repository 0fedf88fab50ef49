/*
 * Tests DatabaseCheck::run, which returns an empty string for a database this program can use and
 * a Portuguese refusal for anything else. Each case builds its file with DatabaseFiles under a
 * temporary folder and then runs the check. Refusals are matched by a phrase, must contain none of
 * a set of English words and must arrive within 20 seconds. The last test sets the static
 * DatabaseCheck::whileChecking hook to keep the engine busy past a 1500 ms limit. It then expects
 * the check to cancel the work and release the file.
 */
#include "DatabaseFiles.h"

#include "maintenance/DatabaseCheck.h"
#include "storage/Database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// English words of the engine's and the ZIP library's texts, which must not reach the user.
bool soundsEnglish(const QString& text)
{
    // The pattern is static, so it is compiled once. Word boundaries keep Portuguese words that
    // merely contain these letters from matching, and the case-insensitive option catches "Error"
    // or "FILE" as well.
    static const QRegularExpression english(
        QStringLiteral("\\b(error|file|database|unsupported|operation|structure|not|found)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return english.match(text).hasMatch();
}

class DatabaseCheckTest : public ::testing::Test {
protected:
    // Every path lies inside the fixture's QTemporaryDir, which is removed along with the fixture.
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(DatabaseCheckTest, ThisProgramsDatabasesPassOldOrUpToDate)
{
    // As delivered, before the bootstrap added its tables and columns, and brought up to date.
    DatabaseFiles::make(file("entregue.gdb"), true);
    EXPECT_EQ(DatabaseCheck::run(file("entregue.gdb")), QString());
    // The extra statements give the delivered file the tables and columns the bootstrap adds, and
    // such a file must pass just as the plain one does.
    DatabaseFiles::make(file("atual.gdb"), true,
                        {"CREATE TABLE BANCO (CD_BANCO INTEGER NOT NULL, BANCO VARCHAR(32))",
                         "ALTER TABLE TITULOS ADD BANCO INTEGER"});
    EXPECT_EQ(DatabaseCheck::run(file("atual.gdb")), QString());
}

TEST_F(DatabaseCheckTest, OtherFilesAreRefusedSayingWhatTheyAre)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"empty database", [](const QString& p) { DatabaseFiles::make(p, false); },
         "a base de dados está vazia"},
        {"another program's database",
         [](const QString& p) {
             DatabaseFiles::make(p, false,
                                 {"CREATE TABLE CLIENTES (ID INTEGER, NOME VARCHAR(40))"});
         },
         "não é uma base de dados do Tesourim: faltam FORNECEDOR, "},
        {"tables of ours without their columns",
         [](const QString& p) {
             DatabaseFiles::make(p, false,
                                 {"CREATE TABLE TITULOS (CODIGO INTEGER)",
                                  "CREATE TABLE TITULOS_FIXOS (CODIGO INTEGER)",
                                  "CREATE TABLE TIPO (CODIGO CHAR(1))",
                                  "CREATE TABLE FORNECEDOR (CODIGO INTEGER)"});
         },
         "não é uma base de dados do Tesourim: faltam FORNECEDOR.EMAIL"},
        {"read-only database",
         [](const QString& p) {
             DatabaseFiles::make(p, true);
             DatabaseFiles::markReadOnly(p);
         },
         "a base de dados está marcada como somente leitura"},
        {"endless trigger at every connection",
         [](const QString& p) {
             DatabaseFiles::make(p, true, {DatabaseFiles::endlessConnectTrigger()});
         },
         "gatilhos de conexão ou de transação"},
        {"newer on-disk structure",
         [](const QString& p) {
             DatabaseFiles::make(p, true);
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // The header page's on-disk structure version, right after the page size.
             f.seek(18);
             f.write(QByteArray("\x0d\x80", 2));  // 13, with the Firebird flag
         },
         "a base foi gravada por uma versão do Firebird que este computador não abre"},
        {"not a database",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // 64 KiB of the letter z has the size of a few pages but no database header at all.
             f.write(QByteArray(65536, 'z'));
         },
         "o Firebird não abre o arquivo"},
        {"cut short of its last page",
         [](const QString& p) {
             DatabaseFiles::make(p, true);
             QFile f(p);
             // This drops the final 4096 bytes of an otherwise valid database.
             ASSERT_TRUE(f.resize(f.size() - 4096));
         },
         "a base de dados está incompleta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("caso.gdb");
        // Every case reuses one path, so the file is deleted first and each case starts from
        // nothing.
        QFile::remove(path);
        c.make(path);
        QElapsedTimer clock;
        clock.start();
        const QString refusal = DatabaseCheck::run(path);
        // The 20-second bound also covers the endless connection trigger, so the check must not
        // hang on it.
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.says))) << refusal.toStdString();
        EXPECT_FALSE(soundsEnglish(refusal)) << refusal.toStdString();
    }
}

TEST_F(DatabaseCheckTest, ACheckPastItsTimeLimitIsCancelledInTheEngine)
{
    DatabaseFiles::make(file("lenta.gdb"), true);
    bool cancelled = false;
    // The hook receives an unsigned handle from the check. runUntilCancelled keeps that handle
    // busy until the engine cancels it, and only then is the flag set.
    DatabaseCheck::whileChecking = [&cancelled](unsigned handle) {
        DatabaseFiles::runUntilCancelled(handle);
        cancelled = true;
    };
    QElapsedTimer clock;
    clock.start();
    // A limit of 1500 ms is reported as "1,5 segundos", with a decimal comma.
    const QString refusal = DatabaseCheck::run(file("lenta.gdb"), 1500);
    // The hook is static, so it is cleared here, before any expectation can fail, so later tests
    // run the check without it.
    DatabaseCheck::whileChecking = {};
    EXPECT_TRUE(refusal.contains(QStringLiteral("passou do tempo limite de 1,5 segundos")))
        << refusal.toStdString();
    EXPECT_TRUE(cancelled);
    // 10 seconds leaves room for the cancellation to take effect after the 1.5 s limit, while
    // still showing the check did not wait for the busy work to end.
    EXPECT_LT(clock.elapsed(), 10000);
    // The file was let go: it opens at once.
    Database db(QStringLiteral("check-after"));
    // Opening with a new connection right after the check shows it released its attachment to the
    // file.
    EXPECT_NO_THROW(db.open(file("lenta.gdb")));
}

}  // namespace
