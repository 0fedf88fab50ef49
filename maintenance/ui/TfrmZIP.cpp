/*
 * Builds the backup dialog's two tabs over a Backup object. The first writes an archive to the
 * path typed in; the second lists a folder through BackupFileModel and restores the selected
 * archive. Each tab feeds its own meter. A run that succeeds accepts the dialog, and one that
 * answers false leaves it open. Restores record the databases they replace in kept_; execute reads
 * them after the dialog closes, restarts the data side, and only then hands them to the
 * SafetyArchiver, so the program is usable while those archives are written.
 */
#include "maintenance/ui/TfrmZIP.h"

#include "base/Guarded.h"
#include "base/ui/DialogLayout.h"
#include "maintenance/SafetyArchiver.h"
#include "maintenance/ui/BackupFileModel.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QProgressBar* meter(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // The range matches ZipArchive::Progress, which reports 0 to 100.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar { background: palette(window); border: 1px solid gray; }"
                       "QProgressBar::chunk { background: navy; }"));
    return bar;
}

QPushButton* largeBoldButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    QFont font = button->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    button->setFont(font);
    button->setMinimumHeight(48);
    return button;
}

// Feeds a meter and lets it repaint while the work goes on; the user's input waits.
ZipArchive::Progress follow(QProgressBar* bar)
{
    return [bar](int percent) {
        bar->setValue(percent);
        // Pending events such as repaints run between steps, while user input stays queued, so
        // clicks wait until the run returns.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

}  // namespace

TfrmZIP::TfrmZIP(const QString& database, const QString& backupFolder, QWidget* parent)
    : QDialog(parent), backup_(database, backupFolder)
{
    setObjectName(QStringLiteral("frmZIP"));
    setWindowTitle(QStringLiteral("Cópia de Segurança"));
    // execute makes the dialog on the stack, so it must not delete itself on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    chooseFolder = [](QWidget* owner, const QString& start) {
        return QFileDialog::getExistingDirectory(owner, QString(), start);
    };

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));

    backupPage = new QWidget;
    backupPage->setObjectName(QStringLiteral("backupPage"));
    banner = new QTextEdit(backupPage);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setReadOnly(true);
    banner->setHtml(
        QStringLiteral("<p align=\"center\" style=\"font-size:16pt; font-weight:bold;\">"
                       "Copia de Segurança ( Backup )</p>"));
    banner->setMaximumHeight(70);
    progressLabel = new QLabel(QStringLiteral("Progresso"), backupPage);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    backupMeter = meter(backupPage);
    backupMeter->setObjectName(QStringLiteral("backupMeter"));
    archiveLabel = new QLabel(QStringLiteral("Arquivo Destino ( Backup )"), backupPage);
    archiveLabel->setObjectName(QStringLiteral("archiveLabel"));
    edtArquivo = new QLineEdit(backupPage);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    Button1 = largeBoldButton(QStringLiteral("Gerar Backup"), backupPage);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* backupLayout = new QVBoxLayout(backupPage);
    backupLayout->addWidget(banner);
    backupLayout->addWidget(progressLabel);
    backupLayout->addWidget(backupMeter);
    backupLayout->addWidget(archiveLabel);
    backupLayout->addWidget(edtArquivo);
    backupLayout->addStretch();
    backupLayout->addWidget(Button1);
    pages->addTab(backupPage, QStringLiteral("Fazer Backup"));

    backupsPage = new QWidget;
    backupsPage->setObjectName(QStringLiteral("backupsPage"));
    LabelDiretorio = new QLabel(backupsPage);
    LabelDiretorio->setObjectName(QStringLiteral("LabelDiretorio"));
    shellModel = new BackupFileModel(this);
    shellModel->setObjectName(QStringLiteral("shellModel"));
    cxShellListView = new QTreeView(backupsPage);
    cxShellListView->setObjectName(QStringLiteral("cxShellListView"));
    cxShellListView->setModel(shellModel);
    cxShellListView->setRootIsDecorated(false);
    cxShellListView->setItemsExpandable(false);
    cxShellListView->setSortingEnabled(true);
    cxShellListView->sortByColumn(0, Qt::AscendingOrder);
    cxShellListView->setSelectionMode(QAbstractItemView::SingleSelection);
    cxShellListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxShellListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxShellListView->header()->setStretchLastSection(false);
    // The name column takes the free width, while size, type and date fit their contents.
    cxShellListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < shellModel->columnCount(); ++column)
        cxShellListView->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    restoreLabel = new QLabel(QStringLiteral("Voltar"), backupsPage);
    restoreLabel->setObjectName(QStringLiteral("restoreLabel"));
    restoreMeter = meter(backupsPage);
    restoreMeter->setObjectName(QStringLiteral("restoreMeter"));
    BitBtn2 = new QPushButton(QStringLiteral("Localizar"), backupsPage);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Button2 = largeBoldButton(QStringLiteral("Restaurar Backup"), backupsPage);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(restoreLabel);
    bottom->addWidget(restoreMeter, 1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(Button2);
    auto* backupsLayout = new QVBoxLayout(backupsPage);
    backupsLayout->addWidget(LabelDiretorio);
    backupsLayout->addWidget(cxShellListView, 1);
    backupsLayout->addLayout(bottom);
    pages->addTab(backupsPage, QStringLiteral("Meus Backups"));

    BitBtn1 = new QPushButton(QStringLiteral("Sair"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(strip);
    resize(640, 440);

    connect(Button1, &QPushButton::clicked, this, &TfrmZIP::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmZIP::Button2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmZIP::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmZIP::BitBtn2Click);
    // A double click on a folder moves the list into it.
    connect(cxShellListView, &QTreeView::activated, this, [this](const QModelIndex& index) {
        if (shellModel->isDir(index))
            showFolder(QDir::cleanPath(shellModel->filePath(index)));
    });

    // Opening: the default archive of today, the backup folder made and listed.
    edtArquivo->setText(backup_.defaultArchive(QDate::currentDate()));
    // The folder is made before showFolder so that the list can open on it.
    backup_.createBackupFolder();
    showFolder(backup_.backupFolder());
    pages->setCurrentWidget(backupPage);
    centerOnScreen(this);
}

void TfrmZIP::execute(const QString& database, SafetyArchiver& archiver,
                      const std::function<void()>& closeDataSide,
                      const std::function<void()>& restart, QWidget* parent)
{
    // The data side is closed before the dialog exists and restarted on every way out, including
    // an exception, which is then rethrown.
    closeDataSide();
    QList<KeptDatabase::Entry> kept;
    try {
        TfrmZIP dialog(database, Backup::defaultFolder(), parent);
        dialog.exec();
        // Copied out before the dialog, which lives on this block's stack, is destroyed.
        kept = dialog.keptAside();
    } catch (...) {
        restart();
        throw;
    }
    // Archiving waits until after the restart, with one archive per kept database, named after the
    // database it holds.
    restart();
    // The program is usable again: the replaced database is archived meanwhile.
    for (const KeptDatabase::Entry& entry : kept)
        archiver.archive(entry, Backup::entryName(entry.database));
}

QString TfrmZIP::listedFolder() const
{
    // The view's root index is the folder last given to showFolder.
    return shellModel->filePath(cxShellListView->rootIndex());
}

void TfrmZIP::showFolder(const QString& folder)
{
    // The label shows the folder before the model starts loading it.
    cxShellListViewBeforeNavigation(folder);
    // setRootPath starts watching the folder and returns its index, which becomes the root the
    // view lists.
    cxShellListView->setRootIndex(shellModel->setRootPath(folder));
}

void TfrmZIP::cxShellListViewBeforeNavigation(const QString& folder)
{
    LabelDiretorio->setText(folder);
}

void TfrmZIP::Button1Click()
{
    guarded([this] {
        // Archives to the path in edtArquivo; the dialog closes only when generate answers true.
        if (backup_.generate(edtArquivo->text(), follow(backupMeter)))
            accept();
    });
}

void TfrmZIP::Button2Click()
{
    guarded([this] {
        // SingleSelection allows at most one selected row, so the first selected row is the only
        // one.
        const QModelIndexList chosen = cxShellListView->selectionModel()->selectedRows();
        // With no row selected, the archive path passed on is empty.
        const QString archive = chosen.isEmpty() ? QString() : shellModel->filePath(chosen.first());
        // The path in edtArquivo is passed as well, and kept_ receives the databases this restore
        // replaced.
        if (backup_.restore(archive, edtArquivo->text(), follow(restoreMeter), &kept_))
            accept();
    });
}

void TfrmZIP::BitBtn1Click()
{
    // Closes without a backup or a restore; execute still restarts the data side.
    reject();
}

void TfrmZIP::BitBtn2Click()
{
    // The chooser opens at the folder last confirmed, or at the listed folder before any is
    // confirmed.
    const QString start = browserFolder_.isEmpty() ? listedFolder() : browserFolder_;
    const QString confirmed = chooseFolder(this, start);
    if (!confirmed.isEmpty())
        browserFolder_ = confirmed;
    // A cancelled chooser keeps the last confirmed folder, so the list is shown again at that
    // folder or at the one already listed.
    showFolder(browserFolder_.isEmpty() ? listedFolder() : browserFolder_);
}
