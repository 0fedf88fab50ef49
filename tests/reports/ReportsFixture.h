#pragma once
#include "ScriptedPrompter.h"
#include "TempDatabase.h"
#include "TestDesktop.h"

#include "ledger/Ledger.h"
#include "storage/DataModule.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Seven entries of May 2024 over two counterparties and two types, in date order (code n is
// record n), and one entry of June. Entry 6 names a counterparty and an account that do not
// exist, so its looked-up names are empty.
inline QStringList reportRows()
{
    QStringList rows{
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
        "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Bruno Lima')",
        "set generator GEN_FORNECEDOR_ID to 2",
    };
    struct E {
        int code, counterparty;
        const char *type, *date, *pay, *receive, *history, *settled, *bank;
    };
    const E entries[] = {
        {1, 1, "P", "2024-05-02", "1234.5", "null", "Aluguel", "N", "1"},
        {2, 2, "R", "2024-05-05", "null", "3000", "Salário", "S", "1"},
        {3, 1, "P", "2024-05-09", "89.9", "null", "Conta de luz", "N", "1"},
        {4, 2, "R", "2024-05-12", "null", "250", "Consultoria", "N", "1"},
        {5, 1, "P", "2024-05-20", "45.1", "null", "Padaria", "N", "1"},
        {6, 77, "P", "2024-05-25", "10", "null", "Sem cadastro", "N", "null"},
        {7, 2, "P", "2024-05-28", "300", "null", "Mercado", "S", "1"},
        {8, 1, "P", "2024-06-03", "999", "null", "Junho", "N", "1"},
    };
    for (const E& e : entries)
        rows << QStringLiteral(
                    "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                    "VALOR_RECEBIDO, HISTORICO, EFETIVADO, BANCO) values (%1, %2, '%3', "
                    "'%4', %5, %6, '%7', '%8', %9)")
                    .arg(e.code)
                    .arg(e.counterparty)
                    .arg(QString::fromLatin1(e.type), QString::fromLatin1(e.date),
                         QString::fromLatin1(e.pay), QString::fromLatin1(e.receive),
                         QString::fromUtf8(e.history), QString::fromLatin1(e.settled),
                         QString::fromLatin1(e.bank));
    rows << "set generator GEN_TITULOS_ID to 8";
    return rows;
}

// The database above with the record sets open and the ledger on a month (May 2024 unless told).
class ReportsFixture : public ::testing::Test {
protected:
    void start(int month = 5, int year = 2024, bool withRows = true)
    {
        if (withRows)
            db.exec(reportRows());
        dm = std::make_unique<DataModule>();
        dm->openDatabase(QString());
        ledger = std::make_unique<Ledger>(*dm);
        for (RecordSet* rs :
             {&dm->ibTipos, &dm->ibFornecedor, &dm->ibBancoLCK, &dm->ibBanco, &dm->ibLancFixo})
            rs->open();
        ledger->selectMonth(SelectedMonth(month, year));
        ASSERT_TRUE(ledger->reload());
    }
    void TearDown() override { desktop.reset(); }

    TempDatabase db;
    ScriptedPrompter prompter;
    TestDesktop& desktop = TestDesktop::installed();
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<Ledger> ledger;
};
