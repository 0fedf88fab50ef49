/*
 * Runs a private Firebird server for one test. The constructor checks for root, the server
 * program, the firebird user and the user database, and records the first missing one as the
 * reason it cannot run. It then builds a server root in a temporary folder: links to the system's
 * shared files, its own configuration on a free local port, and a copy of the user database.
 * start() launches the server as the firebird user over that root and waits for the port. stop(),
 * freeze() and thaw() signal the running process.
 */
#include "PrivateServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {
// Fixed locations of the system's Firebird 3.0 server, its shared files and its user database.
const char kServer[] = "/usr/sbin/firebird";
const char kSystemRoot[] = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char kSecurity[] = "/var/lib/firebird/3.0/system/security3.fdb";

// Gets a free local port by listening on port 0. The probe closes on return, leaving the port for
// the server; 0 means none was found, which the constructor treats as unavailable.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool listening(int port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return s.waitForConnected(200);
}

// Hands a file or folder to the server's user so the server, running as that user, can write it;
// this needs root, which the constructor checks first.
void giveToFirebird(const QString& path, const passwd* user)
{
    if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
        qWarning("chown %s failed", qPrintable(path));
}
}  // namespace

PrivateServer::PrivateServer() : root_(QStringLiteral("/tmp/tesourim-servidor-XXXXXX"))
{
    const passwd* firebird = ::getpwnam("firebird");
    // The checks run in order and only the first failure is recorded; any reason makes start()
    // return false at once.
    if (::geteuid() != 0)
        unavailable_ = QStringLiteral("a server of its own needs root");
    else if (!QFileInfo(QString::fromLatin1(kServer)).isExecutable() || !firebird)
        unavailable_ = QStringLiteral("no Firebird server installed");
    else if (!root_.isValid() || !QFileInfo::exists(QString::fromLatin1(kSecurity)))
        unavailable_ = QStringLiteral("no folder or user database for the server");
    if (!unavailable_.isEmpty())
        return;

    const QString root = root_.path();
    // The temporary folder starts owner-only; opening it for reading and traversal lets the
    // firebird user reach the files inside.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    const QDir system(QString::fromLatin1(kSystemRoot));
    // These are links to the system's libraries, messages and plugins, while the configuration and
    // user database below are private copies.
    for (const char* part : {"UDF", "firebird.msg", "intl", "lib", "plugins", "plugins.conf",
                             "fbtrace.conf", "databases.conf"})
        QFile::link(system.filePath(QString::fromLatin1(part)),
                    root + QLatin1Char('/') + QString::fromLatin1(part));
    port_ = freePort();
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (port_ == 0 || !conf.open(QIODevice::WriteOnly)) {
        unavailable_ = QStringLiteral("no port or configuration for the server");
        return;
    }
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                              "UdfAccess = None\nSecurityDatabase = %2/security3.fdb\n")
                   .arg(port_)
                   .arg(root)
                   .toLocal8Bit());
    conf.close();
    QFile::copy(QString::fromLatin1(kSecurity), root + QStringLiteral("/security3.fdb"));
    QDir().mkdir(root + QStringLiteral("/lock"));
    QDir().mkdir(root + QStringLiteral("/dados"));
    for (const char* own : {"security3.fdb", "lock", "dados"})
        giveToFirebird(root + QLatin1Char('/') + QString::fromLatin1(own), firebird);
}

PrivateServer::~PrivateServer()
{
    // Stopping here keeps the server from running on after its folder is removed.
    stop();
}

bool PrivateServer::start()
{
    if (!unavailable_.isEmpty())
        return false;
    // A server already running is ended first, so start() can be called again after stop() or
    // freeze().
    stop();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD points the server at the private root, with its own firebird.conf and user
    // database. FIREBIRD_LOCK gives it its own lock folder, keeping it apart from the shared
    // server.
    env.insert(QStringLiteral("FIREBIRD"), root_.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root_.path() + QStringLiteral("/lock"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=firebird"), QStringLiteral("--regid=firebird"),
                    QStringLiteral("--init-groups"), QString::fromLatin1(kServer)});
    if (!process_.waitForStarted(5000))
        return false;
    // Polls up to 100 times, each a connect attempt of up to 200 ms and a 100 ms pause, so about
    // 10 to 30 seconds. A server that exits early ends the wait, and its merged output is logged.
    for (int i = 0; i < 100; ++i) {
        if (listening(port_))
            return true;
        if (process_.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    qWarning("private server did not start: %s", process_.readAll().constData());
    return false;
}

void PrivateServer::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // A stopped process does not act on SIGTERM until continued, so it is thawed first; otherwise
    // the wait would run out and only the kill would end it.
    thaw();
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void PrivateServer::freeze()
{
    if (process_.state() != QProcess::NotRunning)
        ::kill(pid_t(process_.processId()), SIGSTOP);
}

void PrivateServer::thaw()
{
    if (process_.state() != QProcess::NotRunning)
        ::kill(pid_t(process_.processId()), SIGCONT);
}

QString PrivateServer::databaseName(const QString& file) const
{
    return QStringLiteral("127.0.0.1/%1:%2/dados/%3").arg(port_).arg(root_.path(), file);
}
