/*
 * Tests ReviewModel on one fixed December statement, run through the same stages the import dialog
 * uses. Lines are keyed with LineKey, classified by DuplicateCheck against one earlier import, and
 * matched by Matcher. The result is then wrapped in a ReviewModel and five ReviewFilter proxies,
 * one per group. Every model and proxy is watched by a QAbstractItemModelTester in fatal mode, so
 * any break of the Qt model contract during a test aborts it. The tests check row grouping, cell
 * texts, Enter navigation, alternatives, new/ignore toggles and ticking.
 */
#include "accounts/import/Amounts.h"
#include "accounts/import/LineKey.h"
#include "accounts/import/ReviewFilter.h"
#include "accounts/import/ReviewModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Group = ReviewModel::Group;

// Takes the amount in reais and stores it in cents through Amounts::fromDouble, so -184.02 becomes
// -18402.
Statement::Line line(QDate date, double reais, const char* text, const char* trntype = "",
                     Statement::LineClass c = Statement::LineClass::Movement)
{
    Statement::Line l;
    l.date = date;
    l.cents = Amounts::fromDouble(reais);
    l.text = QString::fromUtf8(text);
    l.trntype = QString::fromUtf8(trntype);
    l.lineClass = c;
    return l;
}

// Builds an open instalment with a payment value set (hasPago true) on account 1, the kind of
// entry Matcher can propose to settle.
Matcher::Entry open(int codigo, int fornecedor, QDate due, double pay)
{
    Matcher::Entry e;
    e.codigo = codigo;
    e.fornecedor = fornecedor;
    e.data = due;
    e.hasPago = true;
    e.pagoCents = Amounts::fromDouble(pay);
    e.banco = 1;
    return e;
}

// A statement of December 2026 reviewed as the dialog would: read, keyed, checked against the
// lines imported before, matched, and put in the review model.
struct Review {
    Review()
    {
        // The order here is the model's row order that every test indexes by. Row 0 is the balance
        // line, row 5 is PADARIA, which was imported before, and rows 6 and 7 are identical
        // condominium payments that compete for the same instalments.
        statement.lines = {
            line({2026, 12, 1}, 1500, "SALDO ANTERIOR", "", Statement::LineClass::Balance),
            line({2026, 12, 9}, -180, "PAGTO BOLETO CEMIG"),
            line({2026, 12, 10}, -184.02, "PAGTO BOLETO ENERGIA CEMIG"),
            line({2026, 12, 11}, 500, "PIX RECEBIDO FULANO"),
            line({2026, 12, 11}, -12.5, "TARIFA PACOTE", "FEE"),
            line({2026, 12, 2}, -30, "PADARIA"),
            line({2026, 12, 10}, -300, "PAGTO CONDOMINIO ED SOL"),
            line({2026, 12, 10}, -300, "PAGTO CONDOMINIO ED SOL"),
        };
        // Keys are made for account 5, the same account given to the matcher input below. keys[i]
        // belongs to statement.lines[i].
        keys = LineKey::keys(5, statement.lines);
        // One earlier import carrying keys[5], which is how row 5 comes out as already imported.
        // Its timestamp of 05/12/2026 is the date shown in that row's proposal text.
        std::vector<DuplicateCheck::Imported> imported = {
            {keys[5],
             {2026, 12, 2},
             -3000,
             QStringLiteral("PADARIA"),
             QDateTime(QDate(2026, 12, 5), QTime(10, 42)),
             QLatin1Char('N')}};
        // Yields one result per statement line, in the same order, which the loop below indexes
        // with i.
        duplicates = DuplicateCheck::classify(statement.lines, keys, imported);

        input.account = 5;
        // Counterparty 12 is left unused by the entries, so the PIX receipt has no match until a
        // test assigns it.
        input.counterparties = {{10, QStringLiteral("Cemig"), {}, false, 0},
                                {11, QStringLiteral("Condomínio Ed. Sol"), {}, false, 0},
                                {12, QStringLiteral("Fulano de Tal"), {}, false, 0}};
        input.accounts = {{1, QStringLiteral("CAIXA - DINHEIRO"), {}, {}},
                          {5, QStringLiteral("Itaú"), {}, {}}};
        // Two Cemig instalments of 180 and two condominium instalments of 300. Cemig due 09/12
        // meets the 180,00 paid on 09/12 exactly. The 184,02 paid on 10/12 is 4,02 above the one
        // due 03/12, seven days late, which gives the "Média" row.
        input.entries = {open(1, 10, {2026, 12, 9}, 180), open(2, 10, {2026, 12, 3}, 180),
                         open(3, 11, {2026, 12, 8}, 300), open(4, 11, {2026, 12, 11}, 300)};
        // Only movement lines judged New reach the matcher, so the balance line (row 0) and
        // PADARIA (row 5) get no proposal. The model still receives all eight lines.
        for (size_t i = 0; i < statement.lines.size(); ++i)
            if (statement.lines[i].lineClass == Statement::LineClass::Movement &&
                duplicates[i].verdict == DuplicateCheck::Verdict::New)
                input.lines.push_back({keys[qsizetype(i)], statement.lines[i].date,
                                       statement.lines[i].cents, statement.lines[i].text,
                                       statement.lines[i].trntype});
        proposals = Matcher::match(input);
        model = std::make_unique<ReviewModel>(statement, keys, duplicates, input, proposals);
        // Fatal mode makes a contract violation abort the test at the moment the model emits it.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The filters are created in this group order, so filters[0] is the "needs attention" view
        // used later.
        for (Group g : {Group::NeedsAttention, Group::Settlements, Group::New,
                        Group::AlreadyImported, Group::Ignored}) {
            auto filter = std::make_unique<ReviewFilter>(g);
            filter->setSourceModel(model.get());
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                filter.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
            filters.push_back(std::move(filter));
        }
    }
    // Lists the group of each model row in row order, for comparison against an expected vector.
    std::vector<Group> groups() const
    {
        std::vector<Group> out;
        for (int r = 0; r < model->rowCount(); ++r)
            out.push_back(model->group(r));
        return out;
    }
    // Reads the display text of one cell as a string.
    QString cell(int row, int column) const
    {
        return model->data(model->index(row, column)).toString();
    }

    Statement statement;
    QStringList keys;
    std::vector<DuplicateCheck::Result> duplicates;
    Matcher::Input input;
    std::vector<Matcher::Proposal> proposals;
    // Members are destroyed in reverse order of declaration, so the testers go first, then the
    // filters, and the model last; no tester outlives the model it watches.
    std::unique_ptr<ReviewModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::vector<std::unique_ptr<ReviewFilter>> filters;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

}  // namespace

TEST(ReviewModel, RowsFallIntoTheFiveGroups)
{
    Review r;
    EXPECT_EQ(r.groups(),
              (std::vector<Group>{Group::Ignored, Group::Settlements, Group::NeedsAttention,
                                  Group::NeedsAttention, Group::New, Group::AlreadyImported,
                                  Group::NeedsAttention, Group::NeedsAttention}));
    // Each proxy must show exactly as many rows as the model counts for its group.
    for (const auto& f : r.filters)
        EXPECT_EQ(f->rowCount(), r.model->count(f->group()))
            << qPrintable(ReviewModel::groupName(f->group()));
    EXPECT_EQ(r.cell(1, ReviewModel::Proposal),
              QStringLiteral("Quitar: Cemig · venc. 09/12 · 180,00"));
    EXPECT_EQ(r.cell(1, ReviewModel::Confidence), QStringLiteral("●●● Alta"));
    // 184,02 − 180,00 = 4,02, shown as estimated interest or fine next to the medium confidence.
    EXPECT_EQ(r.cell(2, ReviewModel::Confidence), QStringLiteral("●●○ Média  +4,02 juros/multa"));
    EXPECT_EQ(r.cell(2, ReviewModel::Amount), QStringLiteral("-184,02"));
    EXPECT_EQ(r.cell(3, ReviewModel::Proposal),
              QStringLiteral("Novo: a receber · — escolher — · efetivado"));
    EXPECT_EQ(r.cell(3, ReviewModel::Confidence), QStringLiteral("precisa escolher"));
    EXPECT_EQ(r.cell(4, ReviewModel::Proposal), QStringLiteral("Tarifa: TARIFAS PAGAS"));
    EXPECT_EQ(r.cell(5, ReviewModel::Proposal), QStringLiteral("Já importada em 05/12/2026"));
    EXPECT_EQ(r.cell(0, ReviewModel::Proposal),
              QStringLiteral("Linha de saldo do banco; não é um lançamento."));
    // 4,02 / 180,00 ≈ 2,23 %, printed as 2,2 %. Payment on 10/12 against a due date of 03/12 gives
    // the 7 days.
    EXPECT_EQ(r.model->data(r.model->index(2, 0), ReviewModel::ReasonsRole).toString(),
              QStringLiteral("Por que: valor 2,2% acima do título (juros/multa estimados R$ 4,02) "
                             "· pago 7 dias após o vencimento · \"CEMIG\" = nome do fornecedor"));
    // The high-confidence match is ticked and the medium one is not; the already-imported row
    // offers no checkbox at all.
    EXPECT_EQ(r.model->data(r.model->index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(r.model->data(r.model->index(2, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(r.model->flags(r.model->index(5, 0)) & Qt::ItemIsUserCheckable);
}

// Enter through the rows: each accepted proposal leaves "Precisa de atenção" and the next row
// needing it comes; the new entry without a counterparty stays until one is chosen.
TEST(ReviewModel, EnterWalksThroughWhatNeedsAttention)
{
    Review r;
    // Starting from -1 finds the first "needs attention" row, which is row 2.
    EXPECT_EQ(r.model->nextNeedingAttention(-1), 2);
    EXPECT_EQ(r.model->acceptAndNext(2), 3);
    EXPECT_EQ(r.model->group(2), Group::Settlements);
    // Row 3 has no counterparty, so accepting it cannot move it out of the group; the call only
    // returns the next such row.
    EXPECT_EQ(r.model->acceptAndNext(3), 6) << "no counterparty yet: Enter only moves on";
    EXPECT_EQ(r.model->group(3), Group::NeedsAttention);
    EXPECT_EQ(r.model->acceptAndNext(6), 7);
    // After row 7 the search wraps around to row 3, the only row still in doubt.
    EXPECT_EQ(r.model->acceptAndNext(7), 3);
    EXPECT_EQ(r.filters[0]->rowCount(), 1);
    EXPECT_TRUE(r.model->setCounterparty(3, 12));
    EXPECT_EQ(r.cell(3, ReviewModel::Proposal),
              QStringLiteral("Novo: a receber · Fulano de Tal · efetivado"));
    EXPECT_EQ(r.model->group(3), Group::New);
    EXPECT_EQ(r.model->nextNeedingAttention(-1), -1);
    // Settlements 180,00 + 184,02 + 300,00 + 300,00 = 964,02; new entries 500,00 + 12,50 = 512,50.
    EXPECT_EQ(r.model->summary(), QStringLiteral("4 quitações R$ 964,02 · 2 novos R$ 512,50"));
    // Signed sum of the ticked rows: −18000 − 18402 + 50000 − 1250 − 60000 = −47652 cents.
    EXPECT_EQ(r.model->tickedCents(), -180'00 - 184'02 + 500'00 - 12'50 - 600'00);
}

// Choosing for one line the instalment another line holds takes it from that line; N, I and
// Space do what they say.
TEST(ReviewModel, AlternativesKeepOneEntryPerLine)
{
    Review r;
    // The matcher gave the two identical condominium lines different instalments.
    const int first = r.model->row(6).current.entry, second = r.model->row(7).current.entry;
    ASSERT_NE(first, second);
    const QStringList alternatives =
        r.model->data(r.model->index(6, 0), ReviewModel::AlternativesRole).toStringList();
    ASSERT_FALSE(alternatives.isEmpty());
    EXPECT_TRUE(alternatives[0].startsWith(QStringLiteral("[1] Quitar: Condomínio Ed. Sol")))
        << qPrintable(alternatives[0]);
    // Picking for row 6 the instalment row 7 holds swaps them. Row 7 gets the freed one but loses
    // its tick and goes back to "needs attention".
    EXPECT_TRUE(r.model->chooseAlternative(6, 1));
    EXPECT_EQ(r.model->row(6).current.entry, second);
    EXPECT_TRUE(r.model->row(6).ticked);
    EXPECT_EQ(r.model->row(7).current.entry, first) << "the other line takes the free one";
    EXPECT_FALSE(r.model->row(7).ticked);
    EXPECT_EQ(r.model->group(7), Group::NeedsAttention);
    // An alternative index past the end of the list is refused.
    EXPECT_FALSE(r.model->chooseAlternative(6, 9));

    EXPECT_TRUE(r.model->makeNew(2));
    EXPECT_EQ(r.model->row(2).current.kind, Matcher::Kind::New);
    EXPECT_EQ(r.model->group(2), Group::NeedsAttention) << "a new entry needs its counterparty";
    // Calling ignore twice toggles the row out of Ignored and back.
    EXPECT_TRUE(r.model->ignore(2));
    EXPECT_EQ(r.model->group(2), Group::Ignored);
    EXPECT_TRUE(r.model->ignore(2));
    EXPECT_NE(r.model->group(2), Group::Ignored);
    EXPECT_FALSE(r.model->ignore(5)) << "a line imported before stays as it is";

    // A row unticked through the checkbox keeps its group; only the summary notes that unticked
    // lines are left out.
    EXPECT_TRUE(r.model->setData(r.model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(r.model->row(1).ticked);
    EXPECT_EQ(r.model->group(1), Group::Settlements) << "unticked by the user, not in doubt";
    EXPECT_TRUE(r.model->summary().endsWith(QStringLiteral("linhas não marcadas ficam de fora")))
        << qPrintable(r.model->summary());
}
