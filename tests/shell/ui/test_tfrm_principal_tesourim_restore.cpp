// "Restaurar Backup" from the main window's menu: the data side closes and reopens on the
// restored file, the forecast's own connection to it included.
#include "BackupDialogFixture.h"
#include "DatabaseFiles.h"
#include "WidgetByName.h"

#include "ledger/ui/LedgerPage.h"
#include "maintenance/ui/TfrmZIP.h"
#include "reports/ForecastData.h"
#include "reports/ui/ForecastPage.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include "TestDesktop.h"
#include "base/Desktop.h"
#include "storage/Database.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// "Arquivo" > "Restaurar Backup" as the user picks it: `choose` picks the archive in the dialog,
// the restore is confirmed, and a dialog that stays open is left.
void restoreFromTheMenu(TfrmPrincipalTesourim& w, ScriptedPrompter& prompter,
                        const std::function<void(TfrmZIP&)>& choose)
{
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmZIP*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        choose(*dialog);
        prompter.answers = {true};
        widget<QPushButton>(*dialog, "Button2")->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    w.RestaurarBackup1Click();
}

}  // namespace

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
    // The forecast is shown first: its reads hold a connection of their own to the file.
    ForecastData& forecast = w.forecastPage()->data();
    const auto showForecast = [&] {
        QSignalSpy loaded(&forecast, &ForecastData::loaded);
        widget<PageControl>(w, "cxpagecontrol2")->setCurrentWidget(w.forecastPage());
        return loaded.wait(30000);
    };
    ASSERT_TRUE(showForecast());
    ASSERT_FALSE(core.data.ibFornecedor.locate("CODIGO", 1301));
    ASSERT_FALSE(forecast.input().counterparties.contains(1301));

    bool closedWhileOpen = false;
    restoreFromTheMenu(w, prompter, [&](TfrmZIP& dialog) {
        closedWhileOpen = !core.data.IBDatabase.isOpen();
        select(dialog, archive);
    });

    EXPECT_TRUE(closedWhileOpen);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices[0].startsWith("Copia restaurada com sucesso!"));
    EXPECT_TRUE(core.data.IBDatabase.isOpen());
    EXPECT_EQ(core.data.IBDatabase.databaseName(), db.path());
    EXPECT_TRUE(core.data.ibFornecedor.locate("CODIGO", 1301));
    EXPECT_TRUE(core.data.IbLancamentos.active());
    EXPECT_EQ(widget<PageControl>(w, "cxpagecontrol2")->currentWidget(),
              static_cast<QWidget*>(w.ledgerPage()));

    ASSERT_TRUE(showForecast());
    EXPECT_TRUE(forecast.input().counterparties.contains(1301));
}

TEST_F(BackupDialogTest, BackupAndRestoreActOnTheDatabaseTheWindowHasOpen)
{
    // An installed program whose user keeps a database beside the executable: the program
    // uses that file in place, while its data folder is the user's own.
    QTemporaryDir root, home;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString bin = root.path() + "/usr/bin/";
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(root.path() + "/usr/share/applications"));
    QFile(root.path() + "/usr/share/applications/tesourim.desktop").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::copy(db.path(), bin + "DIVIDAS.GDB"));
    TestDesktop::installed().setExecutablePath(bin + "tesourim");
    const QString dataFolder = home.path() + "/tesourim/";
    ASSERT_EQ(Desktop::instance().dataFolder(), dataFolder);
    DatabaseFiles::run(bin + "DIVIDAS.GDB",
                       {"insert into FORNECEDOR (CODIGO, NOME) values (1701, 'Ao lado')"});

    Core core;
    TfrmPrincipalTesourim w(core);
    ASSERT_TRUE(w.FormCreate());
    ASSERT_EQ(core.data.IBDatabase.databaseName(), bin + "DIVIDAS.GDB");

    // "Fazer Backup" archives that file.
    QString archive;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmZIP*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        archive = widget<QLineEdit>(*dialog, "edtArquivo")->text();
        widget<QPushButton>(*dialog, "Button1")->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    w.FazerBackup1Click();
    ASSERT_TRUE(archive.startsWith(dataFolder + "backup/")) << archive.toStdString();
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_EQ(prompter.notices[0], "Cópia de segurança terminada com sucesso!\r" + archive);
    {
        // The archived file is the one beside the executable, with its row.
        QTemporaryDir out;
        writeFile(out.filePath("DIVIDAS.GDB"),
                  unzipped(archive, Backup::entryName(bin + "DIVIDAS.GDB")));
        Database archived(QStringLiteral("archived"));
        archived.open(out.filePath("DIVIDAS.GDB"));
        EXPECT_EQ(
            archived.selectValue("select count(*) from FORNECEDOR where CODIGO = 1701").toInt(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(dataFolder + "DIVIDAS.GDB"));

    // "Restaurar Backup" puts it back there, and the window reopens on it.
    core.data.closeDatabase();
    DatabaseFiles::run(bin + "DIVIDAS.GDB", {"delete from FORNECEDOR where CODIGO = 1701"});
    ASSERT_TRUE(w.FormCreate());
    ASSERT_FALSE(core.data.ibFornecedor.locate("CODIGO", 1701));
    prompter.notices.clear();
    restoreFromTheMenu(w, prompter, [&](TfrmZIP& dialog) {
        widget<QTabWidget>(dialog, "pages")
            ->setCurrentWidget(widget<QWidget>(dialog, "backupsPage"));
        select(dialog, archive);
    });
    ASSERT_GE(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices[0].startsWith("Copia restaurada com sucesso!"));
    EXPECT_EQ(core.data.IBDatabase.databaseName(), bin + "DIVIDAS.GDB");
    EXPECT_TRUE(core.data.ibFornecedor.locate("CODIGO", 1701));
    // The safety archive of the replaced file follows while the window is in use.
    ASSERT_TRUE(core.safety.waitUntilIdle(60000));
    EXPECT_TRUE(QFileInfo::exists(Backup::safetyArchive(archive)));
    ASSERT_EQ(prompter.notices.size(), 2);
    EXPECT_EQ(prompter.notices[1],
              "A cópia de segurança da base anterior à restauração foi gravada em:\r" +
                  Backup::safetyArchive(archive));
    EXPECT_FALSE(QFileInfo::exists(dataFolder + "DIVIDAS.GDB"));

    w.FormCreate();
    core.data.closeDatabase();
    qputenv("XDG_DATA_HOME", oldHome);
}
