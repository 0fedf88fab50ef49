/*
 * Expands the place-holders in page titles and builds the subject line of the ledger printout.
 * expand() splits a title into runs of two or more adjacent tokens and the text between them.
 * labelled() turns each run into a list joined by dots, while bare() replaces each token in the
 * other text with its plain value. Values::current() supplies the machine, user and moment of
 * printing.
 */
#include "reports/ReportTitle.h"

#include "ledger/LedgerStatement.h"
#include "ledger/SelectedMonth.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

ReportTitle::Values ReportTitle::Values::current()
{
    Values v;
    v.machine = QSysInfo::machineHostName();
    // The user name comes from USER, or else from the password entry of the process's user id. If
    // both fail, it stays empty.
    v.user = qEnvironmentVariable("USER");
    if (v.user.isEmpty())
        if (const passwd* pw = getpwuid(getuid()))
            v.user = QString::fromLocal8Bit(pw->pw_name);
    v.printed = QDateTime::currentDateTime();
    return v;
}

namespace {

// Group 1 captures the token's name, which labelled() reads.
const QString kToken =
    QStringLiteral("\\[(Machine Name|User Name|Time Printed|Date Printed|Date & Time Printed)\\]");

QString dateOf(const ReportTitle::Values& v)
{
    return v.printed.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// A place-holder alone in a sentence: its bare value.
QString bare(QString text, const ReportTitle::Values& v)
{
    // Bare times carry seconds, while labelled ones show only hours and minutes.
    const QString time = v.printed.time().toString(QStringLiteral("HH:mm:ss"));
    text.replace(QStringLiteral("[Machine Name]"), v.machine);
    text.replace(QStringLiteral("[User Name]"), v.user);
    text.replace(QStringLiteral("[Date & Time Printed]"), dateOf(v) + QLatin1Char(' ') + time);
    text.replace(QStringLiteral("[Time Printed]"), time);
    text.replace(QStringLiteral("[Date Printed]"), dateOf(v));
    return text;
}

// Place-holders in a row: labelled facts, the moment of printing given once.
QString labelled(const QString& run, const ReportTitle::Values& v)
{
    static const QRegularExpression token(kToken);
    QStringList names;
    for (auto it = token.globalMatch(run); it.hasNext();)
        names << it.next().captured(1);
    const bool date = names.contains(QStringLiteral("Date Printed")) ||
                      names.contains(QStringLiteral("Date & Time Printed"));
    const bool time = names.contains(QStringLiteral("Time Printed")) ||
                      names.contains(QStringLiteral("Date & Time Printed"));
    QStringList parts;
    bool momentGiven = false;
    // Machine and user are labelled at each occurrence. The first date or time token emits the
    // date and/or the time once, and later ones are dropped: "[User Name] [Time Printed] [Date
    // Printed]" gives "Usuário x · dd/MM/yyyy HH:mm".
    for (const QString& name : names) {
        if (name == QLatin1String("Machine Name")) {
            parts << QStringLiteral("Máquina ") + v.machine;
        } else if (name == QLatin1String("User Name")) {
            parts << QStringLiteral("Usuário ") + v.user;
        } else if (!momentGiven) {
            momentGiven = true;
            QStringList moment;
            if (date)
                moment << dateOf(v);
            if (time)
                moment << v.printed.time().toString(QStringLiteral("HH:mm"));
            parts << moment.join(QLatin1Char(' '));
        }
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

QString ReportTitle::expand(const QString& title, const Values& values)
{
    // Two or more tokens separated only by white space form a run, and that white space is
    // consumed with the run.
    static const QRegularExpression run(QStringLiteral("(?:%1)(?:\\s*(?:%1))+").arg(kToken));
    QString out;
    qsizetype from = 0;
    for (auto it = run.globalMatch(title); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text before each run, and after the last one, gets only bare replacement.
        out += bare(title.mid(from, m.capturedStart() - from), values);
        out += labelled(m.captured(), values);
        from = m.capturedEnd();
    }
    return out + bare(title.mid(from), values);
}

QString ReportTitle::ledgerSubject(const SelectedMonth& month, const LedgerFilter& filter)
{
    // Showing everything overrides every other filter.
    if (filter.showAll)
        return QStringLiteral("Todos os lançamentos");
    QString out = QStringLiteral("Mês ") + month.label();
    if (filter.showOverdue)
        out += QStringLiteral(" e contas em aberto de todos os meses");
    if (filter.hideSettled)
        out += QStringLiteral(" · só pendentes");
    // Any other value of kinds adds nothing.
    if (filter.kinds == LedgerFilter::Pay)
        out += QStringLiteral(" · só a pagar");
    else if (filter.kinds == LedgerFilter::Receive)
        out += QStringLiteral(" · só a receber");
    return out;
}
