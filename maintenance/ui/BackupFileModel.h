#pragma once
#include <QFileSystemModel>

// The files and folders of one folder as the backup dialog lists them: name, size, type and
// date, with the column titles, the sizes ("12,1 kB"), the types ("Pasta", "Arquivo ZIP") and the
// dates ("13/12/2026 12:26") in Portuguese.
class BackupFileModel : public QFileSystemModel {
    Q_OBJECT
public:
    explicit BackupFileModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};
