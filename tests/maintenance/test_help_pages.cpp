// The shipped help pages and their addresses.
#include "HelpFiles.h"

#include "maintenance/HelpPages.h"

#include <QFile>
#include <gtest/gtest.h>

// The forum address is the home address with "forum" appended, and shippedFile maps a help address
// to its resource path. The cases expect an extensionless name to resolve to its .html file and a
// fragment to be dropped, so "qrc:/ajuda/forum.html#x" gives ":/ajuda/forum.html". A missing
// resource, the bare root, a web address or a local file all give an empty string.
TEST(HelpPagesTest, AddressesAndTheShippedFilesBehindThem)
{
    EXPECT_EQ(HelpPages::forumPage().toString(), HelpPages::homePage().toString() + "forum");
    struct Case {
        QUrl address;
        QString file;
    } cases[] = {
        {HelpPages::homePage(), ":/ajuda/index.html"},
        {HelpPages::forumPage(), ":/ajuda/forum.html"},
        {QUrl("qrc:/ajuda/forum.html#x"), ":/ajuda/forum.html"},
        {QUrl("qrc:/ajuda/dicas.png"), ":/ajuda/dicas.png"},
        {QUrl("qrc:/ajuda/nada"), QString()},
        {QUrl("qrc:/"), QString()},
        {QUrl("https://example.org/ajuda/"), QString()},
        {QUrl::fromLocalFile("/etc/passwd"), QString()},
    };
    // Streaming the address names the failing case, since every row compares against the same
    // expression.
    for (const Case& c : cases)
        EXPECT_EQ(HelpPages::shippedFile(c.address), c.file) << c.address.toString().toStdString();
}

TEST(HelpPagesTest, TheGuideCoversTheProgramsTasks)
{
    QFile guide(HelpPages::shippedFile(HelpPages::homePage()));
    // Stops here if the guide is not compiled into the resources, since the checks below would
    // only repeat the failure.
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    // The topics carry accents, so they are decoded from UTF-8 before searching. The last entry
    // checks that the guide links to the forum by its relative name, which only resolves if both
    // copies sit in one folder.
    for (const char* topic : {"Como começar", "A página Mensal", "Lançamentos padrão",
                              "Bancos, fornecedores e clientes", "Relatórios", "Backup",
                              "Servidor Firebird", "href=\"forum.html\""})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}

// forSystemBrowser copies a shipped page out of the resources into the cache folder, so an outside
// browser can open it as a local file.
TEST(HelpPagesTest, ShippedPagesAreCopiedForTheSystemBrowserWithTheirCompanions)
{
    CacheFolder cache;
    const QUrl home = HelpPages::forSystemBrowser(HelpPages::homePage());
    ASSERT_TRUE(home.isLocalFile()) << home.toString().toStdString();
    // The copies must land under the cache folder set up by CacheFolder.
    EXPECT_TRUE(home.toLocalFile().startsWith(cache.path()));
    EXPECT_TRUE(read(home).contains(QStringLiteral("Guia do usuário")));
    // The guide's links and picture reach their files beside it.
    const QUrl forum = HelpPages::forSystemBrowser(HelpPages::forumPage());
    // Both pages share one folder, so the guide's relative link to forum.html reaches the copied
    // forum page.
    EXPECT_EQ(forum.adjusted(QUrl::RemoveFilename), home.adjusted(QUrl::RemoveFilename));
    EXPECT_TRUE(read(forum).contains(QStringLiteral("Perguntas e respostas")));
    // The picture is copied alongside the guide even though it was never asked for, so the guide's
    // image reference resolves.
    EXPECT_TRUE(QFile::exists(home.adjusted(QUrl::RemoveFilename).toLocalFile() + "dicas.png"));

    // A stale copy from an older version is replaced.
    {
        // Overwrites the copied forum page with other bytes; the block closes the file before the
        // next call reads it.
        QFile stale(forum.toLocalFile());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("velho");
    }
    // The extensionless forum address with a fragment maps to the same file. The fragment survives
    // on the returned local address, and the stale copy is written again.
    const QUrl withPlace = HelpPages::forSystemBrowser(QUrl("qrc:/ajuda/forum#fim"));
    EXPECT_EQ(withPlace.fragment(), "fim");
    EXPECT_TRUE(read(forum).contains(QStringLiteral("Perguntas e respostas")));

    // Addresses that are not shipped pages come back unchanged and are not copied.
    for (const QUrl& outside : {QUrl("https://example.org/"), QUrl("mailto:a@b.c")})
        EXPECT_EQ(HelpPages::forSystemBrowser(outside), outside);
}
