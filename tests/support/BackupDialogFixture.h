/*
 * Gives the backup tests a helper that selects a file in the backup dialog's list, as a user
 * would. It polls the model up to 500 times at 10 ms, about five seconds, until the path shows up
 * directly under the list's root. Then it selects that row.
 */
#pragma once
#include "BackupFixture.h"
#include "WidgetByName.h"

#include "maintenance/ui/BackupFileModel.h"
#include "maintenance/ui/TfrmZIP.h"

#include <QTest>
#include <QTreeView>

class BackupDialogTest : public BackupFixture {
protected:
    // Waits for the list to hold `path` and selects it as the user would.
    static void select(TfrmZIP& dialog, const QString& path)
    {
        const BackupFileModel* files = widget<BackupFileModel>(dialog, "shellModel");
        QTreeView* list = widget<QTreeView>(dialog, "cxShellListView");
        QModelIndex index;
        for (int i = 0; i < 500 && !index.isValid(); ++i) {
            index = files->index(path);
            // A match under any other parent is not a row the list shows, so polling goes on.
            if (!index.isValid() || index.parent() != list->rootIndex())
                index = QModelIndex();
            if (!index.isValid())
                QTest::qWait(10);
        }
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        list->selectionModel()->select(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};
