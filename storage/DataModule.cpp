/*
 * Sets up one connection and its record sets over the ledger's tables, a second status connection
 * with two readers, and the undo journal. The constructor only defines the fields, lookups and
 * conflict texts of each record set; nothing touches the database until openDatabase().
 * openDatabase() closes whatever was open, then opens the local file or the server path, making
 * the delivered database when the local file is missing. runBootstrap() then brings the schema up
 * to date through ibSQLExec. closeDatabase() closes the record sets, then the status connection,
 * then the main connection, and is more forgiving when the server went away. changeCount() reads
 * the change generator.
 */
#include "storage/DataModule.h"

#include "base/DatabaseError.h"
#include "base/Desktop.h"
#include "storage/Bootstrap.h"
#include "storage/Columns.h"
#include "storage/DeliveredDatabase.h"
#include "storage/Transaction.h"

#include <QFileInfo>

namespace {

using T = Field::Type;

// A counterparty typed into a chooser that names none of them is registered on the user's word.
const QString kNewCounterparty = QStringLiteral("Cadastrar '%1' como novo fornecedor/cliente?");

// Adds a plain data field and gives it its label (empty when none is passed). It returns the field
// so callers can chain setRequired(), setCurrency() or setVisible() onto the same line.
Field& data(RecordSet& rs, const QString& name, T type, int size = 0, const QString& label = {})
{
    Field& f = rs.addDataField(name, type, size);
    f.setDisplayLabel(label);
    return f;
}

// Adds a Lookup field, always of Text type. It shows `lookupResult` from the row of `lookupSet`
// whose `lookupKey` equals this set's `keyField`. `cached` is passed through unchanged.
Field& lookup(RecordSet& rs, const QString& name, int size, const QString& label,
              const QString& keyField, RecordSet& lookupSet, const QString& lookupKey,
              const QString& lookupResult, bool cached)
{
    Field& f = rs.addField(name, Field::Kind::Lookup, T::Text, size);
    f.setDisplayLabel(label);
    f.setLookup(keyField, &lookupSet, lookupKey, lookupResult, cached);
    return f;
}

// Adds a Calculated field; nothing here gives it a value.
Field& calculated(RecordSet& rs, const QString& name, T type, int size = 0,
                  const QString& label = {})
{
    Field& f = rs.addField(name, Field::Kind::Calculated, type, size);
    f.setDisplayLabel(label);
    return f;
}

// The fields of the record sets over TITULOS, in the order they stand: the ledger and the
// statement of the current account differ only in what is marked here.
struct EntryFieldSet {
    bool withKey;  // CODIGO first
    // Passed as the cached flag of the counterparty and type lookups only. The account lookup,
    // LCK_BANCO, is always given true.
    bool cachedLookups;
    // The labels of VALOR_PAGO and VALOR_RECEBIDO: "Pago"/"Recebido" in the ledger,
    // "Saida"/"Entrada" in the account statement.
    QString payLabel;
    QString receiveLabel;
    bool withMonthAndYear;  // MES and ANO, filled by the calculation handler
    bool withAccountName;   // LCK_BANCO after BANCO
};

// The order of the calls below is the order of the fields. With the ledger's flags {true, true, …,
// true, true}, CODIGO comes first, MES and ANO stand between PAGO_PARCIAL and BANCO, and LCK_BANCO
// comes last. With the statement's all-false flags, none of these four are added and both lookups
// are uncached.
void defineEntryFields(RecordSet& rs, const EntryFieldSet& set, RecordSet& counterparties,
                       RecordSet& types, RecordSet& accounts)
{
    using namespace Titulos;
    if (set.withKey)
        data(rs, CODIGO, T::Integer, 0, QStringLiteral("Cód")).setRequired();
    // FORNECEDOR is required and is the key the counterparty lookup reads. Typing a name that no
    // row has brings up kNewCounterparty.
    data(rs, FORNECEDOR, T::Integer, 0, QStringLiteral("Fornecedor/Cliente")).setRequired();
    lookup(rs, LCK_FORNECEDOR, 35, QStringLiteral("Fornecedor/Cliente"), FORNECEDOR, counterparties,
           Fornecedor::CODIGO, Fornecedor::NOME, set.cachedLookups)
        .setNewRowQuestion(kNewCounterparty);
    // One fixed character, the same size as Tipo::CODIGO, which the type lookup matches it
    // against.
    data(rs, TIPO, T::FixedText, 1, QStringLiteral("Tipo"));
    lookup(rs, LCK_TIPO, 0, QStringLiteral("Descrição Tipo"), TIPO, types, Tipo::CODIGO,
           Tipo::DESCRICAO, set.cachedLookups);
    data(rs, DATA, T::Date, 0, QStringLiteral("Data"));
    data(rs, VALOR_PAGO, T::Float, 0, set.payLabel).setCurrency();
    data(rs, VALOR_RECEBIDO, T::Float, 0, set.receiveLabel).setCurrency();
    data(rs, VALOR_INTEGRALIZADO, T::Float, 0, QStringLiteral("Integralizado")).setCurrency();
    data(rs, HISTORICO, T::Text, 150, QStringLiteral("Histórico"));
    data(rs, EFETIVADO, T::FixedText, 1, QStringLiteral("Pago"));
    data(rs, PAGO_PARCIAL, T::Float, 0, QStringLiteral("Pago Parcial"));
    // Two and four characters wide; the ledger's calculation handler is what fills them.
    if (set.withMonthAndYear) {
        calculated(rs, MES, T::Text, 2);
        calculated(rs, ANO, T::Text, 4);
    }
    // The account key, matched against Banco::CD_BANCO in ibBancoLCK.
    data(rs, BANCO, T::Integer);
    if (set.withAccountName)
        lookup(rs, LCK_BANCO, 32, QStringLiteral("Bancos"), BANCO, accounts, Banco::CD_BANCO,
               Banco::BANCO, true);
}

}  // namespace

// Each record set is built on the one connection under its own name. The status connection is
// named after the main one: "IBDatabase" gives "IBStatusConnection", and any other name, for
// example "Copy", gives "CopyStatus". This way two modules on different connections never share a
// status connection name.
DataModule::DataModule(const QString& connectionName)
    : IBDatabase(connectionName),
      IBTransaction1(IBDatabase.transaction()),
      IbLancamentos(IBDatabase, QStringLiteral("IbLancamentos")),
      ibLancFixo(IBDatabase, QStringLiteral("ibLancFixo")),
      ibTipos(IBDatabase, QStringLiteral("ibTipos")),
      ibFornecedor(IBDatabase, QStringLiteral("ibFornecedor")),
      ibBanco(IBDatabase, QStringLiteral("ibBanco")),
      ibBancoLCK(IBDatabase, QStringLiteral("ibBancoLCK")),
      ibBancoLancamento(IBDatabase, QStringLiteral("ibBancoLancamento")),
      ibconfig(IBDatabase, QStringLiteral("ibconfig")),
      ibsaldo(IBDatabase, QStringLiteral("ibsaldo")),
      IBpgarGrafico(IBDatabase, QStringLiteral("IBpgarGrafico")),
      ibcompara(IBDatabase, QStringLiteral("ibcompara")),
      ibSQLExec(IBDatabase, QStringLiteral("ibSQLExec")),
      statusConnection(connectionName == QLatin1String("IBDatabase")
                           ? QStringLiteral("IBStatusConnection")
                           : connectionName + QStringLiteral("Status")),
      statusReader(QStringLiteral("status")),
      chartsReader(QStringLiteral("charts")),
      undoJournal(IBDatabase)
{
    // The three sets that lookups read from (ibTipos, ibFornecedor, and ibBancoLCK inside
    // defineBanco) are defined before the record sets whose lookups point at them.
    defineTipos();
    defineFornecedor();
    defineBanco();
    defineLancamentos();
    defineLancFixo();
    defineBancoLancamento();
    defineConfig();
    defineSaldo();
    defineCompara();
    // "Este lançamento foi alterado por outro usuário depois que você o abriu."
    auto otherUsers = [](RecordSet& rs, const QString& subject, bool feminine) {
        // Example: ("Esta conta", feminine) gives "Esta conta foi %1a por outro usuário depois que
        // você a abriu.". The two args then make "…alterada…" and "…excluída…".
        const QChar ending = feminine ? QLatin1Char('a') : QLatin1Char('o');
        const QString sentence = subject + QStringLiteral(" foi %1") + ending +
                                 QStringLiteral(" por outro usuário depois que você ") + ending +
                                 QStringLiteral(" abriu.");
        // The changed-row text goes first, the deleted-row text second.
        rs.setConflictTexts(sentence.arg(QStringLiteral("alterad")),
                            sentence.arg(QStringLiteral("excluíd")));
    };
    // Only these five record sets get conflict texts; the type, account-list, statement, summary
    // and pivot sets get none.
    otherUsers(IbLancamentos, QStringLiteral("Este lançamento"), false);
    otherUsers(ibLancFixo, QStringLiteral("Este lançamento padrão"), false);
    otherUsers(ibFornecedor, QStringLiteral("Este fornecedor/cliente"), false);
    otherUsers(ibBanco, QStringLiteral("Esta conta"), true);
    otherUsers(ibconfig, QStringLiteral("Este perfil de usuário"), false);
    // The chart totals take their columns (NOME, VALOR) from the statement built for each chart.
}

DataModule::~DataModule()
{
    // The pages and rules that attached handlers may be gone already; closing notifies no one.
    for (RecordSet* rs :
         {&IbLancamentos, &ibLancFixo, &ibTipos, &ibFornecedor, &ibBanco, &ibBancoLCK,
          &ibBancoLancamento, &ibconfig, &ibsaldo, &IBpgarGrafico, &ibcompara, &ibSQLExec})
        rs->clearEventHandlers();
    // A destructor must not let an exception out, because that would end the program through
    // std::terminate. So any std::exception from closing is swallowed here.
    try {
        closeDatabase();
    } catch (const std::exception&) {
        // A connection lost underneath cannot commit any more; the program still ends in order.
    }
}

// The file name goes to Desktop's data path, which decides the folder. `takenOverFrom` is passed
// straight through.
QString DataModule::localDatabasePath(QString* takenOverFrom)
{
    return Desktop::instance().dataFilePath(QStringLiteral("DIVIDAS.GDB"), takenOverFrom);
}

// Closing first means switching servers never leaves record sets or the status connection on the
// previous database. A name that is empty after trimming, such as "  ", selects the local file.
void DataModule::openDatabase(const QString& edtServidor)
{
    closeDatabase();
    const bool local = edtServidor.trimmed().isEmpty();
    const QString name = local ? localDatabasePath() : edtServidor;
    // A fresh install has no database yet: the first start makes the delivered one.
    if (local && !QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
        createDeliveredDatabase(name);
    // A server path is passed on exactly as typed, untrimmed.
    IBDatabase.open(name);
}

void DataModule::runBootstrap()
{
    // A temporary Bootstrap runs every schema statement through ibSQLExec on this connection. Any
    // DatabaseError it throws reaches the caller, and the steps already committed stay in place.
    Bootstrap(IBDatabase, ibSQLExec).run();
}

// Record sets close first, then the status connection, then the main connection they all read
// through. The connection is asked whether it is lost once before closing the record sets and once
// more after.
void DataModule::closeDatabase()
{
    if (IBDatabase.isLost())
        closeRecordSetsOverALostConnection();
    else
        closeRecordSets();
    if (IBDatabase.isLost()) {
        // The server went away: nothing is left to commit, and closing may fail as well.
        try {
            closeStatusConnection();
        } catch (const std::exception&) {
        }
    } else {
        // On a live connection a failure to close the status connection propagates. In the
        // destructor it is then caught there.
        closeStatusConnection();
    }
    IBDatabase.close();
}

// The account statement comes before its master ibBanco, and the lookup sets (ibBancoLCK,
// ibFornecedor, ibTipos) come after the ledger and standard entries that look up through them. The
// twelve entries are the same twelve whose handlers the destructor clears.
std::vector<RecordSet*> DataModule::recordSets()
{
    return {&ibBancoLancamento, &IbLancamentos, &ibLancFixo, &ibsaldo,
            &IBpgarGrafico,     &ibcompara,     &ibconfig,   &ibBanco,
            &ibBancoLCK,        &ibFornecedor,  &ibTipos,    &ibSQLExec};
}

void DataModule::closeRecordSets()
{
    for (RecordSet* rs : recordSets())
        rs->close();
}

void DataModule::closeRecordSetsOverALostConnection()
{
    // Giving up a pending change may move a record set to another row, whose handlers read from
    // the database (an account's statement), which fails now. The change is given up before the
    // failure, so closing once more closes the record set.
    for (RecordSet* rs : recordSets()) {
        // Each record set gets at most three closes and stops as soon as it is inactive. Only
        // DatabaseError is swallowed; a set still active after three tries is left as it is.
        for (int attempt = 0; rs->active() && attempt < 3; ++attempt) {
            try {
                rs->close();
            } catch (const DatabaseError&) {
            }
        }
    }
}

// Opened on first use, and opened again when the main connection now points at another database
// name, for example after openDatabase() switched servers.
Database& DataModule::openStatusConnection()
{
    if (!statusConnection.isOpen() || statusConnection.databaseName() != IBDatabase.databaseName())
        statusConnection.open(IBDatabase.databaseName());
    return statusConnection;
}

void DataModule::closeStatusConnection()
{
    // The two readers are closed before the connection itself.
    statusReader.close();
    chartsReader.close();
    statusConnection.close();
}

// gen_id with step 0 reads the generator without moving it. Any DatabaseError, such as the
// generator not existing, gives -1 instead.
qint64 DataModule::changeCount()
{
    try {
        return IBDatabase
            .selectValue(QStringLiteral("select gen_id(") + Changes::GENERATOR +
                         QStringLiteral(", 0) from rdb$database"))
            .toLongLong();
    } catch (const DatabaseError&) {
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Record set definitions

void DataModule::defineLancamentos()
{
    // The write statements name only the eleven columns the fields carry. An update therefore
    // leaves ORIGEM_FIXO and ORIGEM_MES as they are.
    RecordSet& rs = IbLancamentos;
    // Rebuilt by the month filters before every opening.
    rs.setSql(QStringLiteral("select * from TITULOS order by DATA"));
    rs.setInsertSql(QStringLiteral(
        "insert into TITULOS (BANCO, CODIGO, DATA, EFETIVADO, FORNECEDOR, HISTORICO, PAGO_PARCIAL, "
        "TIPO, VALOR_INTEGRALIZADO, VALOR_PAGO, VALOR_RECEBIDO) values (:BANCO, :CODIGO, :DATA, "
        ":EFETIVADO, :FORNECEDOR, :HISTORICO, :PAGO_PARCIAL, :TIPO, :VALOR_INTEGRALIZADO, "
        ":VALOR_PAGO, :VALOR_RECEBIDO)"));
    // Keyed on :OLD_CODIGO, so a row whose CODIGO was edited is still found by the key it had when
    // read.
    rs.setModifySql(QStringLiteral(
        "update TITULOS set BANCO = :BANCO, CODIGO = :CODIGO, DATA = :DATA, EFETIVADO = "
        ":EFETIVADO, FORNECEDOR = :FORNECEDOR, HISTORICO = :HISTORICO, PAGO_PARCIAL = "
        ":PAGO_PARCIAL, TIPO = :TIPO, VALOR_INTEGRALIZADO = :VALOR_INTEGRALIZADO, VALOR_PAGO = "
        ":VALOR_PAGO, VALOR_RECEBIDO = :VALOR_RECEBIDO where CODIGO = :OLD_CODIGO"));
    rs.setDeleteSql(QStringLiteral("delete from TITULOS where CODIGO = :OLD_CODIGO"));
    // The refresh reads one row by its current CODIGO, in the same column list as the write
    // statements.
    rs.setRefreshSql(QStringLiteral(
        "Select CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_RECEBIDO, VALOR_INTEGRALIZADO, "
        "HISTORICO, EFETIVADO, PAGO_PARCIAL, BANCO from TITULOS where CODIGO = :CODIGO"));

    // New rows take CODIGO from GEN_TITULOS_ID.
    rs.setGenerator(Titulos::CODIGO, QStringLiteral("GEN_TITULOS_ID"));
    // Ledger: key shown, lookups cached, MES/ANO and the account name added.
    defineEntryFields(rs,
                      {true, true, QStringLiteral("Pago"), QStringLiteral("Recebido"), true, true},
                      ibFornecedor, ibTipos, ibBancoLCK);
}

void DataModule::defineLancFixo()
{
    RecordSet& rs = ibLancFixo;
    // No ORDER BY: the rows come in whatever order the server returns them.
    rs.setSql(QStringLiteral("select * from TITULOS_FIXOS"));
    rs.setInsertSql(QStringLiteral(
        "insert into TITULOS_FIXOS (BANCO, CODIGO, DATA, EFETIVADO, FORNECEDOR, HISTORICO, "
        "PAGO_PARCIAL, PARCELA_ATUAL, PARCELAS, TIPO, VALOR_PAGO, VALOR_RECEBIDO) values (:BANCO, "
        ":CODIGO, :DATA, :EFETIVADO, :FORNECEDOR, :HISTORICO, :PAGO_PARCIAL, :PARCELA_ATUAL, "
        ":PARCELAS, :TIPO, :VALOR_PAGO, :VALOR_RECEBIDO)"));
    rs.setModifySql(QStringLiteral(
        "update TITULOS_FIXOS set BANCO = :BANCO, CODIGO = :CODIGO, DATA = :DATA, EFETIVADO = "
        ":EFETIVADO, FORNECEDOR = :FORNECEDOR, HISTORICO = :HISTORICO, PAGO_PARCIAL = "
        ":PAGO_PARCIAL, PARCELA_ATUAL = :PARCELA_ATUAL, PARCELAS = :PARCELAS, TIPO = :TIPO, "
        "VALOR_PAGO = :VALOR_PAGO, VALOR_RECEBIDO = :VALOR_RECEBIDO where CODIGO = :OLD_CODIGO"));
    rs.setDeleteSql(QStringLiteral("delete from TITULOS_FIXOS where CODIGO = :OLD_CODIGO"));
    rs.setRefreshSql(QStringLiteral(
        "Select CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_RECEBIDO, HISTORICO, EFETIVADO, "
        "PAGO_PARCIAL, PARCELAS, PARCELA_ATUAL, BANCO from TITULOS_FIXOS where CODIGO = :CODIGO"));
    using namespace TitulosFixos;
    rs.setGenerator(CODIGO, QStringLiteral("GEN_TITULOS_FIXOS_ID"));

    // Defined by hand rather than through defineEntryFields. This table has no
    // VALOR_INTEGRALIZADO, adds PARCELAS, PARCELA_ATUAL and the calculated remainder, and places
    // LCK_TIPO after PAGO_PARCIAL.
    data(rs, CODIGO, T::Integer, 0, QStringLiteral("Código")).setRequired();
    data(rs, FORNECEDOR, T::Integer, 0, QStringLiteral("Fornecedor")).setRequired();
    // The counterparty and type lookups here are uncached, like the statement's; only the account
    // lookup is cached.
    lookup(rs, LCK_FORNECEDOR, 35, QStringLiteral("Nome Fornecedor"), FORNECEDOR, ibFornecedor,
           Fornecedor::CODIGO, Fornecedor::NOME, false)
        .setNewRowQuestion(kNewCounterparty);
    data(rs, TIPO, T::FixedText, 1, QStringLiteral("Tipo"));
    data(rs, DATA, T::Date, 0, QStringLiteral("Data"));
    data(rs, VALOR_PAGO, T::Float, 0, QStringLiteral("Valor")).setCurrency();
    data(rs, VALOR_RECEBIDO, T::Float, 0, QStringLiteral("Valor Recebido")).setCurrency();
    data(rs, HISTORICO, T::Text, 150, QStringLiteral("Histórico"));
    data(rs, EFETIVADO, T::FixedText, 1, QStringLiteral("Efetivado"));
    data(rs, PAGO_PARCIAL, T::Float, 0, QStringLiteral("Parcial"));
    lookup(rs, LCK_TIPO, 0, QStringLiteral("Descrição Tipo"), TIPO, ibTipos, Tipo::CODIGO,
           Tipo::DESCRICAO, false);
    data(rs, PARCELAS, T::Integer);
    data(rs, PARCELA_ATUAL, T::Integer);
    // A currency-formatted calculated value labelled "Falta Ainda...."; nothing in this file fills
    // it.
    calculated(rs, calc_parcelatotal, T::Float, 0, QStringLiteral("Falta Ainda....")).setCurrency();
    data(rs, BANCO, T::Integer);
    // The account name has no label of its own.
    lookup(rs, LCK_BANCO, 32, QString(), BANCO, ibBancoLCK, Banco::CD_BANCO, Banco::BANCO, true);
}

// Only a select is set here: no write statements and no generator, so CODIGO is never filled by
// this set.
void DataModule::defineTipos()
{
    RecordSet& rs = ibTipos;
    rs.setSql(QStringLiteral("select * from TIPO"));
    data(rs, Tipo::CODIGO, T::FixedText, 1, QStringLiteral("Código")).setRequired();
    data(rs, Tipo::DESCRICAO, T::Text, 33, QStringLiteral("Descrição"));
    // TESTE is read but kept hidden.
    data(rs, Tipo::TESTE, T::Integer).setVisible(false);
}

void DataModule::defineFornecedor()
{
    RecordSet& rs = ibFornecedor;
    // Sorted by name, the order the counterparty lookups and choosers list them in.
    rs.setSql(QStringLiteral("select * from FORNECEDOR order by NOME"));
    rs.setInsertSql(QStringLiteral(
        "insert into FORNECEDOR (CNPJ_CPF, CODIGO, EMAIL, NOME, TAXA_JUROS, TELEFONE) values "
        "(:CNPJ_CPF, :CODIGO, :EMAIL, :NOME, :TAXA_JUROS, :TELEFONE)"));
    rs.setModifySql(QStringLiteral(
        "update FORNECEDOR set CNPJ_CPF = :CNPJ_CPF, CODIGO = :CODIGO, EMAIL = :EMAIL, NOME = "
        ":NOME, TAXA_JUROS = :TAXA_JUROS, TELEFONE = :TELEFONE where CODIGO = :OLD_CODIGO"));
    rs.setDeleteSql(QStringLiteral("delete from FORNECEDOR where CODIGO = :OLD_CODIGO"));
    rs.setRefreshSql(
        QStringLiteral("Select CODIGO, NOME, TELEFONE, EMAIL, TAXA_JUROS, CNPJ_CPF "
                       "from FORNECEDOR where CODIGO = :CODIGO"));
    using namespace Fornecedor;
    rs.setGenerator(CODIGO, QStringLiteral("GEN_FORNECEDOR_ID"));

    // NOME gets no label, and at 32 characters it is narrower than LCK_FORNECEDOR's 35.
    data(rs, CODIGO, T::Integer).setRequired();
    data(rs, NOME, T::Text, 32);
    data(rs, TELEFONE, T::Text, 25, QStringLiteral("Telefone"));
    data(rs, EMAIL, T::Text, 100, QStringLiteral("e-mail"));
    data(rs, TAXA_JUROS, T::Float);
    data(rs, CNPJ_CPF, T::Text, 35, QStringLiteral("CNPJ ou CPF ( Controle IR)"));
}

void DataModule::defineBanco()
{
    RecordSet& rs = ibBanco;
    // Unquoted identifiers are case-insensitive in this SQL, so "banco" and "CD_banco" name the
    // BANCO table and its CD_BANCO column.
    rs.setSql(QStringLiteral("select * from banco order by CD_banco"));
    rs.setInsertSql(QStringLiteral(
        "insert into banco (AGENCIA, BANCO, CAIXA, CD_BANCO, DATAABERTURA, LIMITE, NUMEROCONTA, "
        "SALDOINICIAL) values (:AGENCIA, :BANCO, :CAIXA, :CD_BANCO, :DATAABERTURA, :LIMITE, "
        ":NUMEROCONTA, :SALDOINICIAL)"));
    rs.setModifySql(QStringLiteral(
        "update banco set AGENCIA = :AGENCIA, BANCO = :BANCO, CAIXA = :CAIXA, CD_BANCO = "
        ":CD_BANCO, DATAABERTURA = :DATAABERTURA, LIMITE = :LIMITE, NUMEROCONTA = :NUMEROCONTA, "
        "SALDOINICIAL = :SALDOINICIAL where CD_BANCO = :OLD_CD_BANCO"));
    rs.setDeleteSql(QStringLiteral("delete from banco where CD_BANCO = :OLD_CD_BANCO"));
    rs.setRefreshSql(QStringLiteral(
        "Select CD_BANCO, BANCO, AGENCIA, NUMEROCONTA, LIMITE, DATAABERTURA, SALDOINICIAL, CAIXA "
        "from banco where CD_BANCO = :CD_BANCO"));
    using namespace Banco;
    rs.setGenerator(CD_BANCO, QStringLiteral("GEN_BANCO_ID"));

    data(rs, CD_BANCO, T::Integer, 0, QStringLiteral("Cód Banco")).setRequired();
    data(rs, BANCO, T::Text, 32, QStringLiteral("Banco"));
    data(rs, AGENCIA, T::Text, 5, QStringLiteral("Agência"));
    data(rs, NUMEROCONTA, T::Text, 8, QStringLiteral("Numero da Conta"));
    data(rs, LIMITE, T::Float, 0, QStringLiteral("Limite")).setCurrency();
    data(rs, DATAABERTURA, T::Date, 0, QStringLiteral("Data Abertura"));
    data(rs, SALDOINICIAL, T::Float, 0, QStringLiteral("Saldo Inicial")).setCurrency();
    data(rs, CAIXA, T::Text, 1, QStringLiteral("Caixa"));

    // The account list of the lookups and the transfer pickers: the same table, read only.
    ibBancoLCK.setSql(QStringLiteral("select * from banco order by CD_banco"));
    // ibBancoLCK carries just the key and the name that the lookups read.
    data(ibBancoLCK, CD_BANCO, T::Integer).setRequired();
    data(ibBancoLCK, BANCO, T::Text, 32);
}

void DataModule::defineBancoLancamento()
{
    RecordSet& rs = ibBancoLancamento;
    // Rebuilt by the account page whenever the account changes; CD_BANCO comes from ibBanco.
    rs.setSql(QStringLiteral("select * from TITULOS where BANCO = :\"CD_BANCO\""));
    // ibBanco is the master that supplies the :"CD_BANCO" parameter for the current account.
    rs.setMasterSource(&ibBanco);

    // Statement: no key column, uncached lookups, no MES/ANO and no account name.
    defineEntryFields(
        rs, {false, false, QStringLiteral("Saida"), QStringLiteral("Entrada"), false, false},
        ibFornecedor, ibTipos, ibBancoLCK);
}

void DataModule::defineConfig()
{
    RecordSet& rs = ibconfig;
    // No generator is set here, so CODIGO is not filled by the database; it must be given for the
    // required-field rule.
    rs.setSql(QStringLiteral("select * from USUARIO"));
    rs.setInsertSql(QStringLiteral(
        "insert into USUARIO (ATIVAR_CONTROLE_USUARIO, CODIGO, EMAIL, NOME, SENHA, SETOR, "
        "TELEFONE) values (:ATIVAR_CONTROLE_USUARIO, :CODIGO, :EMAIL, :NOME, :SENHA, :SETOR, "
        ":TELEFONE)"));
    rs.setModifySql(QStringLiteral(
        "update USUARIO set ATIVAR_CONTROLE_USUARIO = :ATIVAR_CONTROLE_USUARIO, CODIGO = :CODIGO, "
        "EMAIL = :EMAIL, NOME = :NOME, SENHA = :SENHA, SETOR = :SETOR, TELEFONE = :TELEFONE where "
        "CODIGO = :OLD_CODIGO"));
    rs.setDeleteSql(QStringLiteral("delete from USUARIO where CODIGO = :OLD_CODIGO"));
    rs.setRefreshSql(
        QStringLiteral("Select CODIGO, NOME, TELEFONE, EMAIL, SETOR, SENHA, "
                       "ATIVAR_CONTROLE_USUARIO from USUARIO where CODIGO = :CODIGO"));

    using namespace Usuario;
    data(rs, CODIGO, T::SmallInt, 0, QStringLiteral("Código")).setRequired();
    data(rs, NOME, T::Text, 35, QStringLiteral("Nome")).setRequired();
    data(rs, TELEFONE, T::Text, 40, QStringLiteral("Telefone"));
    data(rs, EMAIL, T::Text, 100, QStringLiteral("e-mail"));
    data(rs, SENHA, T::Text, 10).setRequired();
    data(rs, ATIVAR_CONTROLE_USUARIO, T::Integer).setRequired();
}

void DataModule::defineSaldo()
{
    // The union has four branches. Types 'P' sum what was paid and 'R' sum what was received.
    // Every other type yields two rows, its code suffixed with 'R' for receipts and 'P' for
    // payments. For example, type 'X' with description "Invest" gives "XR"/"Recebido Invest" and
    // "XP"/"Pago Invest". The inner join on fornecedor leaves out entries whose counterparty row
    // is missing.
    RecordSet& rs = ibsaldo;
    // The month's totals by entry type; :data1 and :data2 bound the period.
    rs.setSql(QStringLiteral(
        "select  titulos.tipo AS TIPO,tipo.descricao as descricao, sum(titulos.valor_pago) as "
        "Valor, sum(titulos.valor_integralizado) as Integralizado, sum(titulos.valor_pago)- "
        "sum(titulos.valor_integralizado)as Saldo from titulos inner join fornecedor on "
        "(titulos.fornecedor = fornecedor.codigo) inner join tipo on (titulos.tipo = tipo.codigo) "
        "where valor_pago is not null and valor_pago > 0 and titulos.data between :data1 and "
        ":data2 AND titulos.tipo ='P' group by titulos.tipo,tipo.descricao union select "
        "titulos.tipo,tipo.descricao, sum( titulos.valor_recebido), "
        "sum(titulos.valor_integralizado), sum( titulos.valor_recebido)- "
        "sum(titulos.valor_integralizado) from titulos inner join fornecedor on "
        "(titulos.fornecedor = fornecedor.codigo) inner join tipo on (titulos.tipo = tipo.codigo) "
        "where valor_recebido is not null and valor_recebido > 0 and titulos.data between :data1 "
        "and :data2 AND "
        "titulos.tipo ='R' group by titulos.tipo,tipo.descricao union select "
        "titulos.tipo||'R','Recebido '||tipo.descricao, sum( titulos.valor_recebido), "
        "sum(titulos.valor_integralizado), sum( titulos.valor_recebido)- "
        "sum(titulos.valor_integralizado) from titulos inner join fornecedor on "
        "(titulos.fornecedor = fornecedor.codigo) inner join tipo on (titulos.tipo = tipo.codigo) "
        "where valor_recebido is not null and valor_recebido > 0 and titulos.data between :data1 "
        "and :data2 AND "
        "titulos.tipo NOT IN ('R','P') group by titulos.tipo,tipo.descricao union select "
        "titulos.tipo||'P','Pago '||tipo.descricao, sum( titulos.valor_pago), "
        "sum(titulos.valor_integralizado), sum( titulos.valor_pago)- "
        "sum(titulos.valor_integralizado) from titulos inner join fornecedor on "
        "(titulos.fornecedor = fornecedor.codigo) inner join tipo on (titulos.tipo = tipo.codigo) "
        "where valor_pago > 0 "
        "and titulos.data between :data1 and :data2 AND titulos.tipo NOT IN ('R','P') and "
        "valor_pago is not null group by titulos.tipo,tipo.descricao"));

    using namespace Saldo;
    // Two characters, room for a type code plus the 'R' or 'P' suffix.
    data(rs, TIPO, T::FixedText, 2, QStringLiteral("Tipo"));
    // 42 characters fits Tipo's 33-character description plus the 9 characters of the "Recebido "
    // prefix.
    data(rs, DESCRICAO, T::Text, 42, QStringLiteral("Descrição"));
    data(rs, VALOR, T::Float, 0, QStringLiteral("Valor")).setCurrency();
    data(rs, INTEGRALIZADO, T::Float, 0, QStringLiteral("Integralizado")).setCurrency();
    data(rs, SALDO, T::Float, 0, QStringLiteral("Saldo")).setCurrency();
}

// No statement is set here; only the fields the pivot reads by name are defined.
void DataModule::defineCompara()
{
    RecordSet& rs = ibcompara;
    // Built by the chart and pivot statements before every opening.
    using namespace Compara;
    // Formatted to four digits; the month below shows two digits, so 7 displays as "07".
    data(rs, ANO, T::SmallInt).setDisplayFormat(QStringLiteral("0000"));
    data(rs, MES, T::SmallInt).setDisplayFormat(QStringLiteral("00"));
    data(rs, CONTA, T::Text, 33, QStringLiteral("Tipo"));
    data(rs, NOME, T::Text, 32, QStringLiteral("Fornecedor"));
    data(rs, SOMA, T::Float);
}
