/*
 * Lists a folder's entries with Portuguese column titles and display texts, and leaves every other
 * role and column to QFileSystemModel; FileListColumns formats the sizes and dates.
 */
#include "maintenance/ui/BackupFileModel.h"

#include "base/ui/FileListColumns.h"

BackupFileModel::BackupFileModel(QObject* parent) : QFileSystemModel(parent)
{
    // NoDot drops "." but keeps "..", so a list over this model can step up one folder; hidden
    // files are listed too.
    setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDot | QDir::Hidden);
    // Read-only, so the list cannot rename, move or delete files through the model.
    setReadOnly(true);
}

QVariant BackupFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
            case 0:
                return QStringLiteral("Nome");
            case 1:
                return QStringLiteral("Tamanho");
            case 2:
                return QStringLiteral("Tipo");
            case 3:
                return QStringLiteral("Data de modificação");
        }
    }
    return QFileSystemModel::headerData(section, orientation, role);
}

QVariant BackupFileModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QFileSystemModel::data(index, role);
    switch (index.column()) {
        case 1:
            if (isDir(index))
                return QString();
            return FileListColumns::sizeText(size(index));
        case 2: {
            if (isDir(index))
                return QStringLiteral("Pasta");
            // The type text comes from the upper-cased suffix: "copia.zip" gives "Arquivo ZIP",
            // and a name without a suffix gives "Arquivo".
            const QString suffix = fileInfo(index).suffix().toUpper();
            return suffix.isEmpty() ? QStringLiteral("Arquivo")
                                    : QStringLiteral("Arquivo %1").arg(suffix);
        }
        case 3:
            return FileListColumns::dateText(lastModified(index));
        default:
            return QFileSystemModel::data(index, role);
    }
}
