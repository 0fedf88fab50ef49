#include "storage/DeliveredDatabase.h"

#include "storage/Database.h"
#include "base/DatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

static void initSchemaResource()
{
    // The script is compiled into the core library, whose resources are registered by hand.
    Q_INIT_RESOURCE(schema);
}

QStringList deliveredStatements()
{
    initSchemaResource();
    QFile file(QStringLiteral(":/storage/schema/delivered.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(
            QStringLiteral("O roteiro de criação do banco de dados não foi encontrado."));
    QString text;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            text += line + QLatin1Char('\n');
    QStringList out;
    for (const QString& s : text.split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

namespace {
void buildAt(const QString& target, const QStringList& statements, const char* characterSet)
{
    try {
        // A disk that fills up can stop the engine while it writes the new file's first pages:
        // what it left is removed like a file whose tables could not all be made.
        Database::createDatabaseFile(target, characterSet);
        Database db(QStringLiteral("tesourim-create"));
        db.open(target);
        db.transaction().start();
        for (const QString& s : statements) {
            // Tables must exist before the rows that go into them.
            if (s.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) &&
                db.transaction().inTransaction())
                db.transaction().commitRetaining();
            QSqlQuery q(db.connection());
            if (!q.exec(s)) {
                const QString err = q.lastError().databaseText();
                throw DatabaseError(err.isEmpty() ? q.lastError().text() : err);
            }
        }
        db.transaction().commit();
        db.close();
    } catch (...) {
        QFile::remove(target);
        throw;
    }
}
}  // namespace

void createDeliveredDatabase(const QString& path, const char* characterSet)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("O arquivo %1 já existe.").arg(path));
    const QStringList statements = deliveredStatements();
    if (!QFileInfo(path).isAbsolute()) {
        // A database on a server is made in place.
        buildAt(path, statements, characterSet);
        return;
    }
    // A local file is built under another name and takes its own name only when complete, so a
    // first start cut short never leaves a half-made database behind.
    const QString partial = path + QStringLiteral(".novo");
    if (QFileInfo(partial).isFile())
        QFile::remove(partial);
    buildAt(partial, statements, characterSet);
    // The user's accounts are the user's alone.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw DatabaseError(QStringLiteral("Não foi possível criar o arquivo %1.").arg(path));
    }
}
