#pragma once
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "storage/DataModule.h"

#include <QIdentityProxyModel>
#include <QStringList>
#include <gtest/gtest.h>

// Six entries of March 2024 (in date order, so record-set rows 0 to 5 are codes 1 to 6): three to
// pay, two to receive, one loan, over two counterparties.
inline QStringList ledgerRows()
{
    return {
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
        "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Bruno Lima')",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (1, 1, 'P', '2024-03-05', 1234.5, 'Aluguel', 'N', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, VALOR_INTEGRALIZADO, "
        "HISTORICO, EFETIVADO, BANCO) values (2, 2, 'R', '2024-03-10', 3000, 3000, 'Salário', "
        "'S', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (3, 1, 'P', '2024-03-12', 89.9, 'Conta de luz', 'N', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (4, 2, 'E', '2024-03-15', 500, 'Empréstimo Bruno', 'N', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "HISTORICO, EFETIVADO, BANCO) values (5, 1, 'P', '2024-03-20', 45.1, 45.1, 'Padaria', "
        "'S', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, HISTORICO, "
        "EFETIVADO, BANCO) values (6, 2, 'R', '2024-03-25', 250, 'Consultoria', 'N', 1)",
        "set generator GEN_TITULOS_ID to 6",
        "set generator GEN_FORNECEDOR_ID to 2",
    };
}

// The ledger grid's columns, in the ledger page's order.
inline QStringList ledgerFields()
{
    return {"TIPO",       "LCK_TIPO",       "EFETIVADO",           "LCK_FORNECEDOR", "DATA",
            "VALOR_PAGO", "VALOR_RECEBIDO", "VALOR_INTEGRALIZADO", "HISTORICO"};
}
enum LedgerColumn {
    cTipo,
    cLckTipo,
    cEfet,
    cFornecedor,
    cData,
    cPago,
    cRecebido,
    cLiquidado,
    cHistorico
};

// A fresh database holding the ledger rows, with the ledger record set open on it.
class LedgerRowsFixture : public ::testing::Test {
protected:
    void open(const QStringList& rows = ledgerRows())
    {
        db.exec(rows);
        dm.openDatabase(QString());
        dm.IbLancamentos.open();
    }
    RecordSet& rs() { return dm.IbLancamentos; }
    // Makes what the pages' after-post handlers make: the posted rows durable.
    void commit() { dm.IBTransaction1.commitRetaining(); }

    TempDatabase db;
    ScriptedPrompter prompter;
    DataModule dm;
};

// Passes a model through unchanged, counting the cells it is asked for.
class CountingModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        ++calls;
        return QIdentityProxyModel::data(index, role);
    }
    mutable long calls = 0;
};
