/*
 * A pass-through proxy that changes only the display text of a file-system listing: sizes and
 * dates get a fixed format, and folders get "Pasta" as their type. Other roles and columns, any
 * other source model, and invalid indexes go through unchanged.
 */
#include "base/ui/FileListColumns.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

FileListColumns::FileListColumns(QObject* parent) : QIdentityProxyModel(parent)
{
}

QVariant FileListColumns::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
        case 1:
            // Folders show an empty size cell.
            return files->isDir(source) ? QString() : sizeText(files->size(source));
        case 2:
            // Qt's Portuguese texts leave a folder's type in English.
            return files->isDir(source) ? QStringLiteral("Pasta")
                                        : QIdentityProxyModel::data(index, role);
        case 3:
            return dateText(files->lastModified(source));
        default:
            return QIdentityProxyModel::data(index, role);
    }
}

QString FileListColumns::sizeText(qint64 bytes)
{
    // Uses 1024-based units with one decimal and a decimal comma: 12390 bytes is 12390/1024 ≈
    // 12.0996, shown as "12,1 kB".
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString FileListColumns::dateText(const QDateTime& moment)
{
    // An invalid moment gives an empty cell.
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}
