#include "storage/DataModule.h"

#include "shell/ProgramFolder.h"
#include "storage/Bootstrap.h"
#include "storage/DeliveredDatabase.h"

#include <QFileInfo>

DataModule::DataModule()
    : IBDatabase(QStringLiteral("IBDatabase")),
      IBTransaction1(IBDatabase.transaction()),
      ibSQLExec(IBDatabase, QStringLiteral("ibSQLExec"))
{
}

DataModule::~DataModule()
{
    ibSQLExec.close();
    IBDatabase.close();
}

QString DataModule::localDatabasePath()
{
    return ProgramFolder::dataFolder() + QStringLiteral("DIVIDAS.GDB");
}

void DataModule::openDatabase(const QString& edtServidor)
{
    IBDatabase.close();
    const bool local = edtServidor.trimmed().isEmpty();
    const QString name = local ? localDatabasePath() : edtServidor;
    // A fresh install has no database yet: the first start makes the delivered one.
    if (local && !QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
        createDeliveredDatabase(name);
    IBDatabase.open(name);
}

void DataModule::runBootstrap()
{
    Bootstrap(IBDatabase, ibSQLExec).run();
}
