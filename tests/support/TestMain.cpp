#include "TestDesktop.h"

#include "storage/Database.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdio>
#include <stdlib.h>

namespace {
// Each test starts from the test desktop's defaults, whatever the one before set.
class DesktopReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { TestDesktop::installed().reset(); }
};
}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Markers and temporary files of this test program stay apart from any running copy, and no
    // test reaches the user's own autostart folder.
    char tmp[] = "/tmp/tesourim-test-XXXXXX";
    if (!::mkdtemp(tmp)) {
        std::perror("mkdtemp");
        return 1;
    }
    qputenv("TMPDIR", tmp);
    qputenv("XDG_CONFIG_HOME", QByteArray(tmp) + "/config");
    qunsetenv("XDG_RUNTIME_DIR");
    TestDesktop::installed();
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DesktopReset);
    return RUN_ALL_TESTS();
}
