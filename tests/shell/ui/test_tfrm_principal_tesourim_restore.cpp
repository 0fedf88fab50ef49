// "Restaurar Backup" from the main window's menu: the data side closes and reopens on the
// restored file.
#include "BackupDialogFixture.h"
#include "WidgetByName.h"

#include "ledger/ui/LedgerPage.h"
#include "maintenance/ui/TfrmZIP.h"
#include "reports/ui/ChartsPage.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

TEST_F(BackupDialogTest, MainWindowDataSideReopensOnTheRestoredFile)
{
    addSupplier(1301);
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    db.exec({"delete from FORNECEDOR where CODIGO = 1301"});
    prompter.notices.clear();

    Core core;
    TfrmPrincipalTesourim w(core);
    ASSERT_TRUE(w.FormCreate());
    widget<PageControl>(w, "cxpagecontrol2")->setCurrentWidget(w.chartsPage());
    ASSERT_FALSE(core.data.ibFornecedor.locate("CODIGO", 1301));

    bool closedWhileOpen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmZIP*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        closedWhileOpen = !core.data.IBDatabase.isOpen();
        select(*dialog, archive);
        prompter.answers = {true};
        widget<QPushButton>(*dialog, "Button2")->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    // "Arquivo" > "Restaurar Backup" as the user picks it.
    w.RestaurarBackup1Click();

    EXPECT_TRUE(closedWhileOpen);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices[0].startsWith("Copia restaurada com sucesso!"));
    EXPECT_TRUE(core.data.IBDatabase.isOpen());
    EXPECT_EQ(core.data.IBDatabase.databaseName(), db.path());
    EXPECT_TRUE(core.data.ibFornecedor.locate("CODIGO", 1301));
    EXPECT_TRUE(core.data.IbLancamentos.active());
    EXPECT_EQ(widget<PageControl>(w, "cxpagecontrol2")->currentWidget(),
              static_cast<QWidget*>(w.ledgerPage()));
}
