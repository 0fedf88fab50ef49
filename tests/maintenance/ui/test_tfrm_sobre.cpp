// The about box.
#include "../HelpFiles.h"
#include "WidgetByName.h"

#include "maintenance/HelpPages.h"
#include "maintenance/ui/TfrmSobre.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(AboutBoxTest, CaptionsTextAndLinkFieldsOpeningInTheSystemBrowser)
{
    CacheFolder cache;
    QList<QUrl> opened;
    TfrmSobre box([&](const QUrl& u) { opened << u; });
    EXPECT_EQ(box.windowTitle(), "Sobre");
    EXPECT_FALSE(widget<QLabel>(box, "Image1")->pixmap().isNull());
    EXPECT_EQ(widget<QLabel>(box, "Label1")->text(), "Verificar novas Versões");
    EXPECT_EQ(widget<QLabel>(box, "Label2")->text(), "Duvidas ou Sugestões ( Forum)");
    EXPECT_EQ(widget<QLineEdit>(box, "edtSite")->text(), HelpPages::homePage().toString());
    EXPECT_EQ(widget<QLineEdit>(box, "edtForum")->text(), HelpPages::forumPage().toString());
    EXPECT_TRUE(widget<QLineEdit>(box, "edtSite")->isReadOnly() &&
                widget<QLineEdit>(box, "edtForum")->isReadOnly());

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

    box.show();
    QTest::mouseClick(widget<QLineEdit>(box, "edtSite"), Qt::LeftButton);
    QTest::mouseClick(widget<QLineEdit>(box, "edtForum"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(read(opened[0]).contains(QStringLiteral("Guia do usuário")));
    EXPECT_TRUE(read(opened[1]).contains(QStringLiteral("Perguntas e respostas")));
    QTest::mouseClick(widget<QLabel>(box, "Label1"), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
}
