#pragma once
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "shell/Embaralhar.h"
#include "storage/DataModule.h"

#include <gtest/gtest.h>

// A bootstrapped database and a data module over it; `profile` writes the one profile row
// directly (before the record sets read it), its password scrambled as the program stores it.
class ProfileFixture : public ::testing::Test {
protected:
    void SetUp() override { dm.openDatabase(QString()); }

    void profile(const QString& nome, const QString& senha, const QString& ativar,
                 const QString& telefone = QStringLiteral("null"))
    {
        QString scrambled = Embaralhar(senha, kPasswordKey);
        scrambled.replace(QLatin1Char('\''), QStringLiteral("''"));
        db.exec({QStringLiteral("delete from USUARIO"),
                 QStringLiteral("insert into USUARIO (CODIGO, NOME, TELEFONE, SENHA, "
                                "ATIVAR_CONTROLE_USUARIO) values (1, '%1', %2, '%3', %4)")
                     .arg(nome, telefone, scrambled, ativar)});
    }

    TempDatabase db;
    ScriptedPrompter prompter;
    DataModule dm;
};
