/*
 * Checks StatementFile::read end to end, over the fixture directory and over small byte strings
 * built in place. Bytes go through format sniffing, decoding, the OFX or CSV reader and the split
 * into statements, lines, warnings, unreadable lines and questions. StatementDump renders each
 * result as text, so a whole reading compares as one string. Questions are answered by filling
 * StatementFile::Options and reading again, which is how the tests see debit signs, date order,
 * the meaning of positive amounts, CSV column roles and encoding choices change the result.
 * readFixture pins today so that no reading depends on the clock.
 */
#include "StatementDump.h"

#include "accounts/import/CsvReader.h"
#include "accounts/import/OfxReader.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Fills in a fixed today only when the caller left it invalid. Lines dated after today are classed
// as future, so the expected dumps would shift with the real date without this.
StatementFile readFixture(const QString& name, StatementFile::Options options = {})
{
    if (!options.today.isValid())
        options.today = QDate(2026, 12, 12);
    return StatementFile::read(StatementDump::fixture(name), options);
}

}  // namespace

// Every fixture read with the defaults, today being 12/12/2026: the exact lines (number in the
// file, date, cents, FITID, type, text, class), warnings, unreadable lines and questions.
TEST(StatementReaders, EveryFixtureReadsExactly)
{
    // Each dump starts with the refusal, or with the format and encoding, then gives each
    // statement's bank data, period and balance. A line shows its number in the file, date, cents,
    // FITID, OFX type and quoted text; CSV lines have no type, hence the double space. After the
    // text comes the class saldo or mov, then any "or" alternative for an ambiguous amount and a
    // future mark, with warnings indented beneath. Unreadable lines follow with their reason and
    // raw text, and then questions with their choices. On one-line files, every transaction shares
    // the same line number.
    const struct {
        const char* file;
        const char* shape;
        const char* expected;
    } cases[] = {
        {"csv-bb-1252-dc.csv",
         "Windows-1252, amounts with D and C, balance rows, an unreadable amount listed",
         R"x(format: CSV, Windows-1252
statement: bank= branch= account= type= currency=
period: 2026-09-30 2026-10-04
line 3: 2026-09-30 100000 []  "Saldo Anterior" saldo
  - Linha de saldo do banco; não é um lançamento.
line 4: 2026-10-01 -15000 []  "Pix - Enviado JOSÉ DA CONCEIÇÃO" mov
line 5: 2026-10-02 8000 []  "Pix - Recebido AÇOUGUE BOM CORTE" mov
line 6: 2026-10-03 -123450 []  "Pagto cobrança" mov
line 8: 2026-10-04 -30450 []  "S A L D O" saldo
  - Linha de saldo do banco; não é um lançamento.
unreadable 7: valor ilegível: xx,00 C | "04/10/2026";"Estorno";"11004";"xx,00 C")x"},
        {"csv-datas-ambiguas.csv",
         "every day 12 or less and both readings in order: the order is asked",
         R"x(format: CSV, UTF-8
statement: bank= branch= account= type= currency=
period: 2026-02-01 2026-04-03
line 3: 2026-02-01 -1000 []  "Mercado" mov
line 4: 2026-03-02 -500 []  "Padaria" mov
line 5: 2026-04-03 150000 []  "Salário" mov
question: As datas deste arquivo são dia/mês ou mês/dia? (dia/mês / mês/dia) e.g. 01/02/2026;Mercado;-10,00 | 02/03/2026;Padaria;-5,00)x"},
        {"csv-excel-aspas.csv",
         "quoted delimiter, quoted line break and quotes, a short row, an ambiguous amount",
         R"x(format: CSV, UTF-8
statement: bank= branch= account= type= currency=
period: 2026-11-01 2026-11-04
line 3: 2026-11-01 -8745 []  "Mercado; Hortifruti" mov
line 4: 2026-11-02 10000 []  "PIX RECEBIDO JOÃO "JJ" SILVA" mov
line 7: 2026-11-04 -123400 []  "Farmácia" mov or -123
  - Valor ambíguo: -1.234 pode ser R$ 1,23 ou R$ 1.234,00. Escolha:
unreadable 6: número de campos diferente do cabeçalho | "03/11/2026";"Sem valor"
question: Valor ambíguo: -1.234 pode ser R$ 1,23 ou R$ 1.234,00. Escolha: (R$ 1,23 / R$ 1.234,00))x"},
        {"csv-inter.csv",
         "byte order mark, preamble, two description columns, U+2212, balance column",
         R"x(format: CSV, UTF-8
statement: bank= branch= account= type= currency=
period: 2026-10-01 2026-10-06
balance: 308554 on 2026-10-06
line 8: 2026-10-01 -15000 []  "Pix enviado - Maria Aparecida" mov
line 9: 2026-10-02 -123456 []  "Pagamento efetuado - Boleto Condomínio Ed. Sol" mov
line 10: 2026-10-05 200000 []  "Pix recebido - João Batista" mov
line 11: 2026-10-06 -2990 []  "Tarifa - Cesta de serviços" mov)x"},
        {"csv-nubank-cartao.csv",
         "ISO dates, nearly all positive: asked whether positive is money out",
         R"x(format: CSV, UTF-8
statement: bank= branch= account= type= currency=
period: 2026-10-03 2026-10-07
line 3: 2026-10-03 2350 []  "Padaria Pão Quente" mov
line 4: 2026-10-04 18000 []  "Posto Avenida" mov
line 5: 2026-10-05 -50000 []  "Pagamento recebido" mov
line 6: 2026-10-06 4210 []  "Farmácia Central" mov
line 7: 2026-10-07 6500 []  "Livraria Aurora" mov
question: Valores positivos são: (Entradas / Saídas))x"},
        {"csv-nubank-conta.csv", "identifier as FITID, quoted comma",
         R"x(format: CSV, UTF-8
statement: bank= branch= account= type= currency=
period: 2026-10-05 2026-10-07
line 3: 2026-10-05 35000 [6a1f0c2e-0001]  "Transferência recebida pelo Pix - MARIA - •••.123.456-•• - BANCO EXEMPLO" mov
line 4: 2026-10-05 5000 [6a1f0c2e-0002]  "Transferência recebida pelo Pix - OFERTA" mov
line 5: 2026-10-05 5000 [6a1f0c2e-0003]  "Transferência recebida pelo Pix - OFERTA" mov
line 6: 2026-10-06 -18990 [6a1f0c2e-0004]  "Pagamento de boleto - CEMIG, outubro" mov
line 7: 2026-10-07 -3200 [6a1f0c2e-0005]  "Compra no débito - PADARIA" mov)x"},
        {"intu-bid.qfx", "Quicken tags skipped",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0341 branch=0123 account=56789-0 type=CHECKING currency=BRL
period: 2026-12-01 2026-12-10
balance: 0 on 2026-12-10
line 47: 2026-12-02 -3330 [Q1] DEBIT "POSTO AVENIDA" mov)x"},
        {"ofc-bb.ofc", "OFC: numeric TRNTYPE, GENTRN, LEDGER, Windows-1252",
         R"x(format: OFC, Windows-1252
statement: bank=001 branch=1234 account=000123456 type=0 currency=
period: 2026-10-01 2026-10-14
balance: 83000 on 2026-10-14
line 22: 2026-10-02 -15000 [OFC0001] DEBIT "CHEQUE COMPENSADO" mov
line 32: 2026-10-05 98000 [OFC0002] CREDIT "DEPÓSITO - DEPÓSITO EM CONTA - AGÊNCIA 1234" mov)x"},
        {"ofx-emoji.ofx", "UTF-8 text beyond the code page kept whole",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0260 branch=0001 account=7654321-0 type=CHECKING currency=BRL
period: 2026-12-01 2026-12-10
balance: 0 on 2026-12-10
line 41: 2026-12-02 4500 [E1] CREDIT "PIX RECEBIDO 🍕 PIZZARIA DONA ÑUSA ŁUKASZ" mov)x"},
        {"ofx-futuros.ofx", "after DTEND and after today: future",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0341 branch=0123 account=56789-0 type=CHECKING currency=BRL
period: 2026-12-01 2026-12-10
balance: 0 on 2026-12-10
line 41: 2026-12-09 -10000 [F1] DEBIT "ALUGUEL DEZEMBRO" mov
line 48: 2026-12-11 -22000 [F2] DEBIT "AGENDAMENTO - ESCOLA" mov future
  - Lançamento futuro (agendado): não será importado se você não marcar. No banco, exporte só os lançamentos realizados.
line 55: 2026-12-20 -9500 [F3] DEBIT "AGENDAMENTO - INTERNET" mov future
  - Lançamento futuro (agendado): não será importado se você não marcar. No banco, exporte só os lançamentos realizados.)x"},
        {"ofx-positivos.ofx", "debits written positive: asked",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0260 branch=0001 account=7654321-0 type=CHECKING currency=BRL
period: 2026-12-01 2026-12-10
balance: 0 on 2026-12-10
line 41: 2026-12-02 10000 [P1] CREDIT "DEPOSITO" mov
line 48: 2026-12-03 3000 [P2] DEBIT "COMPRA DEBITO" mov
line 55: 2026-12-04 2000 [P3] PAYMENT "PAGAMENTO CONTA" mov
question: Todos os valores do arquivo são positivos, mas há débitos. Tratar os débitos como saídas? (Sim / Não))x"},
        {"ofx-sem-acctid.ofx", "no account id",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0341 branch= account= type= currency=BRL
period: 2026-12-01 2026-12-10
balance: 0 on 2026-12-10
line 38: 2026-11-02 -1000 [S1] DEBIT "PADARIA" mov)x"},
        {"ofx-sobreposto-a.ofx", "first of two overlapping files",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0341 branch=0123 account=56789-0 type=CHECKING currency=BRL
period: 2026-11-01 2026-11-04
balance: 0 on 2026-12-10
line 41: 2026-11-01 -5000 [00001] DEBIT "PIX ENVIADO MARIA SOUZA" mov
line 48: 2026-11-02 -1250 [00002] DEBIT "PADARIA ESTRELA" mov
line 55: 2026-11-03 -18000 [00003] DEBIT "PAGTO BOLETO CEMIG" mov
line 62: 2026-11-04 30000 [00004] CREDIT "PIX RECEBIDO JOAO SILVA" mov)x"},
        {"ofx-sobreposto-b.ofx", "second of two overlapping files",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0341 branch=0123 account=56789-0 type=CHECKING currency=BRL
period: 2026-11-03 2026-11-06
balance: 0 on 2026-12-10
line 41: 2026-11-03 -18000 [20261103-0003] DEBIT "PAGTO BOLETO CEMIG" mov
line 48: 2026-11-04 30000 [00004] CREDIT "PIX RECEBIDO JOAO SILVA" mov
line 55: 2026-11-05 -1250 [00005] DEBIT "PADARIA ESTRELA" mov
line 62: 2026-11-06 -7500 [00006] DEBIT "FARMACIA CENTRAL" mov)x"},
        {"ofx-status-erro.ofx", "error status stops the file",
         R"x(refused: O banco gerou o arquivo com erro: Conta bloqueada para consulta.
format: OFX 1.02, UTF-8)x"},
        {"ofx-truncado.ofx", "ends inside a transaction",
         R"x(format: OFX 1.02, UTF-8
file warning: O arquivo parece incompleto (terminou no meio de um lançamento). Confira se o download terminou.
statement: bank=0341 branch=0123 account=56789-0 type=CHECKING currency=BRL
period: 2026-12-01 2026-12-10
line 41: 2026-11-02 -1000 [T1] DEBIT "PADARIA" mov
line 48: 2026-11-03 -2000 [T2] DEBIT "MERCADO" mov
unreadable 55: lançamento incompleto | <STMTTRN> <TRNTYPE>DEBIT <DTPOSTED>20261104 <TRNAMT>-3)x"},
        {"ofx-usd.ofx", "another currency refuses the statement",
         R"x(format: OFX 1.02, UTF-8
statement: bank=999 branch=1 account=55555 type=CHECKING currency=USD
period: 2026-12-01 2026-12-10
balance: 0 on 2026-12-10
statement refused: O extrato está em USD; o Tesourim trabalha só em reais.
line 41: 2026-11-02 -1000 [U1] DEBIT "COFFEE" mov)x"},
        {"ofx102-bb-1252-saldos.ofx",
         "CRLF, Windows-1252 body, balance rows, one FITID on two lines, [-3:BRT]",
         R"x(format: OFX 1.02, Windows-1252
statement: bank=1 branch=4321-0 account=98765-4 type=CHECKING currency=BRL
period: 2026-12-01 2026-12-10
balance: 179210 on 2026-12-10
line 41: 2026-12-01 150000 [] OTHER "Saldo Anterior" saldo
  - Linha de saldo do banco; não é um lançamento.
line 49: 2026-12-02 35000 [20261202001] CREDIT "Pix - Recebido 02/12 10:15 JOSÉ DA CONCEIÇÃO" mov
line 57: 2026-12-03 -4590 [20261203001] DEBIT "Compra com Cartão - 03/12 11:02 PADARIA SÃO JOÃO" mov
line 64: 2026-12-03 -1200 [20261203001] DEBIT "Compra com Cartão - 03/12 16:40 CAFÉ AÇAÍ" mov
line 71: 2026-12-03 0 [20261203999] OTHER "Saldo do dia" saldo
  - Linha de saldo do banco; não é um lançamento.
line 78: 2026-12-10 179210 [] OTHER "S A L D O" saldo
  - Linha de saldo do banco; não é um lançamento.)x"},
        {"ofx102-bradesco-virgula-utf8.ofx",
         "decimal comma, UTF-8 body under a 1252 header, date-only DTPOSTED",
         R"x(format: OFX 1.02, UTF-8
statement: bank=237 branch=1234 account=0012345-6 type=CHECKING currency=BRL
period: 2026-11-01 2026-11-07
balance: 281330 on 2026-11-07
line 41: 2026-11-05 -38680 [0000123] DEBIT "PAGTO ELETRON COBRANCA - CONDOMÍNIO RESIDENCIAL IPÊ" mov
line 49: 2026-11-06 120000 [0000124] CREDIT "TED RECEBIDA - SALÁRIO NOVEMBRO" mov
line 57: 2026-11-07 -4990 [0000125] DEBIT "FARMÁCIA POPULAR" mov)x"},
        {"ofx102-duas-contas.ofx", "two accounts, one statement each, in one message set",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0237 branch= account=123/45678 type=CHECKING currency=BRL
period: 2026-12-01 2026-12-10
balance: 132000 on 2026-12-10
line 40: 2026-12-02 -18000 [C0001] DEBIT "PAGTO BOLETO CEMIG" mov
line 47: 2026-12-05 50000 [C0002] CREDIT "PIX RECEBIDO JOAO SILVA" mov
statement: bank=0237 branch= account=987/65432 type=SAVINGS currency=BRL
period: 2026-12-01 2026-12-10
balance: 201234 on 2026-12-10
line 77: 2026-12-03 1234 [P0001] INT "RENDIMENTO POUPANCA" mov)x"},
        {"ofx102-itau-balamt.ofx", "balance without its cents, empty aggregate, proprietary tags",
         R"x(format: OFX 1.02, UTF-8
statement: bank=0341 branch=0123 account=56789-0 type=CHECKING currency=BRL
period: 2026-10-01 2026-10-03
balance: 12345 on 2026-10-03
warning: O saldo informado parece sem centavos: lido como R$ 123,45.
line 41: 2026-10-01 10000 [] OTHER "SALDO ANTERIOR" saldo
  - Linha de saldo do banco; não é um lançamento.
line 48: 2026-10-02 5000 [20261002A1] CREDIT "PIX RECEBIDO ANA LIMA" mov
line 56: 2026-10-03 -2655 [20261003A1] DEBIT "DA  LUZ ELETRICA 10/26" mov)x"},
        {"ofx102-santander-brc.ofx", "BRC, FITID with : / blanks and &, entities, [-03:EST]",
         R"x(format: OFX 1.02, UTF-8
statement: bank=033 branch=2020 account=01000123-4 type=CHECKING currency=BRC
period: 2026-11-01 2026-11-06
balance: 17000 on 2026-11-06
warning: O banco informou a moeda como BRC; os valores foram lidos como reais (BRL).
line 41: 2026-11-05 -8000 [2026/11/05 10:22:01 A&B] DEBIT "COMPRA CARTAO MERCADO BOM & BARATO" mov
line 48: 2026-11-06 25000 [TED:20261106/0001] CREDIT "TED RECEBIDA CARLOS &x; SOUZA" mov)x"},
        {"ofx102-uma-linha.ofx", "no blank line after the header, body on one line",
         R"x(format: OFX 1.02, UTF-8
statement: bank=104 branch=0555 account=00001234-5 type=SAVINGS currency=BRL
period: 2026-09-01 2026-09-05
balance: 1525 on 2026-09-05
line 10: 2026-09-02 -6000 [A1] DEBIT "SAQUE 24H" mov
line 10: 2026-09-03 7525 [A2] CREDIT "DEP DINHEIRO" mov)x"},
        {"ofx2-pi-quebrado.ofx", "OFX 2 on one line, processing instruction without its >",
         R"x(format: OFX 2.11, UTF-8
statement: bank=0260 branch=0001 account=1234567-8 type=CHECKING currency=BRL
period: 2026-10-01 2026-10-20
balance: 79608 on 2026-10-20
line 1: 2026-10-03 100000 [6523f0a1-0001] CREDIT "Transferência recebida pelo Pix - LUÍSA FERNANDES - •••.123.456-•• - BANCO EXEMPLO" mov
line 1: 2026-10-10 -18402 [6523f0a1-0002] PAYMENT "CEMIG DISTRIBUIÇÃO - Pagamento de boleto" mov
line 1: 2026-10-15 -1990 [6523f0a1-0003] DEBIT "Assinatura "Música"" mov)x"},
        {"ofx2-xml-utf8.ofx", "well-formed OFX 2, PAYEE, empty element, entities",
         R"x(format: OFX 2.11, UTF-8
statement: bank=0260 branch=0001 account=1234567-8 type=CHECKING currency=BRL
period: 2026-10-01 2026-10-20
balance: 79608 on 2026-10-20
line 22: 2026-10-03 100000 [6523f0a1-0001] CREDIT "Transferência recebida pelo Pix - LUÍSA FERNANDES - •••.123.456-•• - BANCO EXEMPLO" mov
line 29: 2026-10-10 -18402 [6523f0a1-0002] PAYMENT "CEMIG DISTRIBUIÇÃO - Pagamento de boleto" mov
line 37: 2026-10-15 -1990 [6523f0a1-0003] DEBIT "Assinatura "Música"" mov)x"},
        {"pdf-renomeado.ofx", "a PDF renamed",
         R"x(refused: Este arquivo é um PDF. No internet banking, exporte o extrato em OFX (às vezes chamado 'Money' ou 'Quicken') ou CSV.)x"},
        {"vazio.ofx", "empty file", R"x(refused: O arquivo está vazio.)x"},
    };
    // entryList sorts the names and covered keeps table order, so rows must stay in that sorted
    // order. A fixture file added without a row makes the final comparison fail.
    const QStringList files =
        QDir(StatementDump::fixturePath(QString())).entryList(QDir::Files, QDir::Name);
    QStringList covered;
    for (const auto& c : cases) {
        covered << QString::fromUtf8(c.file);
        // Both sides become std::string so that gtest prints the whole differing dump on a
        // mismatch.
        EXPECT_EQ(StatementDump::dump(readFixture(QString::fromUtf8(c.file))).toStdString(),
                  std::string(c.expected))
            << c.file << ": " << c.shape;
    }
    EXPECT_EQ(covered, files) << "every fixture has its expected reading";
}

// Every transaction a file opens is a line, a balance row or an unreadable line; card
// statements, skipped for now, are counted apart.
TEST(StatementReaders, EveryOpeningIsAccountedFor)
{
    for (const QString& name :
         QDir(StatementDump::fixturePath(QString())).entryList(QDir::Files, QDir::Name)) {
        const StatementFile f = readFixture(name);
        // Card transactions belong to no Statement, so they are counted from cardLinesSkipped
        // before the statements' own openings are added. The sum must equal the file's total of
        // transactions opened.
        int opened = f.cardLinesSkipped;
        for (const Statement& s : f.statements) {
            // accountsForEveryOpening checks the same balance inside one statement: lines, balance
            // rows and unreadable lines together against its openings.
            EXPECT_TRUE(s.accountsForEveryOpening()) << qPrintable(name);
            opened += s.openings;
        }
        EXPECT_EQ(opened, f.openings) << qPrintable(name);
    }
}

TEST(StatementReaders, AnswersChangeTheReading)
{
    // Debits written positive, once the user says they are money out.
    StatementFile::Options yes;
    yes.debitsAreOutflows = true;
    StatementFile f = readFixture(QStringLiteral("ofx-positivos.ofx"), yes);
    ASSERT_EQ(f.statements.size(), 1u);
    std::vector<qint64> cents;
    for (const Statement::Line& l : f.statements[0].lines)
        cents.push_back(l.cents);
    // Answering yes negates the DEBIT and PAYMENT amounts while the CREDIT stays positive, and the
    // question disappears.
    EXPECT_EQ(cents, (std::vector<qint64>{10000, -3000, -2000}));
    EXPECT_TRUE(f.statements[0].questions.empty());
    StatementFile::Options no;
    no.debitsAreOutflows = false;
    f = readFixture(QStringLiteral("ofx-positivos.ofx"), no);
    // Answering no keeps the debit at its written positive sign, and the question is gone here
    // too.
    EXPECT_EQ(f.statements[0].lines[1].cents, 3000);
    EXPECT_TRUE(f.statements[0].questions.empty());

    // Month first, as answered.
    StatementFile::Options monthDay;
    // The profile comes from a first read so that its header matches the file; only the date order
    // changes before rereading, which turns 01/02/2026 into the second of January.
    monthDay.csv = readFixture(QStringLiteral("csv-datas-ambiguas.csv")).csvProfile;
    monthDay.csv.dateOrder = CsvProfile::DateOrder::MonthDay;
    f = readFixture(QStringLiteral("csv-datas-ambiguas.csv"), monthDay);
    std::vector<QDate> dates;
    for (const Statement::Line& l : f.statements[0].lines)
        dates.push_back(l.date);
    EXPECT_EQ(dates, (std::vector<QDate>{{2026, 1, 2}, {2026, 2, 3}, {2026, 3, 4}}));
    EXPECT_TRUE(f.statements[0].questions.empty());

    // A card file: positive amounts are expenses.
    StatementFile::Options card;
    card.csv = readFixture(QStringLiteral("csv-nubank-cartao.csv")).csvProfile;
    // Outflows negates every amount, so the one negative payment becomes income: -50000 reads as
    // 50000.
    card.csv.positive = CsvProfile::Positive::Outflows;
    f = readFixture(QStringLiteral("csv-nubank-cartao.csv"), card);
    cents.clear();
    for (const Statement::Line& l : f.statements[0].lines)
        cents.push_back(l.cents);
    EXPECT_EQ(cents, (std::vector<qint64>{-2350, -18000, 50000, -4210, -6500}));
    EXPECT_TRUE(f.statements[0].questions.empty());
}

// The mapping saved with a header is reused for that header, and survives its own text form; a
// changed header says so and falls back to what the new header suggests; a file without a
// recognizable header asks for the columns.
TEST(StatementReaders, CsvProfilesFollowTheHeader)
{
    const StatementFile first = readFixture(QStringLiteral("csv-inter.csv"));
    // The profile stores the header text, zero-based column indices, with two description columns
    // joined into one text, the balance column and the delimiter.
    CsvProfile saved = first.csvProfile;
    EXPECT_EQ(saved.header, QStringLiteral("Data Lançamento;Histórico;Descrição;Valor;Saldo"));
    EXPECT_EQ(saved.date, 0);
    EXPECT_EQ(saved.description, (QList<int>{1, 2}));
    EXPECT_EQ(saved.amount, 3);
    EXPECT_EQ(saved.balance, 4);
    EXPECT_EQ(saved.delimiter, QLatin1Char(';'));
    // toText and fromText must round-trip, and unrecognized text gives a profile without roles
    // instead of failing.
    EXPECT_EQ(CsvProfile::fromText(saved.toText()).toText(), saved.toText());
    EXPECT_FALSE(CsvProfile::fromText(QStringLiteral("lixo")).hasRoles());

    // The user took only the second description column; the same header keeps the choice.
    saved.description = {2};
    StatementFile::Options o;
    o.csv = saved;
    StatementFile again = readFixture(QStringLiteral("csv-inter.csv"), o);
    // With only column 2 mapped, the text is that column alone, without the first column's prefix.
    EXPECT_EQ(again.statements[0].lines[0].text, QStringLiteral("Maria Aparecida"));

    // Renaming one header column makes the saved header stale. The reader asks about the change
    // and the description falls back to the first column only.
    const QByteArray changed = StatementDump::fixture(QStringLiteral("csv-inter.csv"))
                                   .replace("Descrição;Valor", "Complemento;Valor");
    again = StatementFile::read(changed, o);
    ASSERT_FALSE(again.statements[0].questions.empty());
    EXPECT_EQ(again.statements[0].questions[0].text,
              QStringLiteral("O formato do arquivo mudou desde a última importação."));
    EXPECT_EQ(again.statements[0].lines[0].text, QStringLiteral("Pix enviado"));

    // Data rows with no recognizable header produce a statement with no lines, just the question
    // asking for the columns.
    const StatementFile unknown =
        StatementFile::read("01/10/2026;coisa;-1,00\n02/10/2026;outra;2,00\n", {});
    ASSERT_EQ(unknown.statements.size(), 1u);
    EXPECT_TRUE(unknown.statements[0].lines.empty());
    EXPECT_EQ(unknown.statements[0].questions[0].text,
              QStringLiteral("Não reconheci as colunas deste arquivo. Indique a Data, a "
                             "Descrição e o Valor."));
    // Mapped by hand, without a header.
    CsvProfile byHand;
    byHand.date = 0;
    byHand.description = {1};
    byHand.amount = 2;
    o.csv = byHand;
    // The hand-made profile has an empty header, so no row is taken as the header and both rows
    // become lines; 2,00 reads as 200 cents.
    const StatementFile mapped =
        StatementFile::read("01/10/2026;coisa;-1,00\n02/10/2026;outra;2,00\n", o);
    ASSERT_EQ(mapped.statements[0].lines.size(), 2u);
    EXPECT_EQ(mapped.statements[0].lines[1].cents, 200);
}

// The encoding selector reads the same bytes another way; a wrong reading is flagged.
TEST(StatementReaders, EncodingChoiceRereadsTheFile)
{
    // Each row rereads a fixture under a forced encoding and checks the text of the second line,
    // index 1, along with the file's suspicious flag.
    const struct {
        const char* file;
        TextEncoding::Choice choice;
        const char* text;  // the second line's text
        bool suspicious;
    } cases[] = {
        {"ofx102-bb-1252-saldos.ofx", TextEncoding::Choice::Automatic,
         "Pix - Recebido 02/12 10:15 JOSÉ DA CONCEIÇÃO", false},
        {"ofx102-bb-1252-saldos.ofx", TextEncoding::Choice::Latin1,
         "Pix - Recebido 02/12 10:15 JOSÉ DA CONCEIÇÃO", false},
        {"ofx102-bb-1252-saldos.ofx", TextEncoding::Choice::Utf8,
         "Pix - Recebido 02/12 10:15 JOS\xEF\xBF\xBD DA CONCEI\xEF\xBF\xBD\xEF\xBF\xBDO", true},
        {"ofx102-bradesco-virgula-utf8.ofx", TextEncoding::Choice::Windows1252,
         "TED RECEBIDA - SALÃ\xEF\xBF\xBDRIO NOVEMBRO", true},
    };
    for (const auto& c : cases) {
        StatementFile::Options o;
        o.encoding = c.choice;
        const StatementFile f = readFixture(QString::fromUtf8(c.file), o);
        ASSERT_EQ(f.statements.size(), 1u) << c.file;
        EXPECT_EQ(f.statements[0].lines[1].text, QString::fromUtf8(c.text)) << c.file;
        EXPECT_EQ(f.encodingSuspicious, c.suspicious) << c.file;
    }
    // A character the reading could not make out is named on its line.
    StatementFile::Options utf8;
    utf8.encoding = TextEncoding::Choice::Utf8;
    const StatementFile f = readFixture(QStringLiteral("ofx102-bb-1252-saldos.ofx"), utf8);
    // Besides the file-level flag, the affected line carries a warning of its own naming the
    // problem.
    EXPECT_EQ(f.statements[0].lines[1].warnings,
              QStringList{QStringLiteral(
                  "Caracteres ilegíveis no texto do banco; confira a codificação do arquivo.")});
}

TEST(StatementReaders, LinesBeforeTheAccountOpenedAreWarnedOnly)
{
    StatementFile f = readFixture(QStringLiteral("ofx-sobreposto-a.ofx"));
    Statement& s = f.statements.at(0);
    // markBeforeOpening warns lines dated strictly before the given day and keeps them all.
    // Calling it twice adds the warning only once, and the line dated on that day itself stays
    // clean.
    s.markBeforeOpening(QDate(2026, 11, 3));
    s.markBeforeOpening(QDate(2026, 11, 3));
    const QStringList warning{QStringLiteral("Linha anterior à abertura da conta (03/11/2026).")};
    EXPECT_EQ(s.lines[0].warnings, warning);
    EXPECT_EQ(s.lines[1].warnings, warning);
    EXPECT_TRUE(s.lines[2].warnings.isEmpty());
    EXPECT_EQ(s.lines.size(), 4u);
}

TEST(StatementReaders, FormatIsSniffedFromTheContent)
{
    // sniff looks only at the head of the content, past a byte order mark, leading blanks and tag
    // case, and it also recognizes OFX written in UTF-16. XML without an OFX processing
    // instruction falls through to CSV. Content that is empty after blanks, an archive or an image
    // returns None with a refusal for the user, and every recognized format leaves the refusal
    // empty.
    const struct {
        QByteArray head;
        StatementFile::Format format;
        const char* refusal;
    } cases[] = {
        {"OFXHEADER:100\nDATA:OFXSGML", StatementFile::Format::Ofx1, ""},
        {"\xEF\xBB\xBF  <ofx><signonmsgsrsv1>", StatementFile::Format::Ofx1, ""},
        {"<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\"?><OFX>", StatementFile::Format::Ofx2, ""},
        {"<?xml version=\"1.0\"?><root/>", StatementFile::Format::Csv, ""},
        {"<OFC><DTSERVER>20261010", StatementFile::Format::Ofc, ""},
        {"Data;Valor\n", StatementFile::Format::Csv, ""},
        {QByteArray("\xFF\xFEO\0F\0X\0H\0E\0A\0D\0E\0R\0:\0", 22), StatementFile::Format::Ofx1, ""},
        {" \r\n\t", StatementFile::Format::None, "O arquivo está vazio."},
        {"PK\x03\x04\x14\x00", StatementFile::Format::None,
         "Este arquivo é uma planilha ou um arquivo compactado. No internet banking, exporte em "
         "CSV ou OFX."},
        {"\x89PNG\r\n\x1a\n", StatementFile::Format::None,
         "Este arquivo é uma imagem. No internet banking, exporte o extrato em OFX (às vezes "
         "chamado 'Money' ou 'Quicken') ou CSV."},
        {"\xFF\xD8\xFF\xE0", StatementFile::Format::None,
         "Este arquivo é uma imagem. No internet banking, exporte o extrato em OFX (às vezes "
         "chamado 'Money' ou 'Quicken') ou CSV."},
    };
    for (const auto& c : cases) {
        QString refusal;
        EXPECT_EQ(StatementFile::sniff(c.head, &refusal), c.format) << c.head.toStdString();
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal)) << c.head.toStdString();
    }
    // The size is reported in whole megabytes of 1024 × 1024 bytes, so 58 of them print as 58 MB.
    EXPECT_EQ(StatementFile::tooLargeMessage(58LL * 1024 * 1024),
              QStringLiteral("O arquivo tem 58 MB; um extrato costuma ter poucos KB. Confira se é "
                             "o arquivo certo."));
    // Content one byte over kMaximumSize is refused with the same size message that
    // tooLargeMessage builds.
    const StatementFile big =
        StatementFile::read(QByteArray(StatementFile::kMaximumSize + 1, 'a'), {});
    EXPECT_EQ(big.refusal, StatementFile::tooLargeMessage(StatementFile::kMaximumSize + 1));
    const StatementFile missing =
        StatementFile::readFile(QStringLiteral("/nonexistent/extrato.ofx"), {});
    // Only the fixed prefix of the refusal is compared.
    EXPECT_TRUE(missing.refusal.startsWith(QStringLiteral("Não foi possível abrir o arquivo: ")))
        << qPrintable(missing.refusal);
}

// The mapping strip's roles, one per column, make the profile the reader uses; what is missing is
// said, and a header row the reader did not recognize is skipped once the user names it.
TEST(StatementReaders, CsvRolesChosenByHand)
{
    using R = CsvProfile::Role;
    using C = CsvProfile::AmountColumns;
    // Each row gives one role per column, as the mapping strip sets them, with the amount layout
    // setRoles should infer and the missing-roles message. A Credit column without a Debit makes
    // CreditDebit and asks for Débito. Several missing roles are listed in one sentence, Data
    // before Valor.
    const struct {
        QList<R> roles;
        C columns;
        const char* missing;
    } cases[] = {
        {{R::Date, R::Description, R::Amount}, C::Single, ""},
        {{R::Date, R::Description, R::Description, R::Credit, R::Debit}, C::CreditDebit, ""},
        {{R::Date, R::Description, R::Amount, R::Indicator}, C::Indicator, ""},
        {{R::Date, R::Description, R::Credit}, C::CreditDebit, "Falta indicar: Débito."},
        {{R::None, R::Description, R::None}, C::Single, "Falta indicar: Data, Valor."},
        {{R::Date, R::Amount, R::None}, C::Single, "Falta indicar: Descrição."},
        // "Valor" wins over a lone "Crédito"; a lone indicator is dropped.
        {{R::Date, R::Description, R::Amount, R::Credit}, C::Single, ""},
        {{R::Date, R::Description, R::Indicator}, C::Single, "Falta indicar: Valor."},
    };
    for (const auto& c : cases) {
        CsvProfile p;
        p.setRoles(c.roles);
        SCOPED_TRACE(p.toText().toStdString());
        EXPECT_EQ(p.amountColumns, c.columns);
        EXPECT_EQ(p.missingRoles().toStdString(), std::string(c.missing));
        // roles(n), asked for one column more than was mapped, must return the same roles plus
        // None. In Single layout the extra Credit column was ignored, so it comes back as None.
        if (p.missingRoles().isEmpty()) {
            // Back to the strip: the same choices, extra columns ignored.
            QList<R> expected = c.roles;
            if (c.columns == C::Single)
                std::replace(expected.begin(), expected.end(), R::Credit, R::None);
            EXPECT_EQ(p.roles(int(c.roles.size()) + 1), expected + QList<R>{R::None});
        }
    }

    // These header names are unknown to the reader, so the first read maps nothing but keeps a
    // preview of all three records.
    const QByteArray file = "Quando;O que;Quanto\n01/10/2026;coisa;-1,00\n02/10/2026;outra;2,00\n";
    const StatementFile unknown = StatementFile::read(file, {});
    ASSERT_EQ(unknown.csvPreview.size(), 3u);
    StatementFile::Options o;
    o.csv = unknown.csvProfile;
    o.csv.setRoles({R::Date, R::Description, R::Amount});
    // Setting the header text from preview record 0 tells the reader that record is the header. It
    // is then skipped instead of being reported as unreadable, and csvHeaderRecord reports index
    // 0.
    o.csv.header = CsvReader::headerText(unknown.csvPreview[0], o.csv.delimiter);
    const StatementFile mapped = StatementFile::read(file, o);
    ASSERT_EQ(mapped.statements[0].lines.size(), 2u);
    EXPECT_TRUE(mapped.statements[0].unreadable.empty());
    EXPECT_TRUE(mapped.statements[0].questions.empty());
    EXPECT_EQ(mapped.statements[0].lines[0].cents, -100);
    EXPECT_EQ(mapped.csvHeaderRecord, 0);
}
