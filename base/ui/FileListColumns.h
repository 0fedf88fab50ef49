#pragma once
#include <QIdentityProxyModel>

class QDateTime;

// The size and date columns of a folder listing (a QFileSystemModel: name, size, type, date) as
// the program writes them, whatever the system's locale: "12,1 kB" and "13/12/2026 12:26". The
// system's own listing follows the desktop's language ("12.1 KiB", "13 Dec 2026 12:26:12"). A
// folder's type reads "Pasta", which Qt's Portuguese texts leave as "Folder".
class FileListColumns : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit FileListColumns(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString sizeText(qint64 bytes);
    static QString dateText(const QDateTime& moment);
};
