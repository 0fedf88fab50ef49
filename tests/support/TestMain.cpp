#include "TestDesktop.h"

#include "storage/Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each test starts from the test desktop's defaults, whatever the one before set.
class DesktopReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { TestDesktop::installed().reset(); }
};
const char kPrefix[] = "tesourim-test-";

// The temporary folder of a test program that ended without removing its own (killed, or
// crashed): named with its process id, owned by this user, and that process is gone.
void removeLeftovers(const QString& base)
{
    const QDir dir(base);
    const QStringList names =
        dir.entryList({QLatin1String(kPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString pid = name.mid(int(sizeof kPrefix - 1)).section(QLatin1Char('-'), 0, 0);
        bool ok = false;
        const pid_t id = pid_t(pid.toInt(&ok));
        if (!ok || id <= 0)
            continue;
        struct stat st {};
        const QString path = dir.filePath(name);
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        if (::kill(id, 0) == 0 || errno != ESRCH)
            continue;
        QDir(path).removeRecursively();
    }
}

QString ownFolder;

void removeOwnFolder()
{
    if (!ownFolder.isEmpty())
        QDir(ownFolder).removeRecursively();
    ownFolder.clear();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Markers and temporary files of this test program stay apart from any running copy, and no
    // test reaches the user's own autostart folder.
    // The folder is made under the temporary folder this program was given and removed at the
    // end, whatever the tests' outcome; one left by a program that was killed is removed by the
    // next one.
    const QString base = QDir::tempPath();
    removeLeftovers(base);
    QByteArray name =
        QFile::encodeName(base) + '/' + kPrefix + QByteArray::number(::getpid()) + "-XXXXXX";
    char* tmp = name.data();
    if (!::mkdtemp(tmp)) {
        std::perror("mkdtemp");
        return 1;
    }
    ownFolder = QFile::decodeName(tmp);
    std::atexit(removeOwnFolder);
    qputenv("TMPDIR", tmp);
    qputenv("XDG_CONFIG_HOME", QByteArray(tmp) + "/config");
    qunsetenv("XDG_RUNTIME_DIR");
    TestDesktop::installed();
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DesktopReset);
    const int status = RUN_ALL_TESTS();
    removeOwnFolder();
    return status;
}
