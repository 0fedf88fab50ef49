#include "storage/Database.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Markers and temporary files of this test program stay apart from any running copy.
    char tmp[] = "/tmp/tesourim-test-XXXXXX";
    if (::mkdtemp(tmp))
        qputenv("TMPDIR", tmp);
    qunsetenv("XDG_RUNTIME_DIR");
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
