/*
 * Tests Matcher::match, which turns each statement line into a proposal: a kind, an entry (0 when
 * none), a confidence, whether it is ticked, the reasons shown to the user and alternatives. The
 * helpers build entries in the form the database holds them, with amounts given in reais and
 * stored as cents, and statement lines with an optional bank type. household supplies the
 * counterparties and accounts that every test starts from. Each test then sets entries, learned
 * rules and lines on that input and reads out[i] as the proposal for lines[i]. The tests check
 * single-line outcomes and their reasons, the fields a writer needs, that no entry is given to two
 * lines, and that shuffling the input leaves the assignment unchanged.
 */
#include "accounts/import/Amounts.h"
#include "accounts/import/LineKey.h"
#include "accounts/import/Matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using Kind = Matcher::Kind;
using Confidence = Matcher::Confidence;

// The account the statement belongs to, set as in.account. kSavings is another account of the
// user, named POUPANÇA in household. It is used for the transfer case and for the case where an
// entry sits on another bank.
constexpr int kBank = 5;  // the imported account
constexpr int kSavings = 6;

// Entries are written the way the database holds them; amounts in reais.
Matcher::Entry open(int codigo, int fornecedor, QDate due, double pay, double receive = 0,
                    int banco = 1, const char* historico = "")
{
    // The has flags follow the sign of the amount. So open(1, 12, due, 0, 500) gives an entry that
    // is only to be received, with hasPago false. The default banco 1 is the "CAIXA - DINHEIRO"
    // account of household.
    Matcher::Entry e;
    e.codigo = codigo;
    e.fornecedor = fornecedor;
    e.data = due;
    e.hasPago = pay > 0;
    e.pagoCents = Amounts::fromDouble(pay);
    e.hasRecebido = receive > 0;
    e.recebidoCents = Amounts::fromDouble(receive);
    e.banco = banco;
    e.historico = QString::fromUtf8(historico);
    return e;
}

Matcher::Entry settled(int codigo, int fornecedor, QDate data, double pay, int banco,
                       const char* historico = "")
{
    // A fully settled entry: efetivado, with integralizado equal to pago. The cases use it for
    // entries already booked by hand, which the matcher only links and never settles again.
    Matcher::Entry e = open(codigo, fornecedor, data, pay, 0, banco, historico);
    e.efetivado = true;
    e.integralizadoCents = e.pagoCents;
    return e;
}

Matcher::Line line(const char* key, QDate date, double reais, const char* text,
                   const char* trntype = "")
{
    // Fields in aggregate order: key, date, cents, text, bank type. A negative amount is money
    // leaving the account, such as -180 for a paid bill. The type stays empty unless a case gives
    // FEE, INT or DEBIT.
    return {QString::fromUtf8(key), date, Amounts::fromDouble(reais), QString::fromUtf8(text),
            QString::fromUtf8(trntype)};
}

Matcher::Input household()
{
    Matcher::Input in;
    in.account = kBank;
    // Only the id, name and document of each counterparty are relied on by name here. 12 carries
    // the CPF that the masked PIX text matches. 9999 is the counterparty of the fee and transfer
    // entries already booked on kBank.
    in.counterparties = {
        {10, QStringLiteral("Cemig"), QString(), false, 0},
        {11, QStringLiteral("Condomínio Ed. Sol"), QString(), false, 0},
        {12, QStringLiteral("João Silva"), QStringLiteral("123.456.789-00"), false, 0},
        {13, QStringLiteral("Academia Força Total"), QString(), true, 3.0},
        {14, QStringLiteral("Padaria Estrela"), QString(), false, 0},
        {15, QStringLiteral("Escola Aurora"), QString(), false, 0},
        {9999, QStringLiteral("MOV BANCOS"), QString(), false, 0},
    };
    // The name POUPANÇA is what the transfer reason quotes, even though the line's text spells it
    // POUPANCA.
    in.accounts = {
        {1, QStringLiteral("CAIXA - DINHEIRO"), QString(), QString()},
        {kBank, QStringLiteral("Itaú"), QStringLiteral("1234"), QStringLiteral("56789-0")},
        {kSavings, QStringLiteral("POUPANÇA"), QStringLiteral("1234"), QStringLiteral("77777-1")}};
    return in;
}

// What a case expects of its single proposal. entry is 0 for kinds that settle nothing. The loop
// also requires needsAttention to be exactly the opposite of ticked.
struct Expected {
    Kind kind;
    int entry;
    Confidence confidence;
    bool ticked;
};

}  // namespace

// Each case: the entries and lines of a small household, and what the first line is proposed.
TEST(Matcher, CasesOfTheHousehold)
{
    // reasons are compared only when the list is non-empty, and then as the whole list in order,
    // not as a subset.
    const struct Case {
        const char* why;
        std::vector<Matcher::Entry> entries;
        std::vector<Matcher::Rule> rules;
        Matcher::Line line;
        Expected expected;
        std::vector<const char*> reasons;  // checked when given
    } cases[] = {
        {"exact amount on the due date, the name in the text",
         {open(1, 10, {2026, 12, 9}, 180)},
         {},
         line("a", {2026, 12, 9}, -180, "PAGTO BOLETO CEMIG"),
         {Kind::Settle, 1, Confidence::Alta, true},
         {"valor igual ao do título", "pago no dia do vencimento",
          "\"CEMIG\" = nome do fornecedor"}},
        {"R$ 4,02 more seven days late: within the interest band",
         {open(1, 10, {2026, 12, 3}, 180)},
         {},
         line("a", {2026, 12, 10}, -184.02, "PAGTO BOLETO CEMIG"),
         {Kind::SettleWithInterest, 1, Confidence::Media, false},
         {"valor 2,2% acima do título (juros/multa estimados R$ 4,02)",
          "pago 7 dias após o vencimento", "\"CEMIG\" = nome do fornecedor"}},
        {"an excess beyond the band makes the entry no candidate",
         {open(1, 10, {2026, 12, 3}, 180)},
         {},
         line("a", {2026, 12, 10}, -190, "PAGTO BOLETO CEMIG"),
         {Kind::New, 0, Confidence::Baixa, false},
         {"nenhum título corresponde"}},
        {"more than the bill on the due date: interest needs a day late",
         {open(1, 10, {2026, 12, 9}, 180)},
         {},
         line("a", {2026, 12, 9}, -181, "PAGTO BOLETO CEMIG"),
         {Kind::New, 0, Confidence::Baixa, false},
         {}},
        {"paid eleven days early (the Sunday due date moves to Monday)",
         {open(1, 15, {2026, 12, 20}, 950)},
         {},
         line("a", {2026, 12, 10}, -950, "BOLETO ESCOLA AURORA"),
         {Kind::Settle, 1, Confidence::Media, false},
         {"valor igual ao do título", "vencimento em 20/12 (domingo) passa para 21/12",
          "pago 11 dias antes do vencimento", "\"ESCOLA AURORA\" = nome do fornecedor"}},
        {"due on a Saturday, paid on the Monday: the same day",
         {open(1, 11, {2026, 12, 5}, 850)},
         {},
         line("a", {2026, 12, 7}, -850, "PAGTO BOLETO CONDOMINIO ED SOL"),
         {Kind::Settle, 1, Confidence::Alta, true},
         {"valor igual ao do título", "vencimento em 05/12 (sábado) passa para 07/12",
          "pago no dia do vencimento", "\"CONDOMINIO SOL\" = nome do fornecedor"}},
        {"due on Carnaval Tuesday, paid on Ash Wednesday: the same day",
         {open(1, 11, {2026, 2, 17}, 850)},
         {},
         line("a", {2026, 2, 18}, -850, "PAGTO BOLETO CONDOMINIO ED SOL"),
         {Kind::Settle, 1, Confidence::Alta, true},
         {"valor igual ao do título", "vencimento em 17/02 (Carnaval) passa para 18/02",
          "pago no dia do vencimento", "\"CONDOMINIO SOL\" = nome do fornecedor"}},
        {"settled by hand on the cash box: only linked",
         {settled(1, 14, {2026, 12, 8}, 23.5, 1)},
         {},
         line("a", {2026, 12, 10}, -23.5, "COMPRA PADARIA ESTRELA"),
         {Kind::LinkManual, 1, Confidence::Media, false},
         {"já lançado à mão — só vincular", "lançado com 2 dias de diferença",
          "\"PADARIA ESTRELA\" = nome do fornecedor"}},
        {"settled by hand but already linked to an imported line: not again",
         {[] {
             // linked marks the hand-settled entry as already tied to an imported line. The
             // expected result shows that this removes it from the candidates, so the line falls
             // to New.
             Matcher::Entry e = settled(1, 14, {2026, 12, 8}, 23.5, 1);
             e.linked = true;
             return e;
         }()},
         {},
         line("a", {2026, 12, 10}, -23.5, "COMPRA PADARIA ESTRELA"),
         {Kind::New, 0, Confidence::Baixa, false},
         {}},
        {"a fee by the bank's type",
         {},
         {},
         line("a", {2026, 12, 10}, -12.5, "PACOTE SERVICOS", "FEE"),
         {Kind::Fee, 0, Confidence::Alta, true},
         {"o banco classifica a linha como tarifa ou juros (FEE)",
          "lançar como \"TARIFAS PAGAS\""}},
        {"a fee by its text",
         {},
         {},
         line("a", {2026, 12, 10}, -29.9, "CESTA DE SERVICOS", "DEBIT"),
         {Kind::Fee, 0, Confidence::Media, false},
         {"o texto começa com \"CESTA\"", "lançar como \"TARIFAS PAGAS\""}},
        {"interest received is a fee received",
         {},
         {},
         line("a", {2026, 12, 10}, 3.2, "RENDIMENTO", "INT"),
         {Kind::Fee, 0, Confidence::Alta, true},
         {"o banco classifica a linha como tarifa ou juros (INT)",
          "lançar como \"TARIFAS RECEBIDAS\""}},
        {"a fee already booked on this account is linked",
         {settled(1, 9999, {2026, 12, 9}, 12.5, kBank, "TARIFAS PAGAS")},
         {},
         line("a", {2026, 12, 10}, -12.5, "TARIFA PACOTE", "FEE"),
         {Kind::LinkFee, 1, Confidence::Alta, true},
         {"valor igual ao do lançamento", "lançado com 1 dia de diferença",
          "tarifa já lançada nesta conta"}},
        {"the other half of a transfer already on this account is linked",
         {settled(1, 9999, {2026, 12, 10}, 500, kBank, "- TRANSF Dest:POUPANÇA")},
         {},
         line("a", {2026, 12, 10}, -500, "TRANSF ENTRE CONTAS"),
         {Kind::LinkTransfer, 1, Confidence::Alta, true},
         {"valor igual ao do lançamento", "mesma data", "transferência já lançada nesta conta"}},
        {"a transfer naming another account of the user",
         {},
         {},
         line("a", {2026, 12, 10}, -500, "TRANSF P/ POUPANCA"),
         {Kind::Transfer, 0, Confidence::Media, false},
         {"o texto cita a conta POUPANÇA"}},
        {"the masked CPF of the counterparty in a PIX text",
         {open(1, 12, {2026, 12, 15}, 0, 500)},
         {},
         line("a", {2026, 12, 10}, 500, "PIX RECEBIDO ***.456.789-** J S"),
         {Kind::Settle, 1, Confidence::Media, false},
         {"valor igual ao do título", "pago 5 dias antes do vencimento",
          "CPF/CNPJ de João Silva no texto"}},
        {"a learned rule names the counterparty",
         {open(1, 13, {2026, 12, 10}, 99.9)},
         {{QStringLiteral("SMARTFIT"), 13, QLatin1Char('P'), 3},
          {QStringLiteral("SMARTFIT"), 14, QLatin1Char('P'), 1}},
         line("a", {2026, 12, 10}, -99.9, "DEB AUT SMARTFIT"),
         {Kind::Settle, 1, Confidence::Alta, true},
         {"valor igual ao do título", "pago no dia do vencimento",
          "este texto já foi ligado a Academia Força Total (3 vezes)"}},
        {"a partial payment, pointed to by the text, is never ticked",
         {open(1, 11, {2026, 12, 7}, 850)},
         {},
         line("a", {2026, 12, 7}, -500, "PAGTO CONDOMINIO ED SOL"),
         {Kind::Partial, 1, Confidence::Media, false},
         {"valor menor que o do título (faltam R$ 350,00)", "pago no dia do vencimento",
          "\"CONDOMINIO SOL\" = nome do fornecedor"}},
        {"a partial payment without a word of the counterparty is no candidate",
         {open(1, 11, {2026, 12, 7}, 850)},
         {},
         line("a", {2026, 12, 7}, -500, "PAGTO BOLETO"),
         {Kind::New, 0, Confidence::Baixa, false},
         {}},
        {"the other direction never matches",
         {open(1, 10, {2026, 12, 9}, 0, 180)},
         {},
         line("a", {2026, 12, 9}, -180, "CEMIG"),
         {Kind::New, 0, Confidence::Baixa, false},
         {}},
        {"outside the window of dates",
         {open(1, 10, {2026, 10, 20}, 180)},
         {},
         line("a", {2026, 12, 9}, -180, "CEMIG"),
         {Kind::New, 0, Confidence::Baixa, false},
         {}},
        {"nothing matches: a new entry whose counterparty is to be chosen",
         {open(1, 10, {2026, 12, 9}, 180)},
         {},
         line("a", {2026, 12, 10}, 1500, "PIX RECEBIDO FULANO"),
         {Kind::New, 0, Confidence::Baixa, false},
         {"nenhum título corresponde"}},
        {"an entry on another bank costs points; only an exact amount and date remain: Média",
         {open(1, 10, {2026, 12, 9}, 180, 0, kSavings)},
         {},
         line("a", {2026, 12, 9}, -180, "DEBITO AUTOMATICO"),
         {Kind::Settle, 1, Confidence::Media, false},
         {"valor igual ao do título", "pago no dia do vencimento",
          "o título está em outra conta (POUPANÇA)"}},
    };
    // Each case starts from a fresh household with exactly one line, so match must answer exactly
    // one proposal.
    for (const Case& c : cases) {
        Matcher::Input in = household();
        in.entries = c.entries;
        in.rules = c.rules;
        in.lines = {c.line};
        const std::vector<Matcher::Proposal> out = Matcher::match(in);
        ASSERT_EQ(out.size(), 1u) << c.why;
        const Matcher::Proposal& p = out[0];
        EXPECT_EQ(p.chosen.kind, c.expected.kind) << c.why;
        EXPECT_EQ(p.chosen.entry, c.expected.entry) << c.why;
        // The score is printed on failure so a wrong confidence band can be traced to the points
        // behind it.
        EXPECT_EQ(p.chosen.confidence, c.expected.confidence)
            << c.why << " score " << p.chosen.score;
        EXPECT_EQ(p.ticked, c.expected.ticked) << c.why;
        EXPECT_EQ(p.needsAttention, !c.expected.ticked) << c.why;
        if (!c.reasons.empty()) {
            QStringList reasons;
            for (const char* r : c.reasons)
                reasons << QString::fromUtf8(r);
            // An exact, ordered comparison: a reason added, dropped or reordered fails the case.
            EXPECT_EQ(p.chosen.reasons, reasons) << c.why;
        }
    }
}

TEST(Matcher, ProposalCarriesWhatTheWriterNeeds)
{
    Matcher::Input in = household();
    // One bill of 180,00 due on 3/12 and paid on 10/12 as 184,02. As the first case table shows,
    // that is a settlement with interest at Média, so it is not ticked.
    in.entries = {open(1, 10, {2026, 12, 3}, 180)};
    in.rules = {{QStringLiteral("FULANO"), 12, QLatin1Char('R'), 2}};
    in.lines = {line("a", {2026, 12, 10}, -184.02, "PAGTO BOLETO CEMIG"),
                line("b", {2026, 12, 10}, 50, "PIX RECEBIDO FULANO 05/12")};
    const std::vector<Matcher::Proposal> out = Matcher::match(in);
    // The interest is the excess in cents: 18402 - 18000 = 402.
    EXPECT_EQ(out[0].chosen.interestCents, 402);
    // The rejected proposal's alternative: a new entry to pay.
    ASSERT_EQ(out[0].alternatives.size(), 1u);
    EXPECT_EQ(out[0].alternatives[0].kind, Kind::New);
    // The line is a debit, so the New alternative is an entry to pay, tipo 'P'.
    EXPECT_EQ(out[0].alternatives[0].tipo, QLatin1Char('P'));
    // A new entry to receive for the counterparty the rule learned: ticked.
    EXPECT_EQ(out[1].chosen.kind, Kind::New);
    // Line b is a credit whose text holds the learned rule's FULANO. It becomes a new entry to
    // receive for counterparty 12, ticked on the rule's strength.
    EXPECT_EQ(out[1].chosen.counterparty, 12);
    EXPECT_EQ(out[1].chosen.tipo, QLatin1Char('R'));
    EXPECT_TRUE(out[1].ticked);
    EXPECT_FALSE(out[1].needsAttention);
    // Two rules used as often for different counterparties tell nothing.
    in.rules.push_back({QStringLiteral("FULANO"), 13, QLatin1Char('R'), 2});
    EXPECT_EQ(Matcher::match(in)[1].chosen.counterparty, 0);
}

// One line settles one entry, one entry one line. Two instalments as good as each other: the
// oldest goes to the first line, the other to the second, both Média.
TEST(Matcher, OneLineOneEntry)
{
    Matcher::Input in = household();
    // Two instalments of 300,00 for counterparty 11, listed newest first, and two identical lines
    // listed with the higher key first. The expected pairing therefore cannot come from input
    // order.
    in.entries = {open(2, 11, {2026, 12, 11}, 300, 0, 1, "Parc.: 2 de 10"),
                  open(1, 11, {2026, 12, 8}, 300, 0, 1, "Parc.: 1 de 10")};
    in.lines = {line("k2", {2026, 12, 10}, -300, "PAGTO CONDOMINIO ED SOL"),
                line("k1", {2026, 12, 10}, -300, "PAGTO CONDOMINIO ED SOL")};
    std::vector<Matcher::Proposal> out = Matcher::match(in);
    // Key k1 sorts before k2 and is out[1]; it takes entry 1, due on 8/12, the older of the two.
    EXPECT_EQ(out[1].chosen.entry, 1) << "the lower key gets the oldest instalment";
    EXPECT_EQ(out[0].chosen.entry, 2);
    for (const Matcher::Proposal& p : out) {
        EXPECT_EQ(p.chosen.confidence, Confidence::Media);
        EXPECT_TRUE(p.chosen.reasons.contains(QStringLiteral("há outro título igual")));
        ASSERT_FALSE(p.alternatives.empty());
        EXPECT_NE(p.alternatives[0].entry, p.chosen.entry) << "the other instalment is offered";
    }
    // One instalment left: one line settles it, the other line becomes a new entry.
    in.entries.pop_back();
    out = Matcher::match(in);
    EXPECT_EQ(out[1].chosen.entry, 2);
    EXPECT_EQ(out[1].chosen.confidence, Confidence::Media);
    EXPECT_TRUE(out[1].chosen.reasons.contains(QStringLiteral("há outra linha igual no extrato")));
    EXPECT_EQ(out[0].chosen.kind, Kind::New);
}

// Generated lines and entries, matched, then matched again with both lists shuffled: the same
// line keys get the same entries.
TEST(Matcher, ShuffledInputGivesTheSameAssignment)
{
    // A fixed seed makes the generated household and statement the same on every run, so a failure
    // can be reproduced.
    std::mt19937 rng(20261213);
    const auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(rng);
    };
    Matcher::Input in = household();
    const QDate start(2026, 11, 1);
    const int counterparties[] = {10, 11, 12, 13, 14, 15};
    const char* const texts[] = {
        "PAGTO BOLETO CEMIG", "CONDOMINIO ED SOL", "PIX JOAO SILVA", "ACADEMIA FORCA",
        "PADARIA ESTRELA",    "ESCOLA AURORA",     "DIVERSOS"};
    for (int i = 1; i <= 400; ++i) {
        // Multiples of 10 from 10,00 to 600,00, so many entries share an amount and the one-to-one
        // rule is exercised.
        const double amount = double(pick(1, 60)) * 10.0;  // repeated amounts on purpose
        const int who = counterparties[pick(0, 5)];
        // About one entry in five is settled on the cash box; the rest are open bills due over the
        // same 61 days as the lines.
        Matcher::Entry e = pick(0, 4) == 0 ? settled(i, who, start.addDays(pick(0, 60)), amount, 1)
                                           : open(i, who, start.addDays(pick(0, 60)), amount);
        // About one in six gets integralizado set to half of pago, whatever its settled state.
        if (pick(0, 5) == 0)
            e.integralizadoCents = e.pagoCents / 2;
        in.entries.push_back(e);
    }
    std::vector<Statement::Line> raw;
    for (int i = 0; i < 300; ++i) {
        Statement::Line l;
        l.date = start.addDays(pick(0, 60));
        // The same 10,00 to 600,00 range as the entries, in cents. About one line in four is a
        // further 0,01 to 5,00 larger, which may fall in or out of the interest band.
        l.cents = -qint64(pick(1, 60)) * 1000 - (pick(0, 3) == 0 ? pick(1, 500) : 0);
        l.text = QString::fromUtf8(texts[pick(0, 6)]);
        raw.push_back(l);
    }
    // Keys are computed once from the unshuffled lines and travel with them, so a line is
    // identified by key after every shuffle.
    const QStringList keys = LineKey::keys(kBank, raw);
    for (size_t i = 0; i < raw.size(); ++i)
        in.lines.push_back({keys[qsizetype(i)], raw[i].date, raw[i].cents, raw[i].text, QString()});

    // Maps each line key to its chosen (kind, entry), which makes the comparison independent of
    // the order of the lines.
    const auto assignment = [](const Matcher::Input& input) {
        std::map<QString, std::pair<int, int>> byKey;
        const std::vector<Matcher::Proposal> out = Matcher::match(input);
        for (size_t i = 0; i < out.size(); ++i)
            byKey[input.lines[i].key] = {int(out[i].chosen.kind), out[i].chosen.entry};
        return byKey;
    };
    const auto first = assignment(in);
    int settledLines = 0;
    QSet<int> entries;
    for (const auto& [key, chosen] : first) {
        // Any line with an entry counts, linked kinds included. No entry may appear under two
        // keys.
        if (chosen.second) {
            ++settledLines;
            EXPECT_FALSE(entries.contains(chosen.second)) << "entry " << chosen.second << " twice";
            entries.insert(chosen.second);
        }
    }
    // Guards against a matcher that passes the shuffle test by proposing New for every line.
    EXPECT_GT(settledLines, 30) << "the generated statement should settle a good part";
    // Five rounds shuffle lines, entries and counterparties together. Each round must give the
    // first assignment key for key.
    for (int round = 0; round < 5; ++round) {
        std::shuffle(in.lines.begin(), in.lines.end(), rng);
        std::shuffle(in.entries.begin(), in.entries.end(), rng);
        std::shuffle(in.counterparties.begin(), in.counterparties.end(), rng);
        EXPECT_EQ(assignment(in), first) << "round " << round;
    }
}
