// The about box.
#include "../HelpFiles.h"
#include "WidgetByName.h"

#include "maintenance/HelpPages.h"
#include "maintenance/ui/TfrmSobre.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// The box is built with a callback that receives every address it asks to open. The cache folder
// holds the page copies read near the end.
TEST(AboutBoxTest, CaptionsTextAndLinkFieldsOpeningTheShippedGuideAndQuestions)
{
    CacheFolder cache;
    QList<QUrl> opened;
    TfrmSobre box([&](const QUrl& u) { opened << u; });
    EXPECT_EQ(box.windowTitle(), "Sobre");
    EXPECT_FALSE(widget<QLabel>(box, "Image1")->pixmap().isNull());
    EXPECT_EQ(widget<QLabel>(box, "Label1")->text(), "Como usar o Tesourim");
    EXPECT_EQ(widget<QLabel>(box, "Label2")->text(), "Dúvidas");
    EXPECT_EQ(widget<QLineEdit>(box, "edtSite")->text(), "Guia do Tesourim");
    EXPECT_EQ(widget<QLineEdit>(box, "edtForum")->text(), "Perguntas e respostas");
    EXPECT_TRUE(widget<QLineEdit>(box, "edtSite")->isReadOnly() &&
                widget<QLineEdit>(box, "edtForum")->isReadOnly());

    // Memo1 is a label whose lines are separated by '\n'. The first eleven lines are compared
    // exactly, including the blank lines and the trailing spaces.
    const QStringList lines = widget<QLabel>(box, "Memo1")->text().split('\n');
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
    EXPECT_TRUE(widget<QLabel>(box, "Memo1")->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(widget<QLabel>(box, "Memo1")->font().bold());

    // A click hands on the shipped page's address and closes the box, which would hide it.
    for (const char* field : {"edtSite", "edtForum"}) {
        box.show();
        QTest::mouseClick(widget<QLineEdit>(box, field), Qt::LeftButton);
        EXPECT_FALSE(box.isVisible()) << field;
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], HelpPages::homePage());
    EXPECT_EQ(opened[1], HelpPages::forumPage());
    // The addresses handed on are the resource ones; forSystemBrowser turns each into a readable
    // copy holding its page.
    EXPECT_TRUE(read(HelpPages::forSystemBrowser(opened[0])).contains("Guia do usuário"));
    EXPECT_TRUE(read(HelpPages::forSystemBrowser(opened[1])).contains("Perguntas e respostas"));
    box.show();
    // Clicking the caption label opens nothing and leaves the box open.
    QTest::mouseClick(widget<QLabel>(box, "Label1"), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(box.isVisible());
}
