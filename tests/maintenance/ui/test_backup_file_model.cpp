/*
 * Checks that BackupFileModel, the file model behind the backup list, shows its size, type and
 * date columns in Portuguese whatever the system locale.
 */
#include "maintenance/ui/BackupFileModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The backup list speaks Portuguese whatever the system's language: headers, sizes, types and
// dates.
TEST(BackupFileModelTest, ListsSizesTypesAndDatesInPortuguese)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("antigos")));
    // A fixed modification time lets the date column be compared exactly.
    const QDateTime moment(QDate(2026, 12, 13), QTime(6, 52));
    for (const auto& [name, size] :
         {std::pair{"Tesourim13 12 2026.zip", 2 * 1024 * 1024}, std::pair{"LEIAME", 10}}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        // The time is set only after the flush, which keeps the chosen modification time in place.
        file.flush();  // a later write would date the file anew
        ASSERT_TRUE(file.setFileTime(moment, QFileDevice::FileModificationTime));
    }
    BackupFileModel files;
    const QModelIndex root = files.setRootPath(folder.path());
    // The model fills its rows asynchronously, so QTRY_COMPARE polls for them. The two files, the
    // folder and the ".." entry make 4 rows.
    QTRY_COMPARE(files.rowCount(root), 4);  // with ".." to go up
    auto cells = [&](const QString& name) {
        const QModelIndex i = files.index(folder.filePath(name));
        QStringList out;
        // Columns 1 to 3 hold size, type and date; the name column is skipped.
        for (int c = 1; c < 4; ++c)
            out << files.index(i.row(), c, root).data().toString();
        return out;
    };
    EXPECT_EQ(cells(QStringLiteral("Tesourim13 12 2026.zip")),
              QStringList({"2,0 MB", "Arquivo ZIP", "13/12/2026 06:52"}));
    EXPECT_EQ(cells(QStringLiteral("LEIAME")).mid(0, 2), QStringList({"10 bytes", "Arquivo"}));
    // A folder shows an empty size.
    EXPECT_EQ(cells(QStringLiteral("antigos")).mid(0, 2), QStringList({"", "Pasta"}));
}
