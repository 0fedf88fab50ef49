// The "On-line" page with its two browsers, as the main window holds it.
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
