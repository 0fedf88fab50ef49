/*
 * Asks for the path of a spreadsheet export through a non-native Qt save dialog that lists only
 * .xlsx files, starting from a proposed path when one is given.
 */
#include "reports/ui/WorkbookSaveDialog.h"

#include "base/ui/FileListColumns.h"

#include <QFileDialog>
#include <QFileInfo>

QString WorkbookSaveDialog::ask(QWidget* parent, const QString& proposed)
{
    QFileDialog dialog(parent, QStringLiteral("Salvar planilha"));
    dialog.setObjectName(QStringLiteral("workbookSaveDialog"));
    // Qt's own dialog, in the program's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent, so the column proxy is freed with the dialog when this
    // function returns.
    dialog.setProxyModel(new FileListColumns(&dialog));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Documento do Excel (*.xlsx)"));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // An empty proposal leaves the dialog in its default folder with no name filled in.
    if (!proposed.isEmpty()) {
        const QFileInfo file(proposed);
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
    }
    // The dialog's default suffix has already added ".xlsx" to a name typed without a suffix.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}
