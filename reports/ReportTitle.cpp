#include "reports/ReportTitle.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

ReportTitle::Values ReportTitle::Values::current()
{
    Values v;
    v.machine = QSysInfo::machineHostName();
    v.user = qEnvironmentVariable("USER");
    if (v.user.isEmpty())
        if (const passwd* pw = getpwuid(getuid()))
            v.user = QString::fromLocal8Bit(pw->pw_name);
    v.printed = QDateTime::currentDateTime();
    return v;
}

QString ReportTitle::expand(const QString& title, const Values& values)
{
    const QString date = values.printed.date().toString(QStringLiteral("dd/MM/yyyy"));
    const QString time = values.printed.time().toString(QStringLiteral("HH:mm:ss"));
    QString out = title;
    out.replace(QStringLiteral("[Machine Name]"), values.machine);
    out.replace(QStringLiteral("[User Name]"), values.user);
    out.replace(QStringLiteral("[Date & Time Printed]"), date + QLatin1Char(' ') + time);
    out.replace(QStringLiteral("[Time Printed]"), time);
    out.replace(QStringLiteral("[Date Printed]"), date);
    return out;
}
