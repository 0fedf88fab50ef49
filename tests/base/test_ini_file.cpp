/*
 * Exercises the settings file functions. ArquivoIni derives the file's path from the executable
 * path the test desktop reports, LerIni reads one key of one section, and GravarIni rewrites one
 * line or adds one, throwing IniWriteError when it cannot. The fixture makes a fresh temporary
 * folder the executable's folder, so every read and write lands there. The cases cover reading
 * that ignores case and surrounding spaces, byte-exact rewriting, Latin-1 storage, a file per
 * executable name, and the refusal of oversized files and of values the format cannot hold.
 */
#include "base/IniFile.h"
#include "TestDesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Setting the executable path is what moves the settings file into the temporary folder,
        // since ArquivoIni is derived from it.
        TestDesktop::installed().setExecutablePath(pasta.path() + QStringLiteral("/tesourim"));
    }
    // Clears the path so nothing later resolves settings inside this folder once it is deleted.
    void TearDown() override { TestDesktop::installed().setExecutablePath({}); }

    QString caminho(const QString& nome = QStringLiteral("tesourim.INI")) const
    {
        return pasta.path() + u'/' + nome;
    }
    void criar(const QByteArray& bytes, const QString& nome = QStringLiteral("tesourim.INI"))
    {
        QFile f(caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The size check makes a short write fail the test, so later cases never read a truncated
        // file.
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray ler(const QString& nome = QStringLiteral("tesourim.INI")) const
    {
        QFile f(caminho(nome));
        // A missing file reads as the marker text rather than as empty bytes, so a test can tell
        // an absent file from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }

    QTemporaryDir pasta;
};

TEST_F(IniFileTest, NameComesFromTheExecutableWithItsLastExtensionReplaced)
{
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("versao.2")));
    const struct {
        const char* executavel;
        const char* arquivo;
    } casos[] = {
        {"tesourim", "tesourim.INI"},
        {"Tesourim.exe", "Tesourim.INI"},
        {"a.b.exe", "a.b.INI"},
        {"versao.2/tesourim", "versao.2/tesourim.INI"},  // a dot in the folder is no extension
    };
    // Only the last dot of the file name counts: a.b.exe keeps a.b and becomes a.b.INI, and a name
    // with no dot gets .INI appended.
    for (const auto& c : casos) {
        TestDesktop::installed().setExecutablePath(caminho(QString::fromUtf8(c.executavel)));
        EXPECT_EQ(ArquivoIni(), caminho(QString::fromUtf8(c.arquivo))) << c.executavel;
    }
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreated)
{
    EXPECT_EQ(LerIni(QStringLiteral("Geral"), QStringLiteral("Usuario")), QString());
    // Reading alone must not create the file.
    EXPECT_FALSE(QFile::exists(caminho()));
}

TEST_F(IniFileTest, ReadsLikeThePrivateProfileFunctions)
{
    // CRLF line ends, comment lines, a line with no '=', mismatched quotes, a second [geral]
    // section and a Latin-1 byte in a value each test one rule of the reader.
    criar(
        "; Geral=comentario\r\n"
        "  [ Geral ]  \r\n"
        "Usuario = Ana Maria  \r\n"
        "usuario=segunda\r\n"
        "; Tema=escuro\r\n"
        "linha sem igual\r\n"
        "Caminho=C:\\Dados\\a=b.fdb\r\n"
        "Vazio=\r\n"
        "Duplas=\"  com espacos  \"\r\n"
        "Simples='x'\r\n"
        "Mistas=\"x'\r\n"
        "Sozinha=\"\r\n"
        "Caixa=MiXeD\r\n"
        "[Outra]\r\n"
        "Tema=claro\r\n"
        "[geral]\r\n"
        "Tema=escuro\r\n"
        "[Acentos]\r\n"
        "Nome=a\xe7\xe3o\r\n");
    const struct {
        const char* secao;
        const char* chave;
        const char* esperado;
    } casos[] = {
        {"Geral", "Usuario", "Ana Maria"},
        {"GERAL", "USUARIO", "Ana Maria"},  // names ignore case; the first key wins
        {"Geral", "Caminho", "C:\\Dados\\a=b.fdb"},
        {"Geral", "Vazio", ""},
        {"Geral", "Duplas", "  com espacos  "},
        {"Geral", "Simples", "x"},
        {"Geral", "Mistas", "\"x'"},
        {"Geral", "Sozinha", "\""},
        {"Geral", "Caixa", "MiXeD"},
        {"Geral", "Tema", ""},  // commented out, and the later [geral] is not searched
        {"Geral", "linha sem igual", ""},
        {"Outra", "Usuario", ""},
        {"Outra", "Tema", "claro"},
        {"Ausente", "Tema", ""},
        {"Acentos", "Nome", "a\xc3\xa7\xc3\xa3o"},  // Latin-1 on disk
    };
    // Duplas has quotes at both ends, so they are stripped and the inner spaces survive. Mistas
    // and Sozinha have no matching pair and come back as written, quotes included.
    for (const auto& c : casos) {
        EXPECT_EQ(LerIni(QString::fromUtf8(c.secao), QString::fromUtf8(c.chave)),
                  QString::fromUtf8(c.esperado))
            << c.secao << "/" << c.chave;
    }
}

TEST_F(IniFileTest, WriteCreatesTheFileAndReadsBackAtOnce)
{
    // A new file gets LF line ends, and the section and key keep the spelling given.
    GravarIni(QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("ana"));
    EXPECT_EQ(ler(), QByteArray("[Geral]\nUsuario=ana\n"));
    EXPECT_EQ(LerIni(QStringLiteral("geral"), QStringLiteral("usuario")), QStringLiteral("ana"));

    // A second write must replace the line: the reader takes the first matching key, so an added
    // duplicate would still read ana.
    GravarIni(QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("Bia"));
    EXPECT_EQ(LerIni(QStringLiteral("Geral"), QStringLiteral("Usuario")), QStringLiteral("Bia"));
}

// Each write must change only the one line it is about; everything else stays byte for byte.
TEST_F(IniFileTest, WriteTouchesOnlyItsOwnLine)
{
    // In the first case, the line with padded Usuario and ana becomes Usuario=bia with the
    // section's own spelling and CRLF, while the comment, the blank line and [Outra] stay as they
    // were.
    const struct {
        const char* nome;
        QByteArray antes;
        const char* secao;
        const char* chave;
        const char* valor;
        QByteArray depois;
    } casos[] = {
        {"replaces keeping the key's spelling and CRLF",
         "; feito a mao\r\n[Geral]\r\n  Usuario  =  ana  \r\n"
         "Tema=claro\r\n\r\n[Outra]\r\nUsuario=x\r\n",
         "GERAL", "usuario", "bia",
         "; feito a mao\r\n[Geral]\r\nUsuario=bia\r\nTema=claro\r\n\r\n[Outra]\r\nUsuario=x\r\n"},
        {"replaces in the first of two same-named sections", "[A]\nk=1\n[a]\nk=2\n", "a", "K", "3",
         "[A]\nk=3\n[a]\nk=2\n"},
        {"adds after the section's last key, before its trailing blank lines",
         "[A]\r\nx=1\r\n; nota\r\ny=2\r\n;z=0\r\n\r\n\r\n[B]\r\nz=3\r\n", "A", "novo", "v",
         "[A]\r\nx=1\r\n; nota\r\ny=2\r\nnovo=v\r\n;z=0\r\n\r\n\r\n[B]\r\nz=3\r\n"},
        {"adds right after the header of a section without keys", "[A]\n; so comentario\n[B]\n",
         "A", "k", "v", "[A]\nk=v\n; so comentario\n[B]\n"},
        {"adds to the last section of a file without a final line break", "[A]\nx=1", "A", "y", "2",
         "[A]\nx=1\ny=2"},
        {"appends a missing section at the end", "[A]\r\nx=1\r\n\r\n", "B", "k", "v",
         "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"appends a missing section to a file without a final line break", "; so isto", "B", "k",
         "v", "; so isto\n[B]\nk=v"},
        {"keeps a byte order mark on the first line", "\xef\xbb\xbf[A]\nk=1\n", "A", "k", "2",
         "\xef\xbb\xbf[A]\nk=2\n"},
        {"quotes a value that would not read back", "[A]\nk=1\n", "A", "k", " x ",
         "[A]\nk=\" x \"\n"},
    };
    // Each case starts from its own file contents, and the read-back proves the written line is
    // the one the reader finds first.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        criar(c.antes);
        GravarIni(QString::fromUtf8(c.secao), QString::fromUtf8(c.chave),
                  QString::fromUtf8(c.valor));
        EXPECT_EQ(ler(), c.depois);
        EXPECT_EQ(LerIni(QString::fromUtf8(c.secao), QString::fromUtf8(c.chave)),
                  QString::fromUtf8(c.valor));
    }
}

TEST_F(IniFileTest, ValuesReadBackExactly)
{
    // The writer must shape each value so that the reader's trimming and quote stripping give it
    // back unchanged; outer spaces and outer quotes are the values at risk.
    const QString valores[] = {
        QStringLiteral("Texto Com Caixa"),
        QString(),
        QStringLiteral("  espacos  "),
        QStringLiteral("\"entre aspas\""),
        QStringLiteral("'simples'"),
        QStringLiteral("; nao e comentario"),
        QStringLiteral("a=b=c"),
        QStringLiteral("[nao e secao]"),
        QStringLiteral("Configuração é ótima"),
    };
    for (const QString& v : valores) {
        GravarIni(QStringLiteral("Geral"), QStringLiteral("Valor"), v);
        EXPECT_EQ(LerIni(QStringLiteral("Geral"), QStringLiteral("Valor")), v) << v.toStdString();
    }
    // Characters within Latin-1 are stored as single bytes, not as UTF-8 sequences.
    EXPECT_TRUE(ler().contains("Configura\xe7\xe3o \xe9 \xf3tima"));  // stored as Latin-1
}

TEST_F(IniFileTest, EditsMadeByHandAreSeenAndKept)
{
    GravarIni(QStringLiteral("Geral"), QStringLiteral("a"), QStringLiteral("1"));
    // Overwriting the file behind the writer shows that nothing is cached between calls: the next
    // read sees a=2.
    criar("[Geral]\na=2\n; editado\n");
    EXPECT_EQ(LerIni(QStringLiteral("Geral"), QStringLiteral("a")), QStringLiteral("2"));
    // The new key goes after the section's last key and before the trailing comment, and the
    // hand-written lines stay.
    GravarIni(QStringLiteral("Geral"), QStringLiteral("b"), QStringLiteral("3"));
    EXPECT_EQ(ler(), QByteArray("[Geral]\na=2\nb=3\n; editado\n"));
}

TEST_F(IniFileTest, RenamedExecutableUsesItsOwnFile)
{
    GravarIni(QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("ana"));
    // After the rename the file is Contas.INI; the earlier file is neither read nor written.
    TestDesktop::installed().setExecutablePath(caminho(QStringLiteral("Contas.exe")));

    EXPECT_EQ(LerIni(QStringLiteral("Geral"), QStringLiteral("Usuario")), QString());
    GravarIni(QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("bia"));
    EXPECT_EQ(ler(QStringLiteral("Contas.INI")), QByteArray("[Geral]\nUsuario=bia\n"));
    EXPECT_EQ(ler(), QByteArray("[Geral]\nUsuario=ana\n"));
}

TEST_F(IniFileTest, GarbageFileIsReadSafelyAndKeptOnWrite)
{
    // Lengths come from sizeof minus the terminating NUL because the literals hold embedded NULs,
    // where a C-string constructor would stop.
    static const char inicio[] = "\x00\xff\xfe\n[Geral\x00]\nUsuario=\x00x\n";
    static const char fim[] = "\r[\r\n=\n\x80\x81=\x82";
    QByteArray lixo(inicio, sizeof inicio - 1);
    // 1 << 20 is 1,048,576 bytes on a single line.
    lixo += QByteArray(1 << 20, '\x01');  // a very long line
    lixo += QByteArray(fim, sizeof fim - 1);
    criar(lixo);

    // The section is named "Geral\0": a NUL is just data, in names and values alike.
    EXPECT_EQ(LerIni(QStringLiteral("Geral"), QStringLiteral("Usuario")), QString());
    // The length 6 keeps the trailing NUL that makes this name differ from Geral.
    EXPECT_EQ(LerIni(QString::fromLatin1("Geral\x00", 6), QStringLiteral("Usuario")),
              QString::fromLatin1("\x00x", 2));

    GravarIni(QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("ana"));
    // Since no [Geral] exists, a new section is appended; the file has no final break, so one is
    // added before the section and none after the value.
    EXPECT_EQ(ler(), lixo + "\n[Geral]\nUsuario=ana");
    EXPECT_EQ(LerIni(QStringLiteral("Geral"), QStringLiteral("Usuario")), QStringLiteral("ana"));
}

TEST_F(IniFileTest, FailedWriteThrowsNamingTheFileAndLeavesNoDebris)
{
    // A folder where the file should be: no write can succeed, even as root.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("tesourim.INI")));
    try {
        GravarIni(QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("ana"));
        FAIL() << "IniWriteError esperado";
    } catch (const IniWriteError& e) {
        const QString msg = QString::fromUtf8(e.what());
        EXPECT_TRUE(msg.contains(QStringLiteral("Não foi possível gravar"))) << e.what();
        EXPECT_TRUE(msg.contains(caminho())) << e.what();
    }
    EXPECT_EQ(LerIni(QStringLiteral("Geral"), QStringLiteral("Usuario")), QString());
    // Hidden entries are listed too, so a leftover temporary or partial file of any name would
    // show up beside the folder.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("tesourim.INI")});
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced)
{
    // Root ignores permission bits, so the write would succeed and the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    criar("[Geral]\nUsuario=ana\n");
    ASSERT_TRUE(QFile::setPermissions(caminho(), QFile::ReadOwner));
    EXPECT_THROW(
        GravarIni(QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("bia")),
        IniWriteError);
    QFile::setPermissions(caminho(), QFile::ReadOwner | QFile::WriteOwner);
    // The failed write left the original bytes untouched.
    EXPECT_EQ(ler(), QByteArray("[Geral]\nUsuario=ana\n"));
}

TEST_F(IniFileTest, AFileLargerThanASettingsFileIsNotOne)
{
    const QByteArray valores("[logo]\r\nserver=srv:/dados/DIVIDAS.GDB\r\n");
    // Pads with one comment line so the file is exactly tamanho bytes: after the 39-byte block,
    // tamanho minus 41 semicolons and a CRLF make up the rest.
    auto preenchido = [&](qint64 tamanho) {
        QByteArray b = valores;
        b += QByteArray(tamanho - b.size() - 2, ';') + "\r\n";
        return b;
    };
    // Up to the limit the file is a settings file like any other.
    criar(preenchido(kMaxIniFileSize));
    EXPECT_EQ(LerIni("logo", "server"), "srv:/dados/DIVIDAS.GDB");
    // An accepted file reports no problem text.
    EXPECT_EQ(iniFileProblem(), QString());

    // One byte more and it is not: nothing is read from it, nothing written over it.
    const QByteArray grande = preenchido(kMaxIniFileSize + 1);
    criar(grande);
    // The oversized file is skipped whole, so even a key it plainly holds reads empty.
    EXPECT_EQ(LerIni("logo", "server"), QString());
    try {
        GravarIni("logo", "status", "N");
        ADD_FAILURE() << "no error";
    } catch (const IniWriteError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Não foi possível gravar o arquivo de configuração %1: não é "
                                    "um arquivo de configuração (maior que 4 MB)")
                      .arg(caminho()));
    }
    // The refused write left the file byte for byte.
    EXPECT_EQ(ler(), grande);
    // iniFileProblem then describes the ignored file by its path.
    EXPECT_EQ(iniFileProblem(),
              QString::fromUtf8("O arquivo %1 não é um arquivo de configuração (maior que 4 MB) "
                                "e foi ignorado.")
                  .arg(caminho()));
}

TEST_F(IniFileTest, ValuesTheFileCannotHoldAreRefused)
{
    // A valid file is written first so that every refusal can be checked against unchanged bytes
    // at the end.
    criar("[Geral]\nUsuario=ana\n");
    const struct {
        QString secao, chave, valor;
    } casos[] = {
        {QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("duas\nlinhas")},
        {QStringLiteral("Geral"), QStringLiteral("Usuario"), QStringLiteral("euro \u20ac")},
        {QStringLiteral("Geral"), QStringLiteral("a=b"), QStringLiteral("x")},
        {QStringLiteral("Geral"), QStringLiteral("; x"), QStringLiteral("x")},
        {QStringLiteral("Geral"), QStringLiteral("  "), QStringLiteral("x")},
        {QStringLiteral("Ge\r\nral"), QStringLiteral("Usuario"), QStringLiteral("x")},
    };
    // Each case holds something a one-line Latin-1 key=value file cannot carry: a line break or
    // non-Latin-1 character in the value, an '=' or leading ';' in the key, a blank key, or a line
    // break in the section name.
    for (const auto& c : casos) {
        EXPECT_THROW(GravarIni(c.secao, c.chave, c.valor), IniWriteError)
            << c.secao.toStdString() << "/" << c.chave.toStdString();
    }
    EXPECT_EQ(ler(), QByteArray("[Geral]\nUsuario=ana\n"));
}

}  // namespace
