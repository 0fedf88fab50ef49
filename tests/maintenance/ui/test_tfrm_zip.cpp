/*
 * Checks TfrmZIP, the backup dialog, which has a page for making a backup and a page listing a
 * folder to restore from. The dialog receives the database path and the backup folder. Its
 * outcomes are read from the fixture's prompter, whose notices, errors and messages the tests
 * check and whose queued answers reply to its questions. Success accepts and closes the dialog,
 * while a refused path or a missing selection shows an error and leaves it open. The list follows
 * navigation in its tree view and a replaceable folder chooser.
 */
#include "BackupDialogFixture.h"
#include "WidgetByName.h"

#include "maintenance/ui/BackupFileModel.h"
#include "maintenance/ui/TfrmZIP.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

TEST_F(BackupDialogTest, OpensOnTheBackupPageWithTodaysArchive)
{
    // The backup folder is removed first, so the dialog itself must create it.
    QDir(backup.backupFolder()).removeRecursively();
    TfrmZIP dialog(db.path(), backup.backupFolder());
    EXPECT_EQ(dialog.windowTitle(), "Cópia de Segurança");
    const QTabWidget* pages = widget<QTabWidget>(dialog, "pages");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "Fazer Backup");
    EXPECT_EQ(pages->tabText(1), "Meus Backups");
    EXPECT_EQ(pages->currentWidget(), widget<QWidget>(dialog, "backupPage"));
    EXPECT_EQ(widget<QTextEdit>(dialog, "banner")->toPlainText(), "Copia de Segurança ( Backup )");
    const std::pair<const char*, const char*> captions[] = {
        {"progressLabel", "Progresso"},
        {"archiveLabel", "Arquivo Destino ( Backup )"},
        {"restoreLabel", "Voltar"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(widget<QLabel>(dialog, name)->text(), caption) << name;
    const std::tuple<const char*, const char*, bool> buttons[] = {
        {"Button1", "Gerar Backup", true},
        {"BitBtn2", "Localizar", false},
        {"Button2", "Restaurar Backup", true},
        {"BitBtn1", "Sair", false},
    };
    for (const auto& [name, caption, bold] : buttons) {
        EXPECT_EQ(widget<QPushButton>(dialog, name)->text(), caption) << name;
        EXPECT_EQ(widget<QPushButton>(dialog, name)->font().bold(), bold) << name;
    }
    // The default archive is Tesourim followed by today's date as "dd MM yyyy" and ".zip", for
    // example "Tesourim13 12 2026.zip", inside the backup folder.
    EXPECT_EQ(widget<QLineEdit>(dialog, "edtArquivo")->text(),
              folder + "backup/Tesourim" + QDate::currentDate().toString("dd MM yyyy") + ".zip");
    // The backup folder is made and listed, in a report view of four columns.
    EXPECT_TRUE(QFileInfo(backup.backupFolder()).isDir());
    EXPECT_EQ(widget<QLabel>(dialog, "LabelDiretorio")->text(), backup.backupFolder());
    EXPECT_EQ(QDir(dialog.listedFolder()), QDir(backup.backupFolder()));
    QStringList headers;
    const BackupFileModel* files = widget<BackupFileModel>(dialog, "shellModel");
    for (int c = 0; c < files->columnCount(); ++c)
        headers << files->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Nome", "Tamanho", "Tipo", "Data de modificação"}));

    dialog.show();
    // Sair closes the dialog as rejected.
    widget<QPushButton>(dialog, "BitBtn1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BackupDialogTest, GenerateWritesTheArchiveAndCloses)
{
    TfrmZIP dialog(db.path(), backup.backupFolder());
    dialog.show();
    // The name has a space and an accented letter, and the notice and the archive must keep it as
    // written.
    widget<QLineEdit>(dialog, "edtArquivo")->setText(backup.backupFolder() + "minha cópia.zip");
    widget<QPushButton>(dialog, "Button1")->click();
    EXPECT_EQ(prompter.notices, QStringList{"Cópia de segurança terminada com sucesso!\r" +
                                            backup.backupFolder() + "minha cópia.zip"});
    // The meter ends at 100 once the archive is written.
    EXPECT_EQ(widget<QProgressBar>(dialog, "backupMeter")->value(), 100);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(unzipped(backup.backupFolder() + "minha cópia.zip", Backup::entryName(db.path())),
              bytes(db.path()));

    // A refused archive path: the error is shown and the dialog stays open.
    TfrmZIP again(db.path(), backup.backupFolder());
    again.show();
    // The folder does not exist, so writing the archive fails.
    widget<QLineEdit>(again, "edtArquivo")->setText(folder + "não existe/x.zip");
    widget<QPushButton>(again, "Button1")->click();
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(BackupDialogTest, RestoresTheArchiveSelectedInTheList)
{
    addSupplier(1201);
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    // The row is deleted after archiving, so only the restore can bring it back.
    db.exec({"delete from FORNECEDOR where CODIGO = 1201"});
    prompter.notices.clear();

    TfrmZIP dialog(db.path(), backup.backupFolder());
    dialog.show();
    widget<QTabWidget>(dialog, "pages")->setCurrentWidget(widget<QWidget>(dialog, "backupsPage"));
    // Nothing selected: an error before any question, the dialog stays open.
    widget<QPushButton>(dialog, "Button2")->click();
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    select(dialog, archive);
    prompter.answers = {true};
    widget<QPushButton>(dialog, "Button2")->click();
    EXPECT_EQ(prompter.messages.size(), 1);
    ASSERT_EQ(prompter.notices.size(), 1);
    // The notice names the copy of the replaced database, saved as the archive path followed by "
    // Original.zip".
    EXPECT_TRUE(prompter.notices[0].contains(archive + " Original.zip   com a base anterior"));
    EXPECT_EQ(widget<QProgressBar>(dialog, "restoreMeter")->value(), 100);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The deleted supplier is back, which shows the selected archive was the one restored.
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 1201").toInt(), 1);
}

TEST_F(BackupDialogTest, ListFollowsNavigationAndTheFolderChooser)
{
    QDir().mkpath(backup.backupFolder() + "antigos");
    QTemporaryDir elsewhere;
    TfrmZIP dialog(db.path(), backup.backupFolder());
    dialog.show();

    select(dialog, backup.backupFolder() + "antigos");
    QTreeView* list = widget<QTreeView>(dialog, "cxShellListView");
    // Activating a folder row enters it, and both the label and the listed folder follow.
    emit list->activated(list->selectionModel()->selectedRows()[0]);
    EXPECT_EQ(widget<QLabel>(dialog, "LabelDiretorio")->text(), backup.backupFolder() + "antigos");
    EXPECT_EQ(QDir(dialog.listedFolder()), QDir(backup.backupFolder() + "antigos"));

    QStringList starts;
    QString answer = elsewhere.path();
    // The chooser is swapped for a function that records the folder each call starts in and
    // returns answer.
    dialog.chooseFolder = [&](QWidget*, const QString& start) {
        starts << start;
        return answer;
    };
    widget<QPushButton>(dialog, "BitBtn2")->click();
    EXPECT_EQ(widget<QLabel>(dialog, "LabelDiretorio")->text(), elsewhere.path());
    EXPECT_EQ(QDir(dialog.listedFolder()), QDir(elsewhere.path()));

    // Cancelled: the list shows the folder last confirmed in the chooser.
    answer.clear();
    // The list is moved back to the backup folder in code before the cancelled choice. The list
    // then returns to the folder last confirmed in the chooser, not the one showFolder put there.
    dialog.showFolder(backup.backupFolder());
    widget<QPushButton>(dialog, "BitBtn2")->click();
    EXPECT_EQ(QDir(dialog.listedFolder()), QDir(elsewhere.path()));
    // The first call starts in the folder entered through the list. The second starts in the
    // folder confirmed earlier, even though showFolder had listed the backup folder.
    EXPECT_EQ(starts,
              QStringList({QDir::cleanPath(backup.backupFolder() + "antigos"), elsewhere.path()}));
}
