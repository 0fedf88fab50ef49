// The main window's record sets over a real database: opening order, their statements against
// the schema, cached and uncached lookups and the period balance by entry type.
#include "DataModuleFixture.h"

#include "base/DatabaseError.h"

#include <QDate>
#include <QMap>

#include <functional>

// Opens the main window's record sets through openRecordSets and records, through each afterOpen
// hook, the order in which they open. Four of the twelve hooked record sets must stay closed until
// their own pages open them.
TEST_F(DataModuleTest, PagesRecordSetsOpenWithTheLookupsTheyNeed)
{
    open(smallLedger());
    QStringList opened;
    for (RecordSet* rs : {&dm.IbLancamentos, &dm.ibLancFixo, &dm.ibTipos, &dm.ibFornecedor,
                          &dm.ibBanco, &dm.ibBancoLCK, &dm.ibBancoLancamento, &dm.ibconfig,
                          &dm.ibsaldo, &dm.IBpgarGrafico, &dm.ibcompara, &dm.ibSQLExec})
        rs->afterOpen = [&opened](RecordSet& r) { opened << r.name(); };

    // Every hook appends r.name(), so the expected string is the opening order. The lookup sources
    // come before IbLancamentos, whose cached lookups read them.
    openRecordSets();
    // The entry types and the account list open with the standard entries, whose lookups use
    // them; the period balance, charts and pivot wait for their pages.
    EXPECT_EQ(opened.join(' '),
              "ibFornecedor ibTipos ibBancoLCK ibLancFixo IbLancamentos "
              "ibconfig ibBanco ibBancoLancamento");
    EXPECT_EQ(dm.IbLancamentos.recordCount(), 3);
    // Only the current row is read, so the first counterparty by name has to be Ana Souza.
    EXPECT_EQ(dm.ibFornecedor["NOME"].asString(), "Ana Souza");  // ordered by name
    EXPECT_EQ(dm.ibBancoLCK.recordCount(), 3);
    EXPECT_EQ(dm.ibTipos.recordCount(), 3);

    const Field& pago = dm.IbLancamentos["VALOR_PAGO"];
    // A field's object name is its record set's name followed by the field name.
    EXPECT_EQ(pago.objectName(), "IbLancamentosVALOR_PAGO");
    // Currency fields show Brazilian formatting: R$, a dot between thousands and a comma before
    // the cents.
    EXPECT_EQ(pago.displayText(), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(dm.IbLancamentos["DATA"].displayText(), "05/03/2024");
    EXPECT_EQ(dm.IbLancamentos["LCK_BANCO"].displayText(), "CAIXA - DINHEIRO");
    EXPECT_EQ(dm.IbLancamentos["LCK_TIPO"].displayText(), "Pagar");

    // After closing, the ledger, its lookup sources and the account statement must all be
    // inactive, so that a second open really opens them again.
    dm.closeRecordSets();
    for (RecordSet* rs : {&dm.IbLancamentos, &dm.ibTipos, &dm.ibBancoLancamento, &dm.ibBancoLCK})
        EXPECT_FALSE(rs->active()) << rs->name().toStdString();
    opened.clear();
    openRecordSets();  // again, as after a backup
    // The same eight record sets open again. The list was cleared first, so eight means none
    // stayed open and none opened twice.
    EXPECT_EQ(opened.size(), 8);
}

// Each editable record set writes, re-reads and deletes a row through its own statements.
struct RoundTrip {
    // Name of the record set that byName finds among the five editable ones.
    const char* recordSet;
    // The table that the test counts and reads directly, bypassing the record set, to check what
    // each statement wrote.
    const char* table;
    // Key column. Its value after the post builds the WHERE clause for every direct read.
    const char* key;
    // Sets the new row's fields between append and post.
    std::function<void(RecordSet&)> fill;
    // The field edited in the second step and then set to null from another connection.
    const char* changedField;
    QVariant changedValue;
};

class RoundTripTest : public DataModuleTest, public ::testing::WithParamInterface<RoundTrip> {
protected:
    // Searches only the five editable record sets. Any other name throws DatabaseError carrying
    // that name, which fails the test.
    RecordSet& byName(const QString& name)
    {
        for (RecordSet* rs :
             {&dm.IbLancamentos, &dm.ibLancFixo, &dm.ibFornecedor, &dm.ibBanco, &dm.ibconfig})
            if (rs->name() == name)
                return *rs;
        throw DatabaseError(name);
    }
};

TEST_P(RoundTripTest, InsertModifyRefreshAndDeleteThroughTheRecordSetsStatements)
{
    const RoundTrip& c = GetParam();
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = byName(QString::fromLatin1(c.recordSet));
    const QString table = QString::fromLatin1(c.table);
    const QString key = QString::fromLatin1(c.key);
    // Row count before the insert. The delete at the end has to bring the table back to it.
    const int rows = count("select count(*) from " + table);

    rs.append();
    c.fill(rs);
    ASSERT_TRUE(rs.post());
    dm.IBTransaction1.commitRetaining();
    // The key is read back after the post. For USUARIO it is set by hand in fill, while the other
    // cases give none, so a null here means the post left the key empty.
    const QVariant code = rs[key].value();
    ASSERT_FALSE(code.isNull());
    const QString where = QStringLiteral(" from %1 where %2 = %3").arg(table, key, code.toString());
    EXPECT_EQ(count("select count(*)" + where), 1);
    // Compares every stored field that is not null with the value read directly from the table,
    // passed through the field's own normalise so that both have the same type. Lookup and
    // calculated fields have no column and are skipped.
    for (const auto& f : rs.fields()) {
        if (f->kind() != Field::Kind::Data || f->isNull())
            continue;
        EXPECT_EQ(f->normalise(scalar("select " + f->name() + where)), f->value())
            << f->objectName().toStdString();
    }

    // The edit goes through the record set's modify statement. The direct read then has to match
    // the new value.
    rs.edit();
    rs[c.changedField].setValue(c.changedValue);
    ASSERT_TRUE(rs.post());
    dm.IBTransaction1.commitRetaining();
    EXPECT_EQ(
        rs[c.changedField].normalise(scalar(QStringLiteral("select ") + c.changedField + where)),
        rs[c.changedField].value());

    // The refresh statement brings back what another connection wrote (and committed before
    // this transaction's snapshot).
    db.exec({QStringLiteral("update %1 set %2 = null where %3 = %4")
                 .arg(table, c.changedField, key, code.toString())});
    dm.IBTransaction1.commitRetaining();
    // refreshRow must read the row again from the table. The null written by the other connection
    // is the only way the field can become null.
    rs.refreshRow();
    EXPECT_TRUE(rs[c.changedField].isNull());

    // The delete statement removes the row, so the count is back to its value before the insert.
    ASSERT_TRUE(rs.remove());
    EXPECT_EQ(count("select count(*) from " + table), rows);
}

INSTANTIATE_TEST_SUITE_P(
    EditableRecordSets, RoundTripTest,
    ::testing::Values(RoundTrip{"IbLancamentos", "TITULOS", "CODIGO",
                                [](RecordSet& rs) {
                                    rs["FORNECEDOR"].setValue(2);
                                    rs["TIPO"].setValue("R");
                                    // The date and the amount are given as Brazilian text,
                                    // 15/04/2024 and 2.500,75, so the fields have to convert the
                                    // text before the post.
                                    rs["DATA"].setValue("15/04/2024");
                                    rs["VALOR_RECEBIDO"].setValue("2.500,75");
                                    rs["VALOR_INTEGRALIZADO"].setValue(100.0);
                                    rs["VALOR_PAGO"].setValue(0.0);
                                    rs["HISTORICO"].setValue("Venda do carro à vista");
                                    rs["EFETIVADO"].setValue("N");
                                    rs["PAGO_PARCIAL"].setValue(1.5);
                                    rs["BANCO"].setValue(2);
                                },
                                "HISTORICO", QVariant("Venda do carro")},
                      RoundTrip{"ibLancFixo", "TITULOS_FIXOS", "CODIGO",
                                [](RecordSet& rs) {
                                    rs["FORNECEDOR"].setValue(1);
                                    rs["TIPO"].setValue("P");
                                    rs["DATA"].setValue(QDate(2024, 1, 10));
                                    rs["VALOR_PAGO"].setValue(450.0);
                                    rs["VALOR_RECEBIDO"].setValue(0.0);
                                    rs["HISTORICO"].setValue("Financiamento geladeira");
                                    rs["EFETIVADO"].setValue("N");
                                    rs["PAGO_PARCIAL"].setValue(0.0);
                                    rs["PARCELAS"].setValue(12);
                                    rs["PARCELA_ATUAL"].setValue(3);
                                    rs["BANCO"].setValue(1);
                                },
                                "PARCELA_ATUAL", QVariant(4)},
                      RoundTrip{"ibFornecedor", "FORNECEDOR", "CODIGO",
                                [](RecordSet& rs) {
                                    rs["NOME"].setValue("Padaria Pão de Açúcar");
                                    rs["TELEFONE"].setValue("(11) 5555-0101");
                                    rs["EMAIL"].setValue("padaria@exemplo.com.br");
                                    rs["TAXA_JUROS"].setValue(1.99);
                                    rs["CNPJ_CPF"].setValue("12.345.678/0001-90");
                                },
                                "TELEFONE", QVariant("(11) 5555-0202")},
                      RoundTrip{"ibBanco", "BANCO", "CD_BANCO",
                                [](RecordSet& rs) {
                                    rs["BANCO"].setValue("Conta Corrente");
                                    rs["AGENCIA"].setValue("1234");
                                    rs["NUMEROCONTA"].setValue("98765-4");
                                    rs["LIMITE"].setValue(5000.0);
                                    rs["DATAABERTURA"].setValue(QDate(2020, 2, 29));
                                    rs["SALDOINICIAL"].setValue(-150.25);
                                    rs["CAIXA"].setValue("N");
                                },
                                "LIMITE", QVariant(7500.0)},
                      RoundTrip{"ibconfig", "USUARIO", "CODIGO",
                                [](RecordSet& rs) {
                                    // USUARIO's key is set by hand here, while the other cases
                                    // leave their keys out.
                                    rs["CODIGO"].setValue(1);
                                    rs["NOME"].setValue("José");
                                    rs["TELEFONE"].setValue("3333-4444");
                                    rs["EMAIL"].setValue("jose@exemplo.com.br");
                                    rs["SENHA"].setValue("abc");
                                    rs["ATIVAR_CONTROLE_USUARIO"].setValue(0);
                                },
                                "EMAIL", QVariant("jose.silva@exemplo.com.br")}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) {
        return std::string(info.param.recordSet);
    });

TEST_F(DataModuleTest, NewAndRenamedCounterpartiesShowInEveryLookupAtOnce)
{
    open(smallLedger());
    openRecordSets();

    dm.ibFornecedor.append();
    dm.ibFornecedor["NOME"].setValue(QStringLiteral("Carla Ribeiro"));
    ASSERT_TRUE(dm.ibFornecedor.post());
    const int carla = dm.ibFornecedor["CODIGO"].asInteger();
    // Pins the new counterparty's code at 3. The fixed entries below set their key from it.
    ASSERT_EQ(carla, 3);

    // The entry editor's chooser lists the lookup record set and sets the key from a choice.
    RecordSet& ledger = dm.IbLancamentos;
    ledger.append();
    // Writing a name into the lookup field looks it up in ibFornecedor and sets FORNECEDOR to the
    // matching code.
    ledger["LCK_FORNECEDOR"].setValue(QStringLiteral("Carla Ribeiro"));
    EXPECT_EQ(ledger["FORNECEDOR"].asInteger(), carla);
    ASSERT_TRUE(ledger.post());
    // The names the ledger read when it opened follow the counterparties' new rows.
    EXPECT_EQ(ledger["LCK_FORNECEDOR"].asString(), QStringLiteral("Carla Ribeiro"));

    RecordSet& fixo = dm.ibLancFixo;
    fixo.append();
    // ibLancFixo's lookups are not cached, so the name comes from the counterparties' current
    // rows.
    fixo["FORNECEDOR"].setValue(carla);
    EXPECT_EQ(fixo["LCK_FORNECEDOR"].asString(), QStringLiteral("Carla Ribeiro"));
    fixo.cancel();

    // reopen reads the ledger again and keeps the current row. Both the key and the cached name of
    // the new entry must still be there.
    ledger.reopen();
    EXPECT_EQ(ledger["FORNECEDOR"].asInteger(), carla);  // the reopen kept the row
    EXPECT_EQ(ledger["LCK_FORNECEDOR"].asString(), QStringLiteral("Carla Ribeiro"));

    // A rename reaches uncached lookups at once as well.
    ASSERT_TRUE(dm.ibFornecedor.locate("CODIGO", carla));
    dm.ibFornecedor.edit();
    dm.ibFornecedor["NOME"].setValue(QStringLiteral("Carla R. Alves"));
    ASSERT_TRUE(dm.ibFornecedor.post());
    fixo.append();
    fixo["FORNECEDOR"].setValue(carla);
    EXPECT_EQ(fixo["LCK_FORNECEDOR"].asString(), QStringLiteral("Carla R. Alves"));
    // The ledger's cached name follows the rename too, without a reopen.
    EXPECT_EQ(ledger["LCK_FORNECEDOR"].asString(), QStringLiteral("Carla R. Alves"));

    // A new account reaches the ledger's account names as well.
    dm.ibBanco.append();
    dm.ibBanco["BANCO"].setValue(QStringLiteral("Poupança"));
    ASSERT_TRUE(dm.ibBanco.post());
    const int poupanca = dm.ibBanco["CD_BANCO"].asInteger();
    // The account list is reopened by hand before the ledger's account name can show the new
    // account, unlike the counterparties above.
    dm.ibBancoLCK.reopen();
    ledger.edit();
    ledger["BANCO"].setValue(poupanca);
    EXPECT_EQ(ledger["LCK_BANCO"].asString(), QStringLiteral("Poupança"));
    ledger.cancel();
    // Choosing nothing empties the key.
    fixo["LCK_FORNECEDOR"].setValue(QString());
    EXPECT_TRUE(fixo["FORNECEDOR"].isNull());
}

TEST_F(DataModuleTest, UnknownTypeOrCounterpartyGivesAnEmptyLookup)
{
    // Entry 1 has type Z, which TIPO does not have. Entry 2 points to counterparty 55 and account
    // 9, which do not exist. The fixed entry repeats the unknown type.
    open({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
          "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, BANCO) "
          "values (1, 1, 'Z', '2024-03-05', 1)",
          "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, BANCO) "
          "values (2, 55, 'P', '2024-03-06', 9)",
          "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA) "
          "values (1, 1, 'Z', '2024-03-05')"});
    openRecordSets();
    RecordSet& ledger = dm.IbLancamentos;
    // A lookup that finds nothing is null and shows an empty text instead of raising an error.
    EXPECT_TRUE(ledger["LCK_TIPO"].isNull());
    EXPECT_EQ(ledger["LCK_TIPO"].displayText(), QString());
    EXPECT_EQ(ledger["LCK_FORNECEDOR"].asString(), "Ana Souza");
    ledger.next();
    EXPECT_EQ(ledger["LCK_TIPO"].asString(), "Pagar");
    EXPECT_TRUE(ledger["LCK_FORNECEDOR"].isNull());
    EXPECT_TRUE(ledger["LCK_BANCO"].isNull());
    EXPECT_TRUE(dm.ibLancFixo["LCK_TIPO"].isNull());   // uncached alike
    EXPECT_TRUE(dm.ibLancFixo["LCK_BANCO"].isNull());  // an empty account
}

// Opens ibsaldo for March 2024 with entries placed around the edges of the period. P counts 100 +
// 50.5 = 150.50 with 100 settled, leaving 50.50. Entries 5, 6 and 7 add nothing. R counts 300
// against 120, and the pay amount of entry 9 is ignored. Type E splits by side: EP is 200 + 10 =
// 210 against 50, and ER is 80 + 5 = 85 against 80. Q has no row because TIPO lacks it.
TEST_F(DataModuleTest, PeriodBalanceByEntryType)
{
    // code, counterparty, type, date, to pay, to receive, settled
    const char* rows[][7] = {
        {"1", "1", "P", "2024-03-01", "100", "null", "100"},
        {"2", "2", "P", "2024-03-31", "50.5", "null", "null"},
        {"3", "1", "P", "2024-02-29", "999", "null", "0"},   // before the period
        {"4", "1", "P", "2024-04-01", "999", "null", "0"},   // after it
        {"5", "77", "P", "2024-03-10", "999", "null", "0"},  // unknown counterparty
        {"6", "1", "P", "2024-03-10", "0", "null", "0"},     // nothing to pay
        {"7", "1", "P", "2024-03-10", "-5", "null", "0"},
        {"8", "1", "R", "2024-03-02", "null", "300", "120"},
        {"9", "1", "R", "2024-03-03", "40", "null", "40"},  // a receive entry with a pay amount
        {"10", "1", "E", "2024-03-04", "200", "null", "50"},
        {"11", "2", "E", "2024-03-04", "null", "80", "80"},
        {"12", "1", "E", "2024-03-20", "10", "5", "0"},  // counts on both sides
        {"13", "1", "X", "2024-03-15", "25", "null", "25"},
        {"14", "2", "X", "2024-03-16", "null", "60", "0"},
        {"15", "1", "Q", "2024-03-16", "70", "70", "0"},  // type missing from TIPO
    };
    QStringList fixture = {"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
                           "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Bruno Lima')",
                           "insert into TIPO (CODIGO, DESCRICAO) values ('X', 'Extra')"};
    // Each row becomes one INSERT. The text null goes in unquoted, so it reaches the engine as SQL
    // null, and every entry uses account 1.
    for (const auto& r : rows)
        fixture << QStringLiteral(
                       "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                       "VALOR_PAGO, VALOR_RECEBIDO, VALOR_INTEGRALIZADO, BANCO) values "
                       "(%1, %2, '%3', '%4', %5, %6, %7, 1)")
                       .arg(r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
    open(fixture);

    RecordSet& saldo = dm.ibsaldo;
    saldo.setParam("data1", QDate(2024, 3, 1));
    saldo.setParam("data2", QDate(2024, 3, 31));
    saldo.open();
    QMap<QString, QString> got;
    for (int i = 0; i < saldo.recordCount(); ++i) {
        QStringList cells;
        for (const char* f : {"DESCRICAO", "VALOR", "INTEGRALIZADO", "SALDO"})
            cells << saldo.displayTextAt(i, saldo[f]);
        // Keys the results by TIPO. P and R come back padded with a space, while E and X get P or
        // R appended for each side.
        got.insert(saldo.valueAt(i, saldo["TIPO"]).toString(), cells.join(" | "));
    }
    const QMap<QString, QString> expected = {
        {"P ", "Pagar | R$ 150,50 | R$ 100,00 | R$ 50,50"},
        {"R ", "Receber | R$ 300,00 | R$ 120,00 | R$ 180,00"},
        {"EP", "Pago Emprestimo | R$ 210,00 | R$ 50,00 | R$ 160,00"},
        {"ER", "Recebido Emprestimo | R$ 85,00 | R$ 80,00 | R$ 5,00"},
        {"XP", "Pago Extra | R$ 25,00 | R$ 25,00 | R$ 0,00"},
        {"XR", "Recebido Extra | R$ 60,00 | R$ 0,00 | R$ 60,00"},
    };
    EXPECT_EQ(got, expected);

    // Another period: nothing but entry 4.
    saldo.close();
    saldo.setParam("data1", QDate(2024, 4, 1));
    saldo.setParam("data2", QDate(2024, 4, 30));
    saldo.open();
    ASSERT_EQ(saldo.recordCount(), 1);
    EXPECT_DOUBLE_EQ(saldo["SALDO"].asFloat(), 999);
}

TEST_F(DataModuleTest, PivotAndChartSourcesTakeTheStatementBuiltForThem)
{
    open(smallLedger());
    // ibcompara takes whatever statement it is given. Its columns show their own formats: the
    // month as two digits and the sum with a comma and no currency sign.
    dm.ibcompara.setSql(
        "select extract(year from t.DATA) as ANO, extract(month from t.DATA) as MES, "
        "p.DESCRICAO as CONTA, f.NOME, sum(coalesce(t.VALOR_PAGO, t.VALOR_RECEBIDO)) as SOMA "
        "from TITULOS t join TIPO p on p.CODIGO = t.TIPO join FORNECEDOR f on f.CODIGO = "
        "t.FORNECEDOR group by 1, 2, 3, 4 order by 4");
    dm.ibcompara.open();
    ASSERT_EQ(dm.ibcompara.recordCount(), 2);
    EXPECT_EQ(dm.ibcompara["ANO"].displayText(), "2024");
    EXPECT_EQ(dm.ibcompara["MES"].displayText(), "03");
    EXPECT_EQ(dm.ibcompara["NOME"].displayText(), "Ana Souza");
    EXPECT_EQ(dm.ibcompara["SOMA"].displayText(), "1324,4");

    // The chart totals have no declared fields: the statement's columns make them.
    RecordSet& chart = dm.IBpgarGrafico;
    // The chart takes its fields from the statement's columns when it opens, so fieldCount is 2
    // only after open.
    chart.setSql(
        "select f.NOME, sum(t.VALOR_PAGO) as VALOR from TITULOS t join FORNECEDOR f "
        "on f.CODIGO = t.FORNECEDOR where t.TIPO = 'P' group by f.NOME");
    chart.open();
    ASSERT_EQ(chart.fieldCount(), 2);
    EXPECT_EQ(chart["NOME"].asString(), "Ana Souza");
    EXPECT_DOUBLE_EQ(chart["VALOR"].asFloat(), 1324.4);
    chart.close();
    // sql() returns the statement's lines for editing in place. Clearing them and adding two lines
    // gives a new statement whose single column replaces the two fields at the next open.
    chart.sql().clear();
    chart.sql() << "select count(*) as QUANTOS"
                << "from TITULOS";
    chart.open();
    EXPECT_EQ(chart.fieldCount(), 1);
    EXPECT_EQ(chart["QUANTOS"].asInteger(), 3);
}

TEST_F(DataModuleTest, StatusConnectionReadsThroughATransactionOfItsOwn)
{
    open(smallLedger());
    dm.IbLancamentos.open();
    dm.IbLancamentos.append();
    dm.IbLancamentos["FORNECEDOR"].setValue(1);
    ASSERT_TRUE(dm.IbLancamentos.post());

    // The status connection runs its own transaction, which has to be started before any query
    // runs on it.
    Database& status = dm.openStatusConnection();
    status.transaction().start();
    RecordSet query(status, "qrStatus");
    query.setSql("select count(*) as N from TITULOS");
    query.open();
    // The post is still uncommitted in IBTransaction1, so the other transaction sees only the
    // three entries from before.
    EXPECT_EQ(query["N"].asInteger(), 3);  // the pending post is not its to see
    query.close();
    dm.IBTransaction1.commitRetaining();
    query.open();
    // The status transaction's snapshot was taken before this commit, so it still sees 3 until its
    // own commitRetaining.
    EXPECT_EQ(query["N"].asInteger(), 3);  // its own snapshot, until it commits
    query.close();
    status.transaction().commitRetaining();
    query.open();
    EXPECT_EQ(query["N"].asInteger(), 4);
    query.close();

    // Closing the module's database also closes the status connection.
    dm.closeDatabase();
    EXPECT_FALSE(status.isOpen());
}

// The ledger and the current account's statement share the field list of TITULOS; they differ in
// the key, the month and year, the account name, the caching of the lookups and two labels.
TEST(EntryRecordSets, FieldsInOrderWithTheirLabelsAndLookups)
{
    // Turns each field into one line: name, label, and then markers for calculated fields, lookups
    // (key, source, source key, result and whether cached), required fields and currency fields.
    // Comparing the lists checks order and attributes together.
    auto describe = [](const RecordSet& rs) {
        QStringList out;
        for (const auto& f : rs.fields()) {
            QString d = f->name() + QLatin1Char('|') + f->displayLabel();
            if (f->kind() == Field::Kind::Calculated)
                d += QStringLiteral("|calc");
            if (f->kind() == Field::Kind::Lookup)
                d += QStringLiteral("|%1>%2.%3>%4%5")
                         .arg(f->keyFieldName(), f->lookupSet()->name(), f->lookupKeyName(),
                              f->lookupResultName(),
                              f->lookupCached() ? QStringLiteral("|cached") : QString());
            if (f->required())
                d += QStringLiteral("|required");
            if (f->currency())
                d += QStringLiteral("|currency");
            out << d;
        }
        return out;
    };
    // The DataModule is never opened, so the fields compared are the ones the record sets declare
    // when they are built.
    DataModule dm;
    EXPECT_EQ(describe(dm.IbLancamentos),
              QStringList({
                  "CODIGO|Cód|required",
                  "FORNECEDOR|Fornecedor/Cliente|required",
                  "LCK_FORNECEDOR|Fornecedor/Cliente|FORNECEDOR>ibFornecedor.CODIGO>NOME|cached",
                  "TIPO|Tipo",
                  "LCK_TIPO|Descrição Tipo|TIPO>ibTipos.CODIGO>DESCRICAO|cached",
                  "DATA|Data",
                  "VALOR_PAGO|Pago|currency",
                  "VALOR_RECEBIDO|Recebido|currency",
                  "VALOR_INTEGRALIZADO|Integralizado|currency",
                  "HISTORICO|Histórico",
                  "EFETIVADO|Pago",
                  "PAGO_PARCIAL|Pago Parcial",
                  "MES|MES|calc",
                  "ANO|ANO|calc",
                  "BANCO|BANCO",
                  "LCK_BANCO|Bancos|BANCO>ibBancoLCK.CD_BANCO>BANCO|cached",
              }));
    // Compared with the ledger, this list has no CODIGO, MES, ANO or LCK_BANCO, its lookups are
    // not cached, and the amounts are labelled Saida and Entrada.
    EXPECT_EQ(describe(dm.ibBancoLancamento),
              QStringList({
                  "FORNECEDOR|Fornecedor/Cliente|required",
                  "LCK_FORNECEDOR|Fornecedor/Cliente|FORNECEDOR>ibFornecedor.CODIGO>NOME",
                  "TIPO|Tipo",
                  "LCK_TIPO|Descrição Tipo|TIPO>ibTipos.CODIGO>DESCRICAO",
                  "DATA|Data",
                  "VALOR_PAGO|Saida|currency",
                  "VALOR_RECEBIDO|Entrada|currency",
                  "VALOR_INTEGRALIZADO|Integralizado|currency",
                  "HISTORICO|Histórico",
                  "EFETIVADO|Pago",
                  "PAGO_PARCIAL|Pago Parcial",
                  "BANCO|BANCO",
              }));
}
