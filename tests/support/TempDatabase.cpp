/*
 * Builds each test's delivered database in a temporary folder that stands as the program folder,
 * and reads or changes it only through short-lived connections of their own. It also finds a
 * shared test server named in the environment and names new database files for it.
 */
#include "TempDatabase.h"

#include "DatabaseFiles.h"

#include "TestDesktop.h"
#include "storage/DataModule.h"
#include "storage/Database.h"
#include "base/DatabaseError.h"
#include "storage/DeliveredDatabase.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUuid>

TempDatabase::TempDatabase(bool upToDate)
{
    // The executable path is set before the database is made, so the temporary folder is the
    // program folder for everything that follows; the destructor clears it.
    TestDesktop::installed().setExecutablePath(dir_.path() + QStringLiteral("/tesourim"));
    createDeliveredDatabase(path());
    if (upToDate) {
        DataModule dm;
        // Opened with an empty path and bootstrapped, as a first start would, then dropped at the
        // end of this block.
        dm.openDatabase(QString());
        dm.runBootstrap();
    }
}

TempDatabase::~TempDatabase()
{
    TestDesktop::installed().setExecutablePath(QString());
}

void TempDatabase::exec(const QStringList& statements) const
{
    DatabaseFiles::run(path(), statements);
}

QVariant TempDatabase::scalar(const QString& query) const
{
    // A unique connection name keeps this from clashing with other connections open at the same
    // time.
    Database db(QStringLiteral("tempdb-scalar-") + QUuid::createUuid().toString());
    db.open(path());
    QSqlQuery q(db.connection());
    if (!q.exec(query))
        throw DatabaseError(query + QStringLiteral(": ") + q.lastError().text());
    // A query with no rows gives a null QVariant, while a failing query throws instead.
    if (!q.next())
        return QVariant();
    QVariant v = q.value(0);
    // Fixed-length texts come back padded by the driver.
    if (!v.isNull() && v.typeId() == QMetaType::QString) {
        QString t = v.toString();
        // A fixed-length 'P' read back as "P  " is returned as "P".
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        v = t;
    }
    return v;
}

QString testServerPrefix()
{
    const QByteArray host = qgetenv("TESOURIM_TEST_SERVER");
    if (host.isEmpty())
        return QString();
    QTcpSocket s;
    // The server counts only if it answers on port 3050 within two seconds; otherwise the result
    // is empty.
    s.connectToHost(QString::fromLatin1(host), 3050);
    if (!s.waitForConnected(2000))
        return QString();
    return QString::fromLatin1(host) + QLatin1Char(':');
}

QString testServerFolder()
{
    const QByteArray f = qgetenv("TESOURIM_TEST_SERVER_DIR");
    return f.isEmpty() ? QStringLiteral("/tmp/tesourim-server-tests") : QString::fromLocal8Bit(f);
}

QString newTestServerFile(const QString& stem)
{
    // Id128 gives 32 hex digits without braces, so each call makes a new name.
    return testServerFolder() + QLatin1Char('/') + stem + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
}
