#include "shell/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

QString WindowMarker::markerName(const QString& formName)
{
    // In the user's private runtime folder, where no other user can take the name first.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/T%1-%2").arg(formName).arg(::getuid());
}

bool SistemaAberto(const QString& formName)
{
    QLocalSocket socket;
    socket.connectToServer(WindowMarker::markerName(formName));
    // A live copy accepts at once; a socket file left by a crashed copy refuses the connection.
    const bool open = socket.waitForConnected(1000);
    socket.abort();
    return open;
}

WindowMarker::WindowMarker(const QString& formName) : server_(new QLocalServer)
{
    const QString name = markerName(formName);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // Only a stale marker can be in the way here: the caller asked SistemaAberto first.
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    QObject::connect(server_, &QLocalServer::newConnection, server_, [s = server_] {
        while (QLocalSocket* c = s->nextPendingConnection()) {
            c->disconnectFromServer();
            c->deleteLater();
        }
    });
}

WindowMarker::~WindowMarker()
{
    server_->close();
    delete server_;
}

bool WindowMarker::listening() const
{
    return server_->isListening();
}
