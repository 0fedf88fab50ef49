// The help pieces: the shipped pages and their addresses, the tips window, the about box and the
// "On-line" page with its two browsers. None of them touches the database.
#include "maintenance/HelpPages.h"
#include "maintenance/ui/HelpBrowser.h"
#include "maintenance/ui/OnlinePage.h"
#include "maintenance/ui/TfrmDicas.h"
#include "maintenance/ui/TfrmSobre.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString read(const QUrl& file)
{
    QFile f(file.toLocalFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void destroyClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The user's cache folder, where pages are copied for the system's browser, kept apart.
class CacheFolder {
public:
    CacheFolder() : old_(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", dir_.path().toUtf8());
    }
    ~CacheFolder() { qputenv("XDG_CACHE_HOME", old_); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

}  // namespace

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
    for (const Case& c : cases)
        EXPECT_EQ(HelpPages::shippedFile(c.address), c.file) << c.address.toString().toStdString();
}

TEST(HelpPagesTest, TheGuideCoversTheProgramsTasks)
{
    QFile guide(HelpPages::shippedFile(HelpPages::homePage()));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    for (const char* topic : {"Como começar", "A página Mensal", "Lançamentos padrão",
                              "Bancos, fornecedores e clientes", "Relatórios", "Backup",
                              "Servidor Firebird", "href=\"forum.html\""})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}

TEST(HelpPagesTest, ShippedPagesAreCopiedForTheSystemBrowserWithTheirCompanions)
{
    CacheFolder cache;
    const QUrl home = HelpPages::forSystemBrowser(HelpPages::homePage());
    ASSERT_TRUE(home.isLocalFile()) << home.toString().toStdString();
    EXPECT_TRUE(home.toLocalFile().startsWith(cache.path()));
    EXPECT_TRUE(read(home).contains(QStringLiteral("Guia do usuário")));
    // The guide's links and picture reach their files beside it.
    const QUrl forum = HelpPages::forSystemBrowser(HelpPages::forumPage());
    EXPECT_EQ(forum.adjusted(QUrl::RemoveFilename), home.adjusted(QUrl::RemoveFilename));
    EXPECT_TRUE(read(forum).contains(QStringLiteral("Perguntas e respostas")));
    EXPECT_TRUE(QFile::exists(home.adjusted(QUrl::RemoveFilename).toLocalFile() + "dicas.png"));

    // A stale copy from an older version is replaced.
    {
        QFile stale(forum.toLocalFile());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("velho");
    }
    const QUrl withPlace = HelpPages::forSystemBrowser(QUrl("qrc:/ajuda/forum#fim"));
    EXPECT_EQ(withPlace.fragment(), "fim");
    EXPECT_TRUE(read(forum).contains(QStringLiteral("Perguntas e respostas")));

    for (const QUrl& outside : {QUrl("https://example.org/"), QUrl("mailto:a@b.c")})
        EXPECT_EQ(HelpPages::forSystemBrowser(outside), outside);
}

TEST(TipsWindowTest, EachCallOpensAnotherWindowDestroyedWhenClosed)
{
    QPointer<TfrmDicas> first = TfrmDicas::showNew();
    QPointer<TfrmDicas> second = TfrmDicas::showNew();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    for (TfrmDicas* w : {first.data(), second.data()}) {
        EXPECT_EQ(w->windowTitle(), "Tesourim Dicas");
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
        EXPECT_FALSE(w->isModal());
        EXPECT_EQ(w->btnFechar->text(), "Fechar");
        ASSERT_FALSE(w->Image1->pixmap().isNull());
        EXPECT_TRUE(w->Image1->hasScaledContents());
    }

    QTest::mouseClick(first->btnFechar, Qt::LeftButton);
    destroyClosedWindows();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());

    second->close();  // the close box
    destroyClosedWindows();
    EXPECT_TRUE(second.isNull());
}

TEST(AboutBoxTest, CaptionsTextAndLinkFieldsOpeningInTheSystemBrowser)
{
    CacheFolder cache;
    QList<QUrl> opened;
    TfrmSobre box([&](const QUrl& u) { opened << u; });
    EXPECT_EQ(box.windowTitle(), "Sobre");
    EXPECT_FALSE(box.Image1->pixmap().isNull());
    EXPECT_EQ(box.Label1->text(), "Verificar novas Versões");
    EXPECT_EQ(box.Label2->text(), "Duvidas ou Sugestões ( Forum)");
    EXPECT_EQ(box.edtSite->text(), HelpPages::homePage().toString());
    EXPECT_EQ(box.edtForum->text(), HelpPages::forumPage().toString());
    EXPECT_TRUE(box.edtSite->isReadOnly() && box.edtForum->isReadOnly());

    const QStringList lines = box.Memo1->text().split('\n');
    ASSERT_GE(lines.size(), 12);
    const QStringList head = {"Tesourim",
                              "",
                              "Software Freeware",
                              "",
                              "Sistema para controle de contas a Receber ",
                              "e a Pagar ",
                              "Pessoal",
                              "",
                              "Duvida ou sugestão envie um e-mail para",
                              HelpPages::kSupportEmail,
                              ""};
    EXPECT_EQ(lines.mid(0, head.size()), head);
    EXPECT_TRUE(box.Memo1->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(box.Memo1->font().bold());

    box.show();
    QTest::mouseClick(box.edtSite, Qt::LeftButton);
    QTest::mouseClick(box.edtForum, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(read(opened[0]).contains(QStringLiteral("Guia do usuário")));
    EXPECT_TRUE(read(opened[1]).contains(QStringLiteral("Perguntas e respostas")));
    QTest::mouseClick(box.Label1, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
}

// The page as the main window holds it: one tab of a page control among others.
class OnlinePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pages.resize(900, 700);
        pages.addTab(new QWidget, "Mensal");
        page = new OnlinePage([this](const QUrl& u) { outside << u; });
        pages.addTab(page, "On-line");
        pages.show();
    }
    void showOnline() { pages.setCurrentWidget(page); }
    void showAnother() { pages.setCurrentIndex(0); }
    static QString shown(HelpBrowser* b) { return b->source().toString(); }
    void click(HelpBrowser* b, const char* link) { emit b->anchorClicked(QUrl(link)); }

    QTabWidget pages;
    OnlinePage* page;
    QList<QUrl> outside;
};

TEST_F(OnlinePageTest, CaptionsHintsAndSubPages)
{
    EXPECT_EQ(page->BitBtn7->text(), "Voltar");
    EXPECT_EQ(page->BitBtn7->toolTip(), "Retorna um Mês");
    EXPECT_EQ(page->BitBtn6->text(), "Avançar");
    EXPECT_EQ(page->BitBtn6->toolTip(), "Avança um mês");
    EXPECT_TRUE(page->BitBtn7->font().bold() && page->BitBtn6->font().bold());
    EXPECT_EQ(page->Label1->text(),
              "Você precisa estar conectado na Internet para usar essa função");
    ASSERT_EQ(page->cxPageControl1->count(), 2);
    EXPECT_EQ(page->cxPageControl1->tabText(0), "Página do Tesourim ( Novas Versões )");
    EXPECT_EQ(page->cxPageControl1->tabText(1), "Fórum ( Tira Dúvidas )");
    EXPECT_EQ(page->cxPageControl1->currentWidget(), page->cxTabSheet111);
    // Nothing is made or loaded before the page comes into view; the buttons do nothing then.
    EXPECT_EQ(page->WebBrowser1, nullptr);
    EXPECT_EQ(page->currentBrowser(), nullptr);
    QTest::mouseClick(page->BitBtn7, Qt::LeftButton);
    QTest::mouseClick(page->BitBtn6, Qt::LeftButton);
    showOnline();
    ASSERT_NE(page->WebBrowser1, nullptr);
    EXPECT_EQ(page->currentBrowser(), page->WebBrowser1);
    EXPECT_EQ(page->WebBrowser1->parentWidget(), page->cxTabSheet111);
    EXPECT_TRUE(page->WebBrowser1->isVisible());
    EXPECT_EQ(page->WebBrowser2->parentWidget(), page->cxTabSheet211);
    EXPECT_TRUE(page->WebBrowser2->source().isEmpty());
}

TEST_F(OnlinePageTest, HomePageRequestedAtEveryShowingForumAtEveryShowingOfItsSubPage)
{
    showOnline();
    EXPECT_EQ(shown(page->WebBrowser1), HelpPages::homePage().toString());
    EXPECT_TRUE(page->WebBrowser1->toPlainText().contains(QStringLiteral("Guia do usuário")));
    EXPECT_TRUE(page->WebBrowser2->source().isEmpty());

    click(page->WebBrowser1, "forum.html");
    EXPECT_EQ(shown(page->WebBrowser1), "qrc:/ajuda/forum.html");
    showAnother();
    showOnline();
    EXPECT_EQ(shown(page->WebBrowser1), HelpPages::homePage().toString());

    page->cxPageControl1->setCurrentWidget(page->cxTabSheet211);
    EXPECT_EQ(page->currentBrowser(), page->WebBrowser2);
    EXPECT_EQ(shown(page->WebBrowser2), HelpPages::forumPage().toString());
    EXPECT_TRUE(page->WebBrowser2->toPlainText().contains(QStringLiteral("Perguntas e respostas")));
    click(page->WebBrowser2, "index.html");
    page->cxPageControl1->setCurrentWidget(page->cxTabSheet111);
    EXPECT_EQ(page->currentBrowser(), page->WebBrowser1);
    EXPECT_EQ(shown(page->WebBrowser2), "qrc:/ajuda/index.html");  // nothing loaded on hiding
    page->cxPageControl1->setCurrentWidget(page->cxTabSheet211);
    EXPECT_EQ(shown(page->WebBrowser2), HelpPages::forumPage().toString());

    // Coming back with the forum sub-page on top requests both pages again.
    click(page->WebBrowser2, "index.html");
    click(page->WebBrowser1, "forum.html");
    showAnother();
    showOnline();
    EXPECT_EQ(shown(page->WebBrowser1), HelpPages::homePage().toString());
    EXPECT_EQ(shown(page->WebBrowser2), HelpPages::forumPage().toString());
    EXPECT_EQ(page->currentBrowser(), page->WebBrowser2);
}

TEST_F(OnlinePageTest, BackAndForwardMoveTheCurrentBrowserThroughTheShippedPages)
{
    showOnline();
    click(page->WebBrowser1, "forum.html");
    click(page->WebBrowser1, "index.html#backup");
    page->cxPageControl1->setCurrentWidget(page->cxTabSheet211);
    click(page->WebBrowser2, "index.html");

    // On the forum sub-page the buttons move its browser only.
    QTest::mouseClick(page->BitBtn7, Qt::LeftButton);
    EXPECT_EQ(shown(page->WebBrowser2), HelpPages::forumPage().toString());
    EXPECT_EQ(shown(page->WebBrowser1), "qrc:/ajuda/index.html#backup");
    QTest::mouseClick(page->BitBtn7, Qt::LeftButton);  // nothing further back
    EXPECT_EQ(shown(page->WebBrowser2), HelpPages::forumPage().toString());
    QTest::mouseClick(page->BitBtn6, Qt::LeftButton);
    EXPECT_EQ(shown(page->WebBrowser2), "qrc:/ajuda/index.html");

    page->cxPageControl1->setCurrentWidget(page->cxTabSheet111);
    QTest::mouseClick(page->BitBtn7, Qt::LeftButton);
    EXPECT_EQ(shown(page->WebBrowser1), "qrc:/ajuda/forum.html");
    QTest::mouseClick(page->BitBtn7, Qt::LeftButton);
    EXPECT_EQ(shown(page->WebBrowser1), HelpPages::homePage().toString());
    QTest::mouseClick(page->BitBtn6, Qt::LeftButton);
    QTest::mouseClick(page->BitBtn6, Qt::LeftButton);
    EXPECT_EQ(shown(page->WebBrowser1), "qrc:/ajuda/index.html#backup");
    QTest::mouseClick(page->BitBtn6, Qt::LeftButton);  // nothing further forward
    EXPECT_EQ(shown(page->WebBrowser1), "qrc:/ajuda/index.html#backup");
    EXPECT_TRUE(outside.isEmpty());
}

TEST_F(OnlinePageTest, OutsideAddressesGoToTheSystemBrowserAndMissingPagesAreIgnored)
{
    showOnline();
    for (const char* link :
         {"https://example.org/novidades", "mailto:suporte@example.org", "file:///etc/hostname"}) {
        outside.clear();
        click(page->WebBrowser1, link);
        ASSERT_EQ(outside.size(), 1) << link;
        EXPECT_EQ(outside[0], QUrl(link));
        EXPECT_EQ(shown(page->WebBrowser1), HelpPages::homePage().toString()) << link;
    }

    // A page that is not there: an empty page, no error, and the history still works.
    outside.clear();
    click(page->WebBrowser1, "qrc:/ajuda/nada");
    EXPECT_TRUE(outside.isEmpty());
    QTest::mouseClick(page->BitBtn7, Qt::LeftButton);
    EXPECT_EQ(shown(page->WebBrowser1), HelpPages::homePage().toString());

    // An outside address given as a page to open is shown as a link, not fetched.
    page->WebBrowser2->open(QUrl("https://example.org/forum"));
    EXPECT_TRUE(page->WebBrowser2->toPlainText().contains("https://example.org/forum"));
    EXPECT_TRUE(outside.isEmpty());
}

TEST_F(OnlinePageTest, TheGuidesPictureLoadsBesideThePage)
{
    showOnline();
    const QVariant picture =
        page->WebBrowser1->loadResource(QTextDocument::ImageResource, QUrl("dicas.png"));
    EXPECT_GT(picture.toByteArray().size(), 1000);
}
