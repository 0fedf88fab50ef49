/*
 * Makes the program's page addresses openable. A shipped qrc address is mapped to a resource file
 * the way a web server picks one. For the system's browser, every file of the shipped folder is
 * copied into the user's cache so that links between pages keep working there. The resources are
 * registered only when a shipped file is first looked up, and only once per process.
 */
#include "maintenance/HelpPages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// Resources of a static library are registered by hand, outside any namespace.
static void registerHelpResources()
{
    Q_INIT_RESOURCE(ajuda);
}

namespace HelpPages {

namespace {
const QString kResourceFolder = QStringLiteral(":/ajuda");
}

void registerResources()
{
    // A function-local static is initialised exactly once, even when threads race, so the
    // registration runs a single time however often this is called.
    static const bool registered = (registerHelpResources(), true);
    (void)registered;
}

QUrl homePage()
{
    return QUrl(QString::fromLatin1(kHomePageAddress));
}

QUrl forumPage()
{
    return QUrl(QString::fromLatin1(kHomePageAddress) + QStringLiteral("forum"));
}

bool isShipped(const QUrl& address)
{
    return address.scheme() == QLatin1String("qrc");
}

QString shippedFile(const QUrl& address)
{
    if (!isShipped(address))
        return QString();
    registerResources();
    // A qrc address's path already starts with '/'. Prefixing ':' turns it into the resource path:
    // "qrc:/ajuda/forum" becomes ":/ajuda/forum", which has no suffix and so becomes
    // ":/ajuda/forum.html".
    QString path = QLatin1Char(':') + address.path();
    if (path.endsWith(QLatin1Char('/')))
        path += QStringLiteral("index.html");
    else if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".html");
    const QFileInfo file(path);
    // A resource folder also exists, so isFile keeps a folder path from being answered as a page.
    return file.exists() && file.isFile() ? path : QString();
}

QUrl forSystemBrowser(const QUrl& address)
{
    const QString file = shippedFile(address);
    if (file.isEmpty())
        return address;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/tesourim/ajuda");
    if (!QDir().mkpath(folder))
        return address;
    // Every page goes along, so the links between them work in the system's browser too. An older
    // copy is replaced: the pages change with the program.
    QDirIterator pages(kResourceFolder, QDir::Files);
    while (pages.hasNext()) {
        const QString from = pages.next();
        const QString to = folder + QLatin1Char('/') + QFileInfo(from).fileName();
        // QFile::copy does not overwrite an existing file, so the earlier copy is removed first.
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return address;
        // Copies of resource files keep the resources' read-only permissions, so the owner is
        // given write access back.
        QFile::setPermissions(
            to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    QUrl local = QUrl::fromLocalFile(folder + QLatin1Char('/') + QFileInfo(file).fileName());
    // The fragment is carried over so that an anchor still takes the browser to its place in the
    // page.
    local.setFragment(address.fragment());
    return local;
}

}  // namespace HelpPages
