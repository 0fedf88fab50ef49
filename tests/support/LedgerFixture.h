/*
 * Gives ledger tests a bootstrapped temporary database with two counterparties and a type 'X'. A
 * test adds rows with entry(), then calls start() to build a data module and a ledger over it on a
 * month and reload it. loadedCodes() then reads back the codes the record set holds.
 */
#pragma once
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "ledger/Ledger.h"
#include "storage/DataModule.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>

// A bootstrapped database with counterparties, the record sets open and the ledger on a month.
class LedgerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The generator is set to the highest code inserted here, so a counterparty the program
        // creates later gets a code after 2 instead of clashing with these.
        db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Imobiliária Sol')",
                 "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Empresa XPTO')",
                 "insert into TIPO (CODIGO, DESCRICAO) values ('X', 'Outros')",
                 "set generator GEN_FORNECEDOR_ID to 2"});
    }
    void start(int month = 3, int year = 2009)
    {
        // The ledger is built over this data module, so it is made after it and, by member order,
        // destroyed before it.
        dm = std::make_unique<DataModule>();
        dm->openDatabase(QString());
        ledger = std::make_unique<Ledger>(*dm);
        dm->ibFornecedor.open();
        dm->ibLancFixo.open();
        ledger->selectMonth(SelectedMonth(month, year));
        ASSERT_TRUE(ledger->reload());
    }
    // Entry rows inserted directly: code, type, date (ISO), pay, receive, settled, flag.
    void entry(int code, const char* tipo, const char* date, const char* pago, const char* recebido,
               const char* integralizado, const char* efetivado, int fornecedor = 1)
    {
        // Numbers go in bare and texts quoted, and a null pointer becomes SQL null: entry(7, "P",
        // "2009-03-10", "100", nullptr, nullptr, "N") inserts (7, 1, 'P', '2009-03-10', 100, null,
        // null, 'N', 1). The date is always quoted, so it must not be null.
        auto lit = [](const char* v) {
            return v ? QString::fromLatin1(v) : QStringLiteral("null");
        };
        auto str = [](const char* v) {
            return v ? QStringLiteral("'%1'").arg(QString::fromLatin1(v)) : QStringLiteral("null");
        };
        db.exec({QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                                "VALOR_RECEBIDO, VALOR_INTEGRALIZADO, EFETIVADO, BANCO) values "
                                "(%1, %2, %3, '%4', %5, %6, %7, %8, 1)")
                     .arg(code)
                     .arg(fornecedor)
                     .arg(str(tipo), QString::fromLatin1(date), lit(pago), lit(recebido),
                          lit(integralizado), str(efetivado))});
    }
    QSet<int> loadedCodes()
    {
        QSet<int> codes;
        RecordSet& rs = dm->IbLancamentos;
        Field& f = rs[QStringLiteral("CODIGO")];
        // Needs start() first, since dm is empty until then; a repeated code counts once.
        for (int i = 0; i < rs.recordCount(); ++i)
            codes.insert(rs.valueAt(i, f).toInt());
        return codes;
    }

    TempDatabase db;
    ScriptedPrompter prompter;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<Ledger> ledger;
};
