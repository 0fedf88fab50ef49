#include "TempDatabase.h"

#include "storage/Database.h"

#include <QFile>
#include <gtest/gtest.h>

// The engine's page cache follows the size of a large database file, within its cap; a file the
// default cache holds keeps the engine's default.
TEST(EngineCache, SizedForTheDatabaseFile)
{
    TempDatabase db;
    const qint64 page = 8192;
    struct Size {
        qint64 bytes;
        int pages;
    };
    const Size sizes[] = {
        {40 << 20, int((40 << 20) / page)},
        {42 << 20, int((40 << 20) / page)},  // within an eighth: left as it was
        {Database::kMaxCacheBytes * 2, int(Database::kMaxCacheBytes / page)},
    };
    for (const Size& s : sizes) {
        // Room at the end of the file that the database does not use yet, as after a delete.
        ASSERT_TRUE(QFile::resize(db.path(), s.bytes));
        Database conn(QStringLiteral("cache-check"));
        conn.open(db.path());
        EXPECT_EQ(
            conn.selectValue(QStringLiteral("select MON$PAGE_BUFFERS from MON$DATABASE")).toInt(),
            s.pages)
            << s.bytes;
        conn.close();
    }
    EXPECT_EQ(Database::storedCachePages(db.path()), int(Database::kMaxCacheBytes / page));

    TempDatabase small;
    Database::sizeCache(small.path());
    EXPECT_EQ(Database::storedCachePages(small.path()), 0);
}
