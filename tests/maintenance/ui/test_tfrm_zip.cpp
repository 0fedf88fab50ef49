#include "BackupDialogFixture.h"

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
    QDir(backup.backupFolder()).removeRecursively();
    TfrmZIP dialog(db.path(), backup.backupFolder());
    EXPECT_EQ(dialog.windowTitle(), "Cópia de Segurança");
    ASSERT_EQ(dialog.pages->count(), 2);
    EXPECT_EQ(dialog.pages->tabText(0), "Fazer Backup");
    EXPECT_EQ(dialog.pages->tabText(1), "Meus Backups");
    EXPECT_EQ(dialog.pages->currentWidget(), dialog.backupPage);
    EXPECT_EQ(dialog.banner->toPlainText(), "Copia de Segurança ( Backup )");
    EXPECT_EQ(dialog.progressLabel->text(), "Progresso");
    EXPECT_EQ(dialog.archiveLabel->text(), "Arquivo Destino ( Backup )");
    EXPECT_EQ(dialog.Button1->text(), "Gerar Backup");
    EXPECT_TRUE(dialog.Button1->font().bold());
    EXPECT_EQ(dialog.restoreLabel->text(), "Voltar");
    EXPECT_EQ(dialog.BitBtn2->text(), "Localizar");
    EXPECT_EQ(dialog.Button2->text(), "Restaurar Backup");
    EXPECT_TRUE(dialog.Button2->font().bold());
    EXPECT_EQ(dialog.BitBtn1->text(), "Sair");
    EXPECT_EQ(dialog.edtArquivo->text(),
              folder + "backup/Tesourim" + QDate::currentDate().toString("dd MM yyyy") + ".zip");
    // The backup folder is made and listed, in a report view of four columns.
    EXPECT_TRUE(QFileInfo(backup.backupFolder()).isDir());
    EXPECT_EQ(dialog.LabelDiretorio->text(), backup.backupFolder());
    EXPECT_EQ(QDir(dialog.listedFolder()), QDir(backup.backupFolder()));
    QStringList headers;
    for (int c = 0; c < dialog.shellModel->columnCount(); ++c)
        headers << dialog.shellModel->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Nome", "Tamanho", "Tipo", "Data de modificação"}));

    dialog.show();
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BackupDialogTest, GenerateWritesTheArchiveAndCloses)
{
    TfrmZIP dialog(db.path(), backup.backupFolder());
    dialog.show();
    dialog.edtArquivo->setText(backup.backupFolder() + "minha cópia.zip");
    dialog.Button1->click();
    EXPECT_EQ(prompter.notices, QStringList{"Cópia de segurança terminada com sucesso!\r" +
                                            backup.backupFolder() + "minha cópia.zip"});
    EXPECT_EQ(dialog.backupMeter->value(), 100);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(unzipped(backup.backupFolder() + "minha cópia.zip", Backup::entryName(db.path())),
              bytes(db.path()));

    // A refused archive path: the error is shown and the dialog stays open.
    TfrmZIP again(db.path(), backup.backupFolder());
    again.show();
    again.edtArquivo->setText(folder + "não existe/x.zip");
    again.Button1->click();
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(BackupDialogTest, RestoresTheArchiveSelectedInTheList)
{
    addSupplier(1201);
    const QString archive = backup.defaultArchive(QDate::currentDate());
    ASSERT_TRUE(backup.generate(archive, {}));
    db.exec({"delete from FORNECEDOR where CODIGO = 1201"});
    prompter.notices.clear();

    TfrmZIP dialog(db.path(), backup.backupFolder());
    dialog.show();
    dialog.pages->setCurrentWidget(dialog.backupsPage);
    // Nothing selected: an error before any question, the dialog stays open.
    dialog.Button2->click();
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    select(dialog, archive);
    prompter.answers = {true};
    dialog.Button2->click();
    EXPECT_EQ(prompter.messages.size(), 1);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices[0].contains(archive + " Original.zip   com a base anterior"));
    EXPECT_EQ(dialog.restoreMeter->value(), 100);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.scalar("select count(*) from FORNECEDOR where CODIGO = 1201").toInt(), 1);
}

TEST_F(BackupDialogTest, ListFollowsNavigationAndTheFolderChooser)
{
    QDir().mkpath(backup.backupFolder() + "antigos");
    QTemporaryDir elsewhere;
    TfrmZIP dialog(db.path(), backup.backupFolder());
    dialog.show();

    select(dialog, backup.backupFolder() + "antigos");
    emit dialog.cxShellListView->activated(
        dialog.cxShellListView->selectionModel()->selectedRows()[0]);
    EXPECT_EQ(dialog.LabelDiretorio->text(), backup.backupFolder() + "antigos");
    EXPECT_EQ(QDir(dialog.listedFolder()), QDir(backup.backupFolder() + "antigos"));

    QStringList starts;
    QString answer = elsewhere.path();
    dialog.chooseFolder = [&](QWidget*, const QString& start) {
        starts << start;
        return answer;
    };
    dialog.BitBtn2->click();
    EXPECT_EQ(dialog.LabelDiretorio->text(), elsewhere.path());
    EXPECT_EQ(QDir(dialog.listedFolder()), QDir(elsewhere.path()));

    // Cancelled: the list shows the folder last confirmed in the chooser.
    answer.clear();
    dialog.showFolder(backup.backupFolder());
    dialog.BitBtn2->click();
    EXPECT_EQ(QDir(dialog.listedFolder()), QDir(elsewhere.path()));
    EXPECT_EQ(starts,
              QStringList({QDir::cleanPath(backup.backupFolder() + "antigos"), elsewhere.path()}));
}
