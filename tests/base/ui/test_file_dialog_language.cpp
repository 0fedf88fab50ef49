#include "base/ui/FileDialogLanguage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A file dialog Qt opens by itself (the print dialog's file chooser, the folder browser) lists
// sizes and dates as the program writes them, whatever the system's language.
TEST(FileDialogLanguageTest, EveryFileDialogListsSizesAndDatesTheBrazilianWay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Pasta")));
    QFile file(folder.filePath(QStringLiteral("maio.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1536, 'x'));
    const QDateTime moment(QDate(2026, 12, 13), QTime(6, 52));
    file.flush();  // a later write would date the file anew
    ASSERT_TRUE(file.setFileTime(moment, QFileDevice::FileModificationTime));
    file.close();

    FileDialogLanguage::install();
    FileDialogLanguage::install();  // once is enough; a second call changes nothing
    QFileDialog dialog(nullptr, QStringLiteral("Abrir"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_NE(dialog.proxyModel(), nullptr);
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    auto row = [list](const QString& name) {
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
            if (list->model()->index(r, 0, list->rootIndex()).data().toString() == name)
                return r;
        return -1;
    };
    QTRY_VERIFY(row(QStringLiteral("maio.xlsx")) >= 0 && row(QStringLiteral("Pasta")) >= 0);
    auto cell = [list](int r, int c) {
        return list->model()->index(r, c, list->rootIndex()).data().toString();
    };
    const int f = row(QStringLiteral("maio.xlsx"));
    EXPECT_EQ(cell(f, 1), "1,5 kB");
    EXPECT_EQ(cell(f, 3), "13/12/2026 06:52");
    // A folder has no size, and its type is said in Portuguese.
    EXPECT_EQ(cell(row(QStringLiteral("Pasta")), 1), "");
    EXPECT_EQ(cell(row(QStringLiteral("Pasta")), 2), "Pasta");
    dialog.reject();
}
