/*
 * Runs one test of this same test program again in a child process, adds environment variables and
 * collects the exit state and merged output. When the tests run as root and an unprivileged child
 * is asked for, the child is started through setpriv as the "nobody" user with its groups cleared.
 * giveToChild hands that user the files it needs.
 */
#include "ChildTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
}

bool childIsAnotherUser(ChildUser user)
{
    return user == ChildUser::Unprivileged && ::geteuid() == 0;
}

void giveToChild(const QString& path)
{
    // Only root can change the owner here. A failed chown is just warned about.
    if (::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
        qWarning("chown %s failed", qPrintable(path));
}

ChildTestResult runChildTest(const QString& name, const QMap<QString, QString>& environment,
                             int timeoutMs, ChildUser user)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The flag for disabled tests is what lets a DISABLED_ test named in the filter run.
    QStringList arguments{QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=") + name,
                          QStringLiteral("--gtest_also_run_disabled_tests")};
    if (childIsAnotherUser(user))
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                                QStringLiteral("--regid=%1").arg(kNobody),
                                QStringLiteral("--clear-groups")} +
                    arguments;
    // Under setpriv, the program path stays in the arguments as the command setpriv runs.
    // Otherwise it is taken off and started itself.
    const QString program =
        childIsAnotherUser(user) ? QStringLiteral("setpriv") : arguments.takeFirst();
    child.start(program, arguments);
    ChildTestResult r;
    r.finished = child.waitForFinished(timeoutMs);
    // After a timeout the child is killed and waited for, so its exit state and output are read
    // from a finished process.
    if (!r.finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    r.status = child.exitStatus();
    r.exitCode = child.exitCode();
    r.output = child.readAll();
    return r;
}
