#pragma once
#include "maintenance/Backup.h"

#include <QDialog>
#include <functional>

class BackupFileModel;
class SafetyArchiver;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTreeView;

// "Cópia de Segurança": makes a backup archive of the database in use ("Fazer Backup") or
// restores one chosen in the list of a folder ("Meus Backups"). The database connection must stay
// closed while the dialog is open.
class TfrmZIP : public QDialog {
    Q_OBJECT
public:
    // `database` is the database in use (a local file or a server's), `backupFolder` holds the
    // archives (ending in '/').
    TfrmZIP(const QString& database, const QString& backupFolder, QWidget* parent = nullptr);

    // Closes the data side, shows the dialog modally on the database in use and, however it
    // closes, starts the data side again; then `archiver` writes the safety archive of a
    // database a restore replaced, while the program is in use.
    static void execute(const QString& database, SafetyArchiver& archiver,
                        const std::function<void()>& closeDataSide,
                        const std::function<void()>& restart, QWidget* parent = nullptr);

    // The system's folder chooser: answers the folder confirmed in it, or an empty text when it
    // was cancelled. Tests may set another.
    std::function<QString(QWidget* parent, const QString& start)> chooseFolder;

    Backup& backup() { return backup_; }
    // The databases the restores of this dialog replaced, kept aside for their safety archives.
    const QList<KeptDatabase::Entry>& keptAside() const { return kept_; }
    // The folder the list shows.
    QString listedFolder() const;
    // Lets the list show `folder`.
    void showFolder(const QString& folder);

public slots:
    void Button1Click();
    void Button2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void cxShellListViewBeforeNavigation(const QString& folder);

private:
    QTabWidget* pages;
    QWidget* backupPage;  // "Fazer Backup"
    QTextEdit* banner;
    QLabel* progressLabel;
    QProgressBar* backupMeter;
    QLabel* archiveLabel;
    QLineEdit* edtArquivo;
    QPushButton* Button1;  // "Gerar Backup"
    QWidget* backupsPage;  // "Meus Backups"
    QLabel* LabelDiretorio;
    QTreeView* cxShellListView;
    BackupFileModel* shellModel;
    QLabel* restoreLabel;
    QProgressBar* restoreMeter;
    QPushButton* BitBtn2;  // "Localizar"
    QPushButton* Button2;  // "Restaurar Backup"
    QPushButton* BitBtn1;  // "Sair"

    Backup backup_;
    QList<KeptDatabase::Entry> kept_;
    QString browserFolder_;  // the folder last confirmed in the folder chooser
};
