#include "storage/DeliveredDatabase.h"

#include "storage/Database.h"
#include "storage/DatabaseError.h"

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
        throw DatabaseError(QStringLiteral("O roteiro de criação do banco de dados não foi encontrado."));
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

void createDeliveredDatabase(const QString& path)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("O arquivo %1 já existe.").arg(path));
    const QStringList statements = deliveredStatements();
    Database::createDatabaseFile(path);
    try {
        Database db(QStringLiteral("tesourim-create"));
        db.open(path);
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
        QFile::remove(path);
        throw;
    }
}
