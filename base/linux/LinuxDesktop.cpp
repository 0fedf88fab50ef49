#include "base/linux/LinuxDesktop.h"

#include "base/linux/AutostartEntry.h"
#include "base/linux/ChildWatch.h"
#include "base/linux/DbusNotifications.h"
#include "base/linux/PrivateFolder.h"
#include "base/linux/SystemPath.h"
#include "base/linux/TerminationWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

LinuxDesktop::LinuxDesktop(std::function<bool()> notificationAreaProbe)
    : notificationAreaProbe_(std::move(notificationAreaProbe))
{
}

LinuxDesktop::~LinuxDesktop() = default;

void LinuxDesktop::blockTerminationSignals()
{
    TerminationWatch::blockInAllThreads();
}

QString LinuxDesktop::executablePath() const
{
    // Read as bytes: a folder whose name is not UTF-8 stays reachable (see SystemPath).
    const QString path = SystemPath::executable();
    if (!path.isEmpty() || !QCoreApplication::instance())
        return path;
    return QCoreApplication::applicationFilePath();
}

namespace {
// An installed program (by `cmake --install` or its Debian package) has its desktop entry in the
// share folder beside its bin folder. Its folder holds no data, even when writable (root, or an
// install into the user's own prefix).
bool isInstalled(const QString& folder)
{
    return QFileInfo::exists(folder + QStringLiteral("/../share/applications/tesourim.desktop"));
}
}  // namespace

QString LinuxDesktop::dataFolder() const
{
    // Beside the executable; when that folder is not writable (a system-wide install), the
    // program is installed, or the folder's name is not UTF-8 (the database engine cannot open
    // a file there), in the user's own data folder, which only the user may enter.
    QString folder = programFolder();
    if (isInstalled(folder) || ::access(QFile::encodeName(folder).constData(), W_OK) != 0 ||
        !SystemPath::isText(SystemPath::bytes(folder))) {
        QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QByteArray homeBytes = qgetenv("HOME");
        if (!SystemPath::isText(homeBytes) && !qEnvironmentVariableIsSet("XDG_DATA_HOME"))
            home = SystemPath::usable(homeBytes + "/.local/share");
        if (home.isEmpty())
            home = QDir::homePath() + QStringLiteral("/.local/share");
        folder = home + QStringLiteral("/tesourim/");
        const QByteArray name = QFile::encodeName(folder);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0) {
            QDir().mkpath(home);
            ::mkdir(name.constData(), 0700);
        } else if (S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) != 0) {
            // Made open by an earlier version: the database and its backups are this user's.
            ::chmod(name.constData(), 0700);
        }
    }
    return folder;
}

QString LinuxDesktop::runtimeFolder() const
{
    // The session's runtime folder when it is really private; otherwise a folder of our own in
    // the temporary folder, which another user may have made first under that name.
    QStringList candidates;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && PrivateFolder::isPrivate(runtime))
        return runtime;
    candidates << QDir::tempPath() + QStringLiteral("/tesourim-runtime-%1").arg(::getuid());
    candidates << QDir::homePath() + QStringLiteral("/.cache/tesourim-runtime");
    return PrivateFolder::firstOf(candidates);
}

QString LinuxDesktop::engineLockFolder() const
{
    QStringList candidates;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')))
        candidates << runtime + QStringLiteral("/tesourim-firebird");
    candidates << QStringLiteral("/tmp/tesourim-firebird-%1").arg(::getuid());
    candidates << QDir::homePath() + QStringLiteral("/.cache/tesourim-firebird");
    return PrivateFolder::firstOf(candidates);
}

QString LinuxDesktop::markerPath(const QString& name) const
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/%1-%2").arg(name).arg(::getuid());
}

namespace {
// What a second copy writes to the marker to bring the running copy forward. A bare connection
// (markerHeld) only asks whether the marker is held.
const QByteArray kComeForward = QByteArrayLiteral("raise\n");
}  // namespace

bool LinuxDesktop::reachMarker(const QString& name, const QByteArray& request) const
{
    const QString path = markerPath(name);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    // A live copy accepts at once; a socket file left by a crashed copy refuses the connection.
    if (!socket.waitForConnected(1000))
        return false;
    if (request.isEmpty()) {
        socket.abort();
        return true;
    }
    socket.write(request);
    const bool sent = socket.waitForBytesWritten(1000) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}

bool LinuxDesktop::markerHeld(const QString& name) const
{
    return reachMarker(name, QByteArray());
}

bool LinuxDesktop::callMarker(const QString& name) const
{
    return reachMarker(name, kComeForward);
}

std::unique_ptr<QObject> LinuxDesktop::holdMarker(const QString& name,
                                                  std::function<void()> onCalled)
{
    const QString path = markerPath(name);
    if (path.isEmpty())
        return nullptr;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // Only a stale marker can be in the way here: the caller asked markerHeld first.
        QLocalServer::removeServer(path);
        if (!server->listen(path))
            return nullptr;
    }
    QLocalServer* s = server.get();
    QObject::connect(s, &QLocalServer::newConnection, s, [s, onCalled] {
        while (QLocalSocket* c = s->nextPendingConnection()) {
            // The caller may write its request and leave at once: what it wrote is still read.
            auto answered = std::make_shared<bool>(false);
            auto readRequest = [s, c, onCalled, answered] {
                if (*answered || !c->canReadLine())
                    return;
                *answered = true;
                const bool comeForward = c->readLine() == kComeForward;
                c->disconnectFromServer();
                // Run after this socket's handling ends: the window may open a dialog of its own.
                if (comeForward && onCalled)
                    QMetaObject::invokeMethod(s, onCalled, Qt::QueuedConnection);
            };
            QObject::connect(c, &QLocalSocket::readyRead, c, readRequest);
            QObject::connect(c, &QLocalSocket::disconnected, c, [c, readRequest] {
                readRequest();
                c->deleteLater();
            });
            readRequest();
        }
    });
    return server;
}

void LinuxDesktop::watchTermination(std::function<void()> handler)
{
    terminationHandler_ = std::move(handler);
    if (!terminationHandler_) {
        terminationWatch_.reset();
        return;
    }
    if (!terminationWatch_) {
        terminationWatch_ = std::make_unique<TerminationWatch>();
        QObject::connect(terminationWatch_.get(), &TerminationWatch::requested,
                         terminationWatch_.get(), [this] {
                             if (terminationHandler_)
                                 terminationHandler_();
                         });
    }
}

bool LinuxDesktop::launch(const QString& program, const QStringList& arguments,
                          std::function<void(int exitStatus)> finished)
{
    if (!children_)
        children_ = std::make_unique<ChildWatch>();
    return children_->start(program, arguments, std::move(finished));
}

bool LinuxDesktop::openUrl(const QUrl& url, std::function<void(bool opened)> outcome)
{
    const bool started =
        url.isValid() &&
        launch(QStringLiteral("xdg-open"),
               {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)},
               outcome ? std::function<void(int)>([outcome](int status) { outcome(status == 0); })
                       : std::function<void(int)>());
    if (!started && outcome)
        outcome(false);
    return started;
}

bool LinuxDesktop::hasNotificationArea() const
{
    return notificationAreaProbe_ && notificationAreaProbe_();
}

Notifications& LinuxDesktop::notifications()
{
    if (!notifications_)
        notifications_ = std::make_unique<DbusNotifications>(QDBusConnection::sessionBus());
    return *notifications_;
}

bool LinuxDesktop::writeAutostart()
{
    return AutostartEntry::write(programFolder() + QStringLiteral("tesourim"));
}

bool LinuxDesktop::removeAutostart()
{
    return AutostartEntry::remove();
}

bool LinuxDesktop::hasAutostart() const
{
    return AutostartEntry::exists();
}
