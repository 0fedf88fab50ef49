#include "storage/Bootstrap.h"

#include "storage/Columns.h"
#include "storage/Database.h"
#include "storage/RecordSet.h"

void Bootstrap::execute(const QString& statement)
{
    exec_.close();
    exec_.setSql(statement);
    exec_.execSql();
}

bool Bootstrap::exists(const QString& query)
{
    exec_.close();
    exec_.setSql(query);
    exec_.open();
    return exec_.recordCount() > 0;
}

bool Bootstrap::CriarTabela(const QString& table, const QString& statement)
{
    if (exists(QStringLiteral("select RDB$FIELD_NAME, RDB$RELATION_NAME from RDB$RELATION_FIELDS "
                              " where RDB$RELATION_NAME='") +
               table + QStringLiteral("' ")))
        return false;
    execute(statement);
    return true;
}

bool Bootstrap::CriarCampo(const QString& table, const QString& column, const QString& type)
{
    if (exists(QStringLiteral("select RDB$FIELD_NAME, RDB$RELATION_NAME from RDB$RELATION_FIELDS "
                              "where  RDB$FIELD_NAME ='") +
               column + QStringLiteral("' and ") + QStringLiteral("RDB$RELATION_NAME='") + table +
               QStringLiteral("' ")))
        return false;
    execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + column +
            QStringLiteral(" ") + type);
    return true;
}

void Bootstrap::ensureIndex(const QString& index, const QString& table, const QString& column)
{
    if (exists(QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES where RDB$INDEX_NAME='") +
               index + QStringLiteral("'")))
        return;
    execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, table, column));
}

void Bootstrap::ensureExpressionIndex(const QString& index, const QString& table,
                                      const QString& expression)
{
    if (exists(QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES where RDB$INDEX_NAME='") +
               index + QStringLiteral("'")))
        return;
    execute(QStringLiteral("CREATE INDEX %1 ON %2 COMPUTED BY (%3)").arg(index, table, expression));
}

void Bootstrap::run()
{
    Transaction& tr = db_.transaction();

    CriarTabela(
        Usuario::TABLE,
        QStringLiteral("CREATE TABLE USUARIO (    CODIGO    SMALLINT NOT NULL,   NOME      "
                       "VARCHAR(35),    TELEFONE  VARCHAR(40),    EMAIL     VARCHAR(100),   "
                       "SETOR     INTEGER,      SENHA     VARCHAR(10),    "
                       "ATIVAR_CONTROLE_USUARIO  INTEGER );"));
    if (CriarTabela(
            Banco::TABLE,
            QStringLiteral("CREATE TABLE BANCO (  CD_BANCO      INTEGER NOT NULL, BANCO     "
                           "    VARCHAR(32), AGENCIA       VARCHAR(5), NUMEROCONTA   "
                           "VARCHAR(8), LIMITE        DOUBLE PRECISION, DATAABERTURA  DATE,  "
                           "SALDOINICIAL  DOUBLE PRECISION,  CAIXA         VARCHAR(1)  );"))) {
        CriarCampo(Titulos::TABLE, Titulos::BANCO, QStringLiteral("INTEGER"));
        CriarCampo(TitulosFixos::TABLE, TitulosFixos::BANCO, QStringLiteral("INTEGER"));
        exec_.close();
        execute(QStringLiteral(" CREATE GENERATOR GEN_BANCO_ID "));
        execute(QStringLiteral(" SET GENERATOR GEN_BANCO_ID TO 4 "));
        exec_.close();
        const QString name = db_.databaseName();
        db_.close();
        db_.open(name);
        tr.start();
        execute(
            QStringLiteral(" INSERT INTO BANCO (CD_BANCO, BANCO)VALUES(1,'CAIXA - DINHEIRO') "));
        execute(QStringLiteral(
            " INSERT INTO BANCO (CD_BANCO, BANCO)VALUES(2,'BANCO - Coloque seu Banco Aqui') "));
        execute(QStringLiteral(
            " INSERT INTO BANCO (CD_BANCO, BANCO)VALUES(3,'CARTAO - Coloque seu Banco Aqui') "));
        tr.commitRetaining();
        execute(QStringLiteral(
            "insert into FORNECEDOR   ( CODIGO,  NOME) values  (9999,'MOV BANCOS') "));
        tr.commitRetaining();
        execute(QStringLiteral(" UPDATE TITULOS SET BANCO=1 "));
        tr.commitRetaining();
    }
    CriarCampo(TitulosFixos::TABLE, TitulosFixos::PARCELAS, QStringLiteral("INTEGER"));
    CriarCampo(TitulosFixos::TABLE, TitulosFixos::PARCELA_ATUAL, QStringLiteral("INTEGER"));
    CriarCampo(Fornecedor::TABLE, Fornecedor::CNPJ_CPF, QStringLiteral(" VARCHAR(35) "));
    // The statements that list a month of entries of one account look for them by account.
    ensureIndex(QStringLiteral("IX_TITULOS_BANCO"), Titulos::TABLE, Titulos::BANCO);
    // The day an entry was really paid, when a bank statement told it; the due date otherwise.
    CriarCampo(Titulos::TABLE, Titulos::DATA_LIQUIDACAO, QStringLiteral("DATE"));
    // Open entries by due date: what is overdue or falls due soon is read through this index
    // (an empty flag counts as open, as in the entry rules).
    ensureExpressionIndex(QStringLiteral("IX_TITULOS_ABERTO"), Titulos::TABLE,
                          QStringLiteral("IIF(EFETIVADO = 'S', NULL, DATA)"));
    exec_.close();
    // The column additions of an upgrade run in the retained transaction; they are committed here
    // so that the record sets opened next find them.
    if (tr.inTransaction())
        tr.commit();
}
