/*
 * Checks what CandidateReader reads from a seeded temporary database and what
 * StatementAccount::find picks for a statement. The first test seeds household() rows, reads the
 * candidates for two bank lines on account 5, runs Matcher::match over them, then queries imported
 * lines, confirmed statement accounts and saved CSV profiles through the same reader. The second
 * test feeds find an in-memory account list and a table of statements with expected account,
 * message and proposed new name.
 */
#include "StatementDump.h"
#include "TempDatabase.h"

#include "accounts/import/CandidateReader.h"
#include "accounts/import/LineKey.h"
#include "accounts/import/StatementAccount.h"
#include "storage/Database.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Account 5 "Itaú" (ag. 0123, conta 56789-0) is the imported one, 6 another bank. Entries due
// around October 2026: which of them the read offers the matcher is the point.
QStringList household()
{
    return {
        "insert into BANCO (CD_BANCO, BANCO, AGENCIA, NUMEROCONTA) values (5, 'Itaú', '0123', "
        "'56789-0')",
        "insert into BANCO (CD_BANCO, BANCO, AGENCIA, NUMEROCONTA) values (6, 'POUPANÇA', "
        "'0123', '77777-1')",
        "insert into FORNECEDOR (CODIGO, NOME, CNPJ_CPF, TAXA_JUROS) values (10, 'Cemig "
        "Distribuição', '06.981.180/0001-16', 2)",
        "insert into FORNECEDOR (CODIGO, NOME) values (11, 'Padaria Estrela')",
        // Open, in the window (an empty flag counts as open).
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, EFETIVADO, BANCO) "
        "values (1, 10, 'P', '2026-10-03', 180, 'N', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, BANCO) "
        "values (2, 10, 'P', '2026-11-01', 75.5, 6)",
        // Open but far from the lines' dates.
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, EFETIVADO, BANCO) "
        "values (3, 10, 'P', '2026-06-01', 180, 'N', 1)",
        // Settled by hand: on the cash box, on this account, on another bank, linked already.
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "EFETIVADO, BANCO) values (4, 11, 'P', '2026-10-14', 19.9, 19.9, 'S', 1)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "EFETIVADO, BANCO) values (5, 11, 'P', '2026-10-16', 19.9, 19.9, 'S', 5)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "EFETIVADO, BANCO) values (6, 11, 'P', '2026-10-15', 19.9, 19.9, 'S', 6)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "EFETIVADO, BANCO) values (7, 11, 'P', '2026-10-15', 19.9, 19.9, 'S', 5)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "EFETIVADO, BANCO) values (8, 11, 'P', '2026-10-15', 19.9, 19.9, 'S', 5)",
        // Settled long before the lines.
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_INTEGRALIZADO, "
        "EFETIVADO, BANCO) values (9, 11, 'P', '2026-09-01', 19.9, 19.9, 'S', 5)",
        "insert into EXTRATO_IMPORTACAO (ID, CD_BANCO, ARQUIVO, IMPORTADO_EM) values (1, 5, "
        "'setembro.ofx', '2026-10-01 09:30:00')",
        "insert into EXTRATO_LINHA (ID, IMPORTACAO, CD_BANCO, CHAVE, DATA, VALOR_CENTAVOS, TEXTO, "
        "SITUACAO, TITULO) values (1, 1, 5, 'k1', '2026-10-15', -1990, 'PADARIA ☕', 'V', 7)",
        "insert into EXTRATO_LINHA (ID, IMPORTACAO, CD_BANCO, CHAVE, DATA, VALOR_CENTAVOS, TEXTO, "
        "SITUACAO, TITULO, TITULO_EXTRA) values (2, 1, 5, 'k2', '2026-10-20', -500, 'X', 'Q', 1, "
        "8)",
        "insert into REGRA_TEXTO (TEXTO_NORMAL, FORNECEDOR, TIPO, VEZES) values ('LUZ', 10, 'P', "
        "4)",
        "insert into CONTA_EXTRATO (BANKID, BRANCHID, ACCTID, CD_BANCO) values ('0260', '0001', "
        "'1234567-8', 5)",
        "insert into EXTRATO_PERFIL_CSV (CD_BANCO, CABECALHO, MAPEAMENTO, USADO_EM) values (5, "
        "'Data;Valor', 'v=1;date=0;amount=1;desc=', '2026-10-02 10:00:00')",
    };
}

// Keeps the codes with the given settled flag and sorts them, so the comparison does not depend on
// the order the reader returns entries in.
std::vector<int> codes(const std::vector<Matcher::Entry>& entries, bool settled)
{
    std::vector<int> out;
    for (const Matcher::Entry& e : entries)
        if (e.efetivado == settled)
            out.push_back(e.codigo);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(CandidateRead, OffersTheEntriesTheMatcherWeighs)
{
    TempDatabase temp;
    temp.exec(household());
    Database db(QStringLiteral("candidate-read"));
    db.open(temp.path());
    CandidateReader reader(db);
    // Line a is a Cemig debit of 184.02 on 10 October, line b a bakery debit of 19.90 on 15
    // October.
    const std::vector<Matcher::Line> lines = {
        {QStringLiteral("a"), {2026, 10, 10}, -18402, QStringLiteral("CEMIG DISTRIBUICAO"), {}},
        {QStringLiteral("b"), {2026, 10, 15}, -1990, QStringLiteral("PADARIA ESTRELA"), {}}};
    const Matcher::Input in = reader.read(5, lines);
    // Entry 2 has no EFETIVADO and sits on bank 6, yet it is offered; entry 3, due in June, is
    // not.
    EXPECT_EQ(codes(in.entries, false), (std::vector<int>{1, 2})) << "open, due in the window";
    // Entry 6 is settled on bank 6, 7 and 8 are linked to imported lines and 9 is dated
    // 2026-09-01, so only 4 and 5 remain.
    EXPECT_EQ(codes(in.entries, true), (std::vector<int>{4, 5}))
        << "settled by hand on this account or the cash box, linked to no imported line";
    const auto first = std::find_if(in.entries.begin(), in.entries.end(),
                                    [](const Matcher::Entry& e) { return e.codigo == 2; });
    ASSERT_NE(first, in.entries.end());
    EXPECT_TRUE(first->hasPago);
    // VALOR_PAGO 75.5 comes back as 7550 cents.
    EXPECT_EQ(first->pagoCents, 7550);
    EXPECT_FALSE(first->hasRecebido);
    EXPECT_EQ(first->banco, 6);
    EXPECT_EQ(in.rules.size(), 1u);
    // Lower bounds only: the database holds more counterparties and accounts than the two
    // suppliers and two banks inserted here.
    EXPECT_GE(in.counterparties.size(), 3u);
    EXPECT_GE(in.accounts.size(), 5u);

    // What the matcher makes of it: the bill with interest (its counterparty's 2% a month), and
    // the bakery entry settled by hand on the imported account rather than the cash box one.
    const std::vector<Matcher::Proposal> out = Matcher::match(in);
    EXPECT_EQ(out[0].chosen.kind, Matcher::Kind::SettleWithInterest);
    EXPECT_EQ(out[0].chosen.entry, 1);
    // 402 cents is the line's 18402 less entry 1's 18000.
    EXPECT_EQ(out[0].chosen.interestCents, 402);
    EXPECT_EQ(out[1].chosen.kind, Matcher::Kind::LinkManual);
    // Both 4 (14 October) and 5 (16 October) carry the line's 19.90 a day from its date; 5 is the
    // one on account 5.
    EXPECT_EQ(out[1].chosen.entry, 5);

    const std::vector<DuplicateCheck::Imported> imported =
        reader.importedLines(5, {2026, 10, 16}, {2026, 10, 31});
    ASSERT_EQ(imported.size(), 2u);
    const DuplicateCheck::Imported& coffee =
        imported[0].key == QLatin1String("k1") ? imported[0] : imported[1];
    EXPECT_EQ(coffee.text, QStringLiteral("PADARIA ☕"));
    EXPECT_EQ(coffee.cents, -1990);
    EXPECT_EQ(coffee.situation, QLatin1Char('V'));
    // IMPORTADO_EM "2026-10-01 09:30:00" is read back as a QDateTime.
    EXPECT_EQ(coffee.importedAt, QDateTime(QDate(2026, 10, 1), QTime(9, 30)));
    EXPECT_TRUE(reader.importedLines(6, {2026, 10, 1}, {2026, 10, 31}).empty());

    EXPECT_EQ(reader.confirmedAccount("0260", "0001", "1234567-8"), 5);
    // With the branch blank the stored mapping, saved with branch 0001, is not found, and 0 means
    // no account.
    EXPECT_EQ(reader.confirmedAccount("0260", "", "1234567-8"), 0);
    const CsvProfile profile = reader.savedProfile(5, QStringLiteral("Data;Valor"));
    EXPECT_EQ(profile.amount, 1);
    EXPECT_EQ(profile.header, QStringLiteral("Data;Valor"));
    EXPECT_EQ(reader.savedProfile(5, QStringLiteral("Outro")).header, QStringLiteral("Data;Valor"))
        << "the account's latest mapping, for its header to be compared";
    // Account 6 has no saved profile, so the returned one has no roles.
    EXPECT_FALSE(reader.savedProfile(6, QStringLiteral("Data;Valor")).hasRoles());
    // The header alone leads back to the account whose profile it is.
    EXPECT_EQ(reader.accountOfProfile(QStringLiteral("Data;Valor")), 5);
}

TEST(CandidateRead, AccountOfAStatement)
{
    // Account 1 has neither branch nor number; 6 and 7 share number 12345-6 under different
    // branches.
    const std::vector<Matcher::Account> accounts = {
        {1, QStringLiteral("CAIXA - DINHEIRO"), QString(), QString()},
        {5, QStringLiteral("Itaú"), QStringLiteral("0123"), QStringLiteral("56789-0")},
        {6, QStringLiteral("Bradesco"), QStringLiteral("1234"), QStringLiteral("12345-6")},
        {7, QStringLiteral("Bradesco 2"), QStringLiteral("9999"), QStringLiteral("12345-6")}};
    const auto statement = [](const char* bank, const char* branch, const char* account) {
        Statement s;
        s.bankId = QString::fromUtf8(bank);
        s.branchId = QString::fromUtf8(branch);
        s.accountId = QString::fromUtf8(account);
        return s;
    };
    // The cases show leading zeros and a missing dash ignored ("123" for "0123", "0000567890" and
    // "567890" for "56789-0"), a branch telling apart the two 12345-6 accounts while a blank
    // branch brings a question, an unknown branch refused with a proposed name, no ids at all
    // refused, and a confirmed account 7 winning over empty ids.
    const struct {
        Statement s;
        int confirmed;
        int account;
        const char* message;
        const char* newName;
    } cases[] = {
        {statement("0341", "0123", "56789-0"), 0, 5, "", ""},
        {statement("0341", "123", "0000567890"), 0, 5, "", ""},
        {statement("0341", "", "567890"), 0, 5, "", ""},
        {statement("237", "1234", "0012345-6"), 0, 6, "", ""},
        {statement("237", "", "12345-6"), 0, 0,
         "Mais de uma conta tem o número 12345-6. Escolha a conta deste extrato:",
         "Bradesco 12345-6"},
        {statement("0341", "0555", "56789-0"), 0, 0,
         "A conta 56789-0 (ag. 0555) não está cadastrada. Escolha uma conta ou crie uma nova.",
         "Itaú 56789-0"},
        {statement("0341", "", ""), 0, 0,
         "O arquivo não informa a conta. Escolha a conta deste extrato:", ""},
        {statement("0341", "", ""), 7, 7, "", ""},
    };
    for (const auto& c : cases) {
        const StatementAccount::Found f = StatementAccount::find(c.s, accounts, c.confirmed);
        // The account id is streamed with each check so a failure shows which case it came from.
        EXPECT_EQ(f.account, c.account) << qPrintable(c.s.accountId);
        EXPECT_EQ(f.message, QString::fromUtf8(c.message)) << qPrintable(c.s.accountId);
        EXPECT_EQ(f.newName, QString::fromUtf8(c.newName)) << qPrintable(c.s.accountId);
    }
    const StatementAccount::Found longOne =
        StatementAccount::find(statement("104", "00555", "0001000123456-7"), accounts, 0);
    EXPECT_EQ(longOne.newBranch, QStringLiteral("00555"));
    // Cut to the column's 8 by its end, so that the next file's ACCTID finds the account made.
    EXPECT_EQ(longOne.newNumber, QStringLiteral("123456-7"));
    // An account built from the proposed name, branch and number is the one the same statement
    // then finds.
    Matcher::Account made{9, longOne.newName, longOne.newBranch, longOne.newNumber};
    EXPECT_EQ(
        StatementAccount::find(statement("104", "00555", "0001000123456-7"), {made}, 0).account, 9);
}
