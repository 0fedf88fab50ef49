#include "storage/Bootstrap.h"

#include "storage/Columns.h"
#include "storage/Database.h"
#include "storage/RecordSet.h"
#include "storage/SchemaLock.h"

namespace {
// Thrown by the look ahead of run() at the first statement the step would send: something is
// missing, and the step runs under the lock.
struct SomethingToMake {};
}  // namespace

const SchemaCatalog& Bootstrap::catalog()
{
    if (catalogStale_) {
        catalog_.read(exec_);
        catalogStale_ = false;
    }
    return catalog_;
}

void Bootstrap::execute(const QString& statement)
{
    if (lookingAhead_)
        throw SomethingToMake{};
    exec_.close();
    exec_.setSql(statement);
    exec_.execSql();
    catalogStale_ = true;
}

void Bootstrap::commitMade()
{
    Transaction& tr = db_.transaction();
    if (!lookingAhead_ && tr.inTransaction())
        tr.commitRetaining();
}

bool Bootstrap::CriarTabela(const QString& table, const QString& statement)
{
    if (catalog().hasTable(table))
        return false;
    execute(statement);
    return true;
}

bool Bootstrap::CriarCampo(const QString& table, const QString& column, const QString& type)
{
    if (catalog().hasColumn(table, column))
        return false;
    execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + column +
            QStringLiteral(" ") + type);
    return true;
}

void Bootstrap::ensureIndex(const QString& index, const QString& table, const QString& column,
                            bool unique)
{
    if (unique ? catalog().hasUniqueIndex(index) : catalog().hasIndex(index))
        return;
    if (unique && catalog().hasIndex(index))
        execute(QStringLiteral("DROP INDEX ") + index);
    execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(unique ? QStringLiteral("UNIQUE ") : QString(), index, table, column));
}

bool Bootstrap::ensureGenerator(const QString& generator)
{
    if (catalog().hasGenerator(generator))
        return false;
    execute(QStringLiteral("CREATE GENERATOR ") + generator);
    return true;
}

void Bootstrap::statementImportTables()
{
    // Texts that come from the bank's files keep every character (UTF8); the database's own
    // texts stay in its WIN1252.
    CriarTabela(ExtratoImportacao::TABLE,
                QStringLiteral("CREATE TABLE EXTRATO_IMPORTACAO (ID INTEGER NOT NULL PRIMARY KEY, "
                               "CD_BANCO INTEGER, ARQUIVO VARCHAR(255) CHARACTER SET UTF8, "
                               "SHA256 CHAR(64), FORMATO VARCHAR(10), CODIFICACAO VARCHAR(12), "
                               "DT_INICIO DATE, DT_FIM DATE, SALDO_BANCO DOUBLE PRECISION, "
                               "DT_SALDO DATE, IMPORTADO_EM TIMESTAMP)"));
    ensureGenerator(QStringLiteral("GEN_EXTRATO_IMPORTACAO_ID"));
    CriarTabela(
        ExtratoLinha::TABLE,
        QStringLiteral(
            "CREATE TABLE EXTRATO_LINHA (ID INTEGER NOT NULL PRIMARY KEY, IMPORTACAO INTEGER, "
            "CD_BANCO INTEGER, CHAVE CHAR(40), FITID VARCHAR(255) CHARACTER SET UTF8, DATA DATE, "
            "VALOR_CENTAVOS BIGINT, TRNTYPE VARCHAR(12), TEXTO VARCHAR(400) CHARACTER SET UTF8, "
            "SITUACAO CHAR(1), TITULO INTEGER, TITULO_EXTRA INTEGER, ANTES_EFETIVADO CHAR(1), "
            "ANTES_INTEGRALIZADO DOUBLE PRECISION, ANTES_BANCO INTEGER, "
            "ANTES_VALOR DOUBLE PRECISION, ANTES_HISTORICO VARCHAR(150), "
            "ANTES_LIQUIDACAO DATE, DEPOIS_ASSINATURA CHAR(40))"));
    ensureGenerator(QStringLiteral("GEN_EXTRATO_LINHA_ID"));
    // A line is imported once per account; the entries it touched are found by their key.
    ensureIndex(QStringLiteral("UX_EXTRATO_LINHA_CHAVE"), ExtratoLinha::TABLE,
                QStringLiteral("CD_BANCO, CHAVE"), true);
    ensureIndex(QStringLiteral("IX_EXTRATO_LINHA_TITULO"), ExtratoLinha::TABLE,
                ExtratoLinha::TITULO);
    ensureIndex(QStringLiteral("IX_EXTRATO_LINHA_EXTRA"), ExtratoLinha::TABLE,
                ExtratoLinha::TITULO_EXTRA);
    ensureIndex(QStringLiteral("IX_EXTRATO_LINHA_IMPORTACAO"), ExtratoLinha::TABLE,
                ExtratoLinha::IMPORTACAO);
    CriarTabela(ContaExtrato::TABLE,
                QStringLiteral("CREATE TABLE CONTA_EXTRATO (BANKID VARCHAR(9) NOT NULL, "
                               "BRANCHID VARCHAR(22) NOT NULL, ACCTID VARCHAR(22) NOT NULL, "
                               "CD_BANCO INTEGER, PRIMARY KEY (BANKID, BRANCHID, ACCTID))"));
    CriarTabela(RegraTexto::TABLE,
                QStringLiteral("CREATE TABLE REGRA_TEXTO (TEXTO_NORMAL VARCHAR(150) CHARACTER SET "
                               "UTF8 NOT NULL, FORNECEDOR INTEGER NOT NULL, TIPO CHAR(1), "
                               "VEZES INTEGER)"));
    ensureIndex(QStringLiteral("UX_REGRA_TEXTO"), RegraTexto::TABLE,
                QStringLiteral("TEXTO_NORMAL, FORNECEDOR"), true);
    CriarTabela(ExtratoPerfilCsv::TABLE,
                QStringLiteral("CREATE TABLE EXTRATO_PERFIL_CSV (CD_BANCO INTEGER, CABECALHO "
                               "VARCHAR(1000) CHARACTER SET UTF8, MAPEAMENTO VARCHAR(1000), "
                               "USADO_EM TIMESTAMP)"));
    ensureIndex(QStringLiteral("IX_EXTRATO_PERFIL_CSV_BANCO"), ExtratoPerfilCsv::TABLE,
                ExtratoPerfilCsv::CD_BANCO);
}

void Bootstrap::ensureExpressionIndex(const QString& index, const QString& table,
                                      const QString& expression)
{
    if (catalog().hasIndex(index))
        return;
    execute(QStringLiteral("CREATE INDEX %1 ON %2 COMPUTED BY (%3)").arg(index, table, expression));
}

namespace {
// What is open of an entry, in cents, as the reminders count it (the row's prefix: OLD. or NEW.).
QString openCents(const char* row)
{
    return QStringLiteral(
               "ROUND(IIF(%1VALOR_PAGO > 0, %1VALOR_PAGO, %1VALOR_RECEBIDO) * 100, 0) - "
               "ROUND(COALESCE(%1VALOR_INTEGRALIZADO, 0) * 100, 0)")
        .arg(QLatin1String(row));
}

// A row of ABERTOS_MES for the entry as it was (OLD., taken away) or is (NEW., added). The
// statement is run through the metadata record set, which would take a ":name" for a parameter:
// the trigger uses no variable.
QString openTotalsRow(const char* row, const char* sign)
{
    return QStringLiteral(
               "  IF (%2EFETIVADO IS DISTINCT FROM 'S' AND %2DATA IS NOT NULL AND %1 > 0) THEN\n"
               "    INSERT INTO ABERTOS_MES (MES, RECEBER, QUANTIDADE, CENTAVOS) VALUES (\n"
               "      EXTRACT(YEAR FROM %2DATA) * 100 + EXTRACT(MONTH FROM %2DATA),\n"
               "      IIF(%2VALOR_PAGO > 0, 'N', 'S'), %3 1, %3 (%1));\n")
        .arg(openCents(row), QLatin1String(row), QLatin1String(sign));
}
}  // namespace

void Bootstrap::ensureOpenTotals()
{
    CriarTabela(AbertosMes::TABLE,
                QStringLiteral("CREATE TABLE ABERTOS_MES (MES INTEGER NOT NULL, RECEBER CHAR(1) "
                               "NOT NULL, QUANTIDADE INTEGER NOT NULL, CENTAVOS BIGINT NOT NULL)"));
    if (catalog().hasTrigger(QStringLiteral("TITULOS_ABERTOS_MES")))
        return;
    if (lookingAhead_)
        throw SomethingToMake{};
    // The table must be committed before rows go into it; the trigger and the first totals are
    // committed together, so that no change of an entry is counted twice or missed.
    commitMade();
    execute(QStringLiteral(
                "CREATE TRIGGER TITULOS_ABERTOS_MES FOR TITULOS AFTER INSERT OR UPDATE OR DELETE "
                "POSITION 10 AS\n"
                "BEGIN\n"
                "  IF (UPDATING AND OLD.DATA IS NOT DISTINCT FROM NEW.DATA AND\n"
                "      OLD.EFETIVADO IS NOT DISTINCT FROM NEW.EFETIVADO AND\n"
                "      OLD.VALOR_PAGO IS NOT DISTINCT FROM NEW.VALOR_PAGO AND\n"
                "      OLD.VALOR_RECEBIDO IS NOT DISTINCT FROM NEW.VALOR_RECEBIDO AND\n"
                "      OLD.VALOR_INTEGRALIZADO IS NOT DISTINCT FROM NEW.VALOR_INTEGRALIZADO) THEN\n"
                "    EXIT;\n"
                "  IF (NOT INSERTING) THEN BEGIN\n") +
            openTotalsRow("OLD.", "-") +
            QStringLiteral("  END\n"
                           "  IF (NOT DELETING) THEN BEGIN\n") +
            openTotalsRow("NEW.", "") + QStringLiteral("  END\nEND"));
    execute(QStringLiteral("DELETE FROM ABERTOS_MES"));
    execute(QStringLiteral(
                "INSERT INTO ABERTOS_MES (MES, RECEBER, QUANTIDADE, CENTAVOS) SELECT "
                "EXTRACT(YEAR FROM T.DATA) * 100 + EXTRACT(MONTH FROM T.DATA), "
                "IIF(T.VALOR_PAGO > 0, 'N', 'S'), COUNT(*), SUM(%1) FROM TITULOS T WHERE "
                "T.EFETIVADO IS DISTINCT FROM 'S' AND T.DATA IS NOT NULL AND %1 > 0 GROUP BY 1, 2")
                .arg(openCents("T.")));
    commitMade();
}

void Bootstrap::ensureChangeCount()
{
    // The triggers compile against the generator: one made now is committed first.
    if (ensureGenerator(Changes::GENERATOR))
        commitMade();
    for (const QString& table : {Titulos::TABLE, Fornecedor::TABLE, Tipo::TABLE}) {
        const QString trigger = table + QStringLiteral("_CHANGES");
        if (catalog().hasTrigger(trigger))
            continue;
        execute(QStringLiteral("CREATE TRIGGER %1 FOR %2 AFTER INSERT OR UPDATE OR DELETE "
                               "POSITION 20 AS\nDECLARE VARIABLE STEP BIGINT;\nBEGIN\n  STEP = "
                               "GEN_ID(%3, 1);\nEND")
                    .arg(trigger, table, Changes::GENERATOR));
    }
}

void Bootstrap::ensureUndoJournal()
{
    // Kept in the database, so that an undo outlives a restart and travels with a backup.
    CriarTabela(Desfazer::TABLE,
                QStringLiteral("CREATE TABLE DESFAZER (CODIGO INTEGER NOT NULL PRIMARY KEY, "
                               "DESCRICAO VARCHAR(200) CHARACTER SET UTF8 NOT NULL, "
                               "CONTA_LANCAMENTOS CHAR(1), FEITO_EM TIMESTAMP NOT NULL)"));
    CriarTabela(DesfazerLinha::TABLE,
                QStringLiteral("CREATE TABLE DESFAZER_LINHA (ACAO INTEGER NOT NULL, ORDEM "
                               "INTEGER NOT NULL, TABELA VARCHAR(31) NOT NULL, CAMPO_CHAVE "
                               "VARCHAR(31) NOT NULL, CHAVE VARCHAR(100) CHARACTER SET UTF8 NOT "
                               "NULL, ANTES BLOB SUB_TYPE TEXT CHARACTER SET UTF8, DEPOIS BLOB "
                               "SUB_TYPE TEXT CHARACTER SET UTF8, PRIMARY KEY (ACAO, ORDEM))"));
    ensureGenerator(QStringLiteral("GEN_DESFAZER_ID"));
}

void Bootstrap::run()
{
    // Most starts find everything made: the step first looks, through one read of the system
    // tables and without the lock, and leaves at once when nothing is missing.
    lookingAhead_ = true;
    try {
        makeWhatIsMissing();
        lookingAhead_ = false;
        exec_.close();
        return;
    } catch (const SomethingToMake&) {
        lookingAhead_ = false;
    }
    // Another copy of the program starting at the same moment runs the step first: this one
    // waits until it is over, then looks again and finds its work done.
    const SchemaLock lock(db_.databaseName());
    Transaction& tr = db_.transaction();
    // A transaction begun before the lock was taken does not see what the copy ahead of this one
    // made (the lock's own table among it): its first statement of the step would meet that
    // work as an update conflict at its commit. The step runs in one begun now.
    if (tr.inTransaction()) {
        tr.commit();
        tr.start();
    }
    catalogStale_ = true;
    makeWhatIsMissing();
    exec_.close();
    // The column additions of an upgrade run in the retained transaction; they are committed here
    // so that the record sets opened next find them.
    if (tr.inTransaction())
        tr.commit();
}

void Bootstrap::makeWhatIsMissing()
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
    // Reminders put off or silenced: kept in the database so that they travel with a backup.
    CriarTabela(Lembrete::TABLE,
                QStringLiteral("CREATE TABLE LEMBRETE (TITULO INTEGER NOT NULL PRIMARY KEY, "
                               "ADIADO_ATE DATE, SILENCIADO CHAR(1), VENC_VISTO DATE, "
                               "VALOR_VISTO DOUBLE PRECISION, ALTERADO_EM TIMESTAMP)"));
    ensureOpenTotals();
    // Which standard entry produced an entry, for which month: "Novo Mês" produces a standard
    // entry once into a month. Two plain columns; the index finds a month's entries.
    const bool fixo = CriarCampo(Titulos::TABLE, Titulos::ORIGEM_FIXO, QStringLiteral("INTEGER"));
    const bool mes = CriarCampo(Titulos::TABLE, Titulos::ORIGEM_MES, QStringLiteral("INTEGER"));
    if (fixo || mes)
        commitMade();  // the index is made over committed columns
    // Unique: two copies of the program replicating one month at once produce each entry once
    // (rows with no origin are not compared).
    ensureIndex(QStringLiteral("IX_TITULOS_ORIGEM"), Titulos::TABLE,
                QStringLiteral("ORIGEM_MES, ORIGEM_FIXO"), true);
    ensureUndoJournal();
    ensureChangeCount();
    statementImportTables();
}
