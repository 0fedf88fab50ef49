#include "FolderFiles.h"

#include "reports/WorkbookWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WorkbookWriterTest, UnfinishedWorkbookLeavesNoFile)
{
    QTemporaryDir out;
    {
        WorkbookWriter book(out.filePath(QStringLiteral("x.xlsx")));
        ASSERT_TRUE(book.open());
        book.writeText(0, 0, QStringLiteral("a"));
        EXPECT_FALSE(filesIn(out.path()).isEmpty());
    }
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

}  // namespace
