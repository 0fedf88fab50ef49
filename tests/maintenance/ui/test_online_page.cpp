// The "On-line" page with its two browsers, as the main window holds it.
#include "maintenance/HelpPages.h"
#include "maintenance/ui/HelpBrowser.h"
#include "maintenance/ui/OnlinePage.h"
#include "maintenance/ui/TfrmDicas.h"
#include "maintenance/ui/TfrmSobre.h"
#include "WidgetByName.h"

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
    // The page goes in as the second tab and is not current, so it stays unshown until showOnline.
    // Addresses the page hands to the system browser collect in outside.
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
    // Emits anchorClicked directly, as a click on a link would, with the link relative or absolute
    // as written.
    void click(HelpBrowser* b, const char* link) { emit b->anchorClicked(QUrl(link)); }
    // The page's parts by their names; the browsers are there once the page was first shown.
    HelpBrowser* browser(const char* name) { return widget<HelpBrowser>(*page, name); }
    QPushButton* button(const char* name) { return widget<QPushButton>(*page, name); }
    QTabWidget* subPages() { return widget<QTabWidget>(*page, "cxPageControl1"); }
    QWidget* subPage(const char* name) { return widget<QWidget>(*page, name); }

    QTabWidget pages;
    OnlinePage* page;
    QList<QUrl> outside;
};

TEST_F(OnlinePageTest, CaptionsHintsAndSubPages)
{
    EXPECT_EQ(button("BitBtn7")->text(), "Voltar");
    EXPECT_EQ(button("BitBtn7")->toolTip(), "Volta à página anterior");
    EXPECT_EQ(button("BitBtn6")->text(), "Avançar");
    EXPECT_EQ(button("BitBtn6")->toolTip(), "Avança para a página seguinte");
    EXPECT_TRUE(button("BitBtn7")->font().bold() && button("BitBtn6")->font().bold());
    // The pages ship with the program: no connection is asked for.
    EXPECT_FALSE(widget<QLabel>(*page, "Label1")->text().contains("precisa"));
    EXPECT_TRUE(widget<QLabel>(*page, "Label1")->text().contains("sem conexão"));
    ASSERT_EQ(subPages()->count(), 2);
    EXPECT_EQ(subPages()->tabText(0), "Guia do Tesourim");
    EXPECT_EQ(subPages()->tabText(1), "Perguntas e respostas ( Tira Dúvidas )");
    EXPECT_EQ(subPages()->currentWidget(), subPage("cxTabSheet111"));
    // Nothing is made or loaded before the page comes into view; the buttons do nothing then.
    EXPECT_EQ(page->findChild<HelpBrowser*>("WebBrowser1"), nullptr);
    EXPECT_EQ(page->currentBrowser(), nullptr);
    QTest::mouseClick(button("BitBtn7"), Qt::LeftButton);
    QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);
    // Showing the tab creates both browsers, but the forum browser stays empty until its own
    // sub-page comes on top.
    showOnline();
    ASSERT_NE(page->findChild<HelpBrowser*>("WebBrowser1"), nullptr);
    EXPECT_EQ(page->currentBrowser(), browser("WebBrowser1"));
    EXPECT_EQ(browser("WebBrowser1")->parentWidget(), subPage("cxTabSheet111"));
    EXPECT_TRUE(browser("WebBrowser1")->isVisible());
    EXPECT_EQ(browser("WebBrowser2")->parentWidget(), subPage("cxTabSheet211"));
    EXPECT_TRUE(browser("WebBrowser2")->source().isEmpty());
}

// Each time the On-line tab comes into view, the guide's home page is requested again, dropping
// wherever the reader was. Likewise, the forum page is requested each time its sub-page comes on
// top.
TEST_F(OnlinePageTest, HomePageRequestedAtEveryShowingForumAtEveryShowingOfItsSubPage)
{
    showOnline();
    EXPECT_EQ(shown(browser("WebBrowser1")), HelpPages::homePage().toString());
    EXPECT_TRUE(browser("WebBrowser1")->toPlainText().contains(QStringLiteral("Guia do usuário")));
    EXPECT_TRUE(browser("WebBrowser2")->source().isEmpty());

    // The relative link resolves against the home page's folder, giving "qrc:/ajuda/forum.html".
    click(browser("WebBrowser1"), "forum.html");
    EXPECT_EQ(shown(browser("WebBrowser1")), "qrc:/ajuda/forum.html");
    showAnother();
    showOnline();
    // Hiding and showing the tab brings the browser back to the home page.
    EXPECT_EQ(shown(browser("WebBrowser1")), HelpPages::homePage().toString());

    subPages()->setCurrentWidget(subPage("cxTabSheet211"));
    EXPECT_EQ(page->currentBrowser(), browser("WebBrowser2"));
    EXPECT_EQ(shown(browser("WebBrowser2")), HelpPages::forumPage().toString());
    EXPECT_TRUE(
        browser("WebBrowser2")->toPlainText().contains(QStringLiteral("Perguntas e respostas")));
    click(browser("WebBrowser2"), "index.html");
    subPages()->setCurrentWidget(subPage("cxTabSheet111"));
    EXPECT_EQ(page->currentBrowser(), browser("WebBrowser1"));
    EXPECT_EQ(shown(browser("WebBrowser2")), "qrc:/ajuda/index.html");  // nothing loaded on hiding
    // Bringing the forum sub-page on top again requests the forum page once more.
    subPages()->setCurrentWidget(subPage("cxTabSheet211"));
    EXPECT_EQ(shown(browser("WebBrowser2")), HelpPages::forumPage().toString());

    // Coming back with the forum sub-page on top requests both pages again.
    click(browser("WebBrowser2"), "index.html");
    click(browser("WebBrowser1"), "forum.html");
    showAnother();
    showOnline();
    EXPECT_EQ(shown(browser("WebBrowser1")), HelpPages::homePage().toString());
    EXPECT_EQ(shown(browser("WebBrowser2")), HelpPages::forumPage().toString());
    // The forum sub-page is still on top, so it stays the current browser after the reload.
    EXPECT_EQ(page->currentBrowser(), browser("WebBrowser2"));
}

// Back and Forward act only on currentBrowser, which follows the sub-page on top.
TEST_F(OnlinePageTest, BackAndForwardMoveTheCurrentBrowserThroughTheShippedPages)
{
    showOnline();
    click(browser("WebBrowser1"), "forum.html");
    click(browser("WebBrowser1"), "index.html#backup");
    subPages()->setCurrentWidget(subPage("cxTabSheet211"));
    click(browser("WebBrowser2"), "index.html");

    // On the forum sub-page the buttons move its browser only.
    QTest::mouseClick(button("BitBtn7"), Qt::LeftButton);
    EXPECT_EQ(shown(browser("WebBrowser2")), HelpPages::forumPage().toString());
    EXPECT_EQ(shown(browser("WebBrowser1")), "qrc:/ajuda/index.html#backup");
    // At the start of the history Back leaves the page where it is.
    QTest::mouseClick(button("BitBtn7"), Qt::LeftButton);  // nothing further back
    EXPECT_EQ(shown(browser("WebBrowser2")), HelpPages::forumPage().toString());
    QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);
    EXPECT_EQ(shown(browser("WebBrowser2")), "qrc:/ajuda/index.html");

    subPages()->setCurrentWidget(subPage("cxTabSheet111"));
    // The guide's history is home, forum, then index#backup. Two presses of Back reach home, and
    // two of Forward return to index#backup.
    QTest::mouseClick(button("BitBtn7"), Qt::LeftButton);
    EXPECT_EQ(shown(browser("WebBrowser1")), "qrc:/ajuda/forum.html");
    QTest::mouseClick(button("BitBtn7"), Qt::LeftButton);
    EXPECT_EQ(shown(browser("WebBrowser1")), HelpPages::homePage().toString());
    QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);
    QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);
    EXPECT_EQ(shown(browser("WebBrowser1")), "qrc:/ajuda/index.html#backup");
    QTest::mouseClick(button("BitBtn6"), Qt::LeftButton);  // nothing further forward
    EXPECT_EQ(shown(browser("WebBrowser1")), "qrc:/ajuda/index.html#backup");
    // Moving through shipped pages never hands anything to the system browser.
    EXPECT_TRUE(outside.isEmpty());
}

TEST_F(OnlinePageTest, OutsideAddressesGoToTheSystemBrowserAndMissingPagesAreIgnored)
{
    showOnline();
    // Web, mail and local-file links all go to the callback unchanged, and the browser stays on
    // its page.
    for (const char* link :
         {"https://example.org/novidades", "mailto:suporte@example.org", "file:///etc/hostname"}) {
        outside.clear();
        click(browser("WebBrowser1"), link);
        ASSERT_EQ(outside.size(), 1) << link;
        EXPECT_EQ(outside[0], QUrl(link));
        EXPECT_EQ(shown(browser("WebBrowser1")), HelpPages::homePage().toString()) << link;
    }

    // A page that is not there: an empty page, no error, and the history still works.
    outside.clear();
    // A missing resource loads an empty page with no error, yet it still takes a place in the
    // history, so Back returns to home.
    click(browser("WebBrowser1"), "qrc:/ajuda/nada");
    EXPECT_TRUE(outside.isEmpty());
    QTest::mouseClick(button("BitBtn7"), Qt::LeftButton);
    EXPECT_EQ(shown(browser("WebBrowser1")), HelpPages::homePage().toString());

    // An outside address given as a page to open is shown as a link, not fetched.
    browser("WebBrowser2")->open(QUrl("https://example.org/forum"));
    EXPECT_TRUE(browser("WebBrowser2")->toPlainText().contains("https://example.org/forum"));
    EXPECT_TRUE(outside.isEmpty());
}

TEST_F(OnlinePageTest, TheGuidesPictureLoadsBesideThePage)
{
    showOnline();
    // A relative resource name resolves against the current page's folder. More than 1000 bytes
    // shows that real image data was loaded.
    const QVariant picture =
        browser("WebBrowser1")->loadResource(QTextDocument::ImageResource, QUrl("dicas.png"));
    EXPECT_GT(picture.toByteArray().size(), 1000);
}
