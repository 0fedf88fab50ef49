#include "ChildTest.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

ChildTestResult runChildTest(const QString& name, const QMap<QString, QString>& environment,
                             int timeoutMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + name,
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildTestResult r;
    r.finished = child.waitForFinished(timeoutMs);
    if (!r.finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    r.status = child.exitStatus();
    r.exitCode = child.exitCode();
    r.output = child.readAll();
    return r;
}
