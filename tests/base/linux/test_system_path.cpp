/*
 * Checks that a folder whose name is Latin-1 bytes, not valid text, can still be reached.
 * SystemPath::usable turns those bytes into a QString that QFile and QDir can open, bytes gives
 * the exact bytes back, and shown gives a readable name. Text paths pass through all three
 * unchanged.
 */
#include "DesktopTestHelpers.h"

#include "base/linux/SystemPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(SystemPathTest, AFolderNamedInLatin1IsReachedAndShownByItsOwnBytes)
{
    QTemporaryDir dir;
    const BytesFolder made(QFile::encodeName(dir.path()) +
                           "/Finan\xe7"
                           "as");
    ASSERT_TRUE(made.made());
    const QByteArray& folder = made.path();
    EXPECT_FALSE(SystemPath::isText(folder));
    EXPECT_TRUE(SystemPath::isText(QFile::encodeName(dir.path() + QStringLiteral("/Finanças"))));

    // Qt's own decoding loses the folder: its name comes back as other bytes.
    EXPECT_NE(QFile::encodeName(QFile::decodeName(folder)), folder);

    const QString file = SystemPath::usable(folder + "/DIVIDAS.GDB");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write("dados");
    }
    // The file was created through the usable name and is found at the raw byte path, so both name
    // the same file.
    EXPECT_EQ(::access((folder + "/DIVIDAS.GDB").constData(), F_OK), 0);
    EXPECT_EQ(SystemPath::bytes(file), folder + "/DIVIDAS.GDB");
    EXPECT_EQ(SystemPath::shown(file), dir.path() + QStringLiteral("/Finanças/DIVIDAS.GDB"));
    // The same folder is held once, and its entries list through it.
    EXPECT_EQ(SystemPath::usable(folder + "/outro"), QFileInfo(file).path() + "/outro");
    // Listing through the usable folder path finds the file, so the mapping serves whole folders
    // and not only single files.
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{"DIVIDAS.GDB"});

    // Text paths stay as they are.
    const QString plain = dir.path() + QStringLiteral("/Finanças/x");
    EXPECT_EQ(SystemPath::usable(QFile::encodeName(plain)), plain);
    EXPECT_EQ(SystemPath::bytes(plain), QFile::encodeName(plain));
    EXPECT_EQ(SystemPath::shown(plain), plain);
}
