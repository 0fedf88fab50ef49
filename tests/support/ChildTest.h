#pragma once
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// One test of the running test program, run again in a child process of its own: for faults
// that end the process (a kill in the middle of work) or limits that must not reach the test
// program itself (a file-size limit, a read-only folder seen by another user).
struct ChildTestResult {
    bool finished = false;  // false: still running when the time ran out, and killed
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray output;  // standard output and error together
};

// Who the child runs as: this user, or, when the tests run as root (for whom no folder is
// read-only), the unprivileged user "nobody".
enum class ChildUser { Same, Unprivileged };

// Runs the (usually DISABLED_) test `name` ("Suite.DISABLED_Test") with `environment` added to
// this process's own.
ChildTestResult runChildTest(const QString& name, const QMap<QString, QString>& environment,
                             int timeoutMs = 120000, ChildUser user = ChildUser::Same);

// True when the child runs as another user (see ChildUser): the files it must own are handed
// over with giveToChild.
bool childIsAnotherUser(ChildUser user);
// Makes `path` the child's own (only when it runs as another user).
void giveToChild(const QString& path);
