#pragma once
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "storage/DataModule.h"

#include <QStringList>
#include <gtest/gtest.h>

// A fresh, bootstrapped database with the main window's record sets over it. The database is
// filled through a separate connection before the record sets open.
class DataModuleTest : public ::testing::Test {
protected:
    void open(const QStringList& fixture = {})
    {
        if (!fixture.isEmpty())
            db.exec(fixture);
        dm.openDatabase(QString());
    }
    // The record sets the pages show, the ledger on its first statement (every entry), with no
    // page's or rule's handlers attached.
    void openRecordSets()
    {
        for (RecordSet* rs : {&dm.ibFornecedor, &dm.ibLancFixo, &dm.IbLancamentos, &dm.ibconfig,
                              &dm.ibBanco, &dm.ibBancoLCK, &dm.ibBancoLancamento})
            rs->open();
    }
    int count(const QString& query) const { return db.scalar(query).toInt(); }
    QVariant scalar(const QString& query) const { return db.scalar(query); }

    TempDatabase db;
    ScriptedPrompter prompter;
    DataModule dm;
};

// Counterparties 1 "Ana Souza" and 2 "Bruno Lima"; entries 1-3 in March 2024 on accounts 1 and 2.
inline QStringList smallLedger()
{
    return {
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
        "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Bruno Lima')",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (1, 1, 'P', '2024-03-05', 1234.5, 'Aluguel', 'N', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, HISTORICO, "
        "EFETIVADO, BANCO) values (2, 2, 'R', '2024-03-10', 3000, 'Salário', 'S', 2)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (3, 1, 'P', '2024-03-20', 89.9, 'Conta de luz', 'N', 1)",
        "set generator GEN_TITULOS_ID to 3",
        "set generator GEN_FORNECEDOR_ID to 2",
    };
}
