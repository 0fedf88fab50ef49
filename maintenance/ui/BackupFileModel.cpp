#include "maintenance/ui/BackupFileModel.h"

BackupFileModel::BackupFileModel(QObject* parent) : QFileSystemModel(parent)
{
    setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDot | QDir::Hidden);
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
