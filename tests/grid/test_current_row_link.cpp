#include "DataModuleFixture.h"

#include "base/Abort.h"
#include "grid/CurrentRowLink.h"
#include "grid/GroupingModel.h"
#include "storage/RecordSetModel.h"

#include <QItemSelectionModel>

// The view's current row and the record set's meet through a grouping in between.
TEST_F(DataModuleTest, CurrentRowLinkMapsThroughTheGrouping)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = dm.IbLancamentos;
    RecordSetModel m(rs);
    GroupingModel grouping;
    grouping.setSourceModel(&m);
    grouping.setGroupColumn(m.columnOf("LCK_TIPO"));
    QItemSelectionModel view(&grouping);
    CurrentRowLink link(m.currentRowSelection(), &view);
    auto viewRow = [&] { return grouping.sourceRow(view.currentIndex()); };
    EXPECT_EQ(viewRow(), 0);

    rs.last();
    EXPECT_EQ(viewRow(), 2);
    EXPECT_TRUE(view.currentIndex().parent().isValid());  // inside its group

    const QModelIndex second = grouping.mapFromSource(m.index(1, m.columnOf("HISTORICO")));
    view.setCurrentIndex(second, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(rs.recNo(), 1);
    view.setCurrentIndex(grouping.groupIndex(0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(rs.recNo(), 1);  // a group row stands for no entry

    // A row that cannot be posted holds the record set, and the view goes back to it.
    rs.beforePost = [](RecordSet&) { throw Abort(); };
    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("HISTORICO")), QStringLiteral("novo")));
    view.setCurrentIndex(grouping.mapFromSource(m.index(0, 0)),
                         QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_EQ(viewRow(), 1);
}
