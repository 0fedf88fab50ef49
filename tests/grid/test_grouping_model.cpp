// Rows grouped by a column with their sums: built from a real ledger record set, kept right as
// the record set changes, and left alone while the record set's display is off.
#include "LedgerRowsFixture.h"

#include "grid/GroupingModel.h"
#include "base/Format.h"
#include "storage/RecordSetModel.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

#include <functional>
#include <numeric>

namespace {

using Placement = GroupingModel::Placement;
const QList<int> kSummed = {cPago, cRecebido, cLiquidado};

// The groups and sums the model must show, worked out straight from the record set.
void expectMatchesRecordSet(const GroupingModel& m, const RecordSet& rs, const char* step)
{
    SCOPED_TRACE(step);
    const Field& tipo = rs.fieldByName(QStringLiteral("LCK_TIPO"));
    const Field* amounts[] = {&rs.fieldByName(QStringLiteral("VALOR_PAGO")),
                              &rs.fieldByName(QStringLiteral("VALOR_RECEBIDO")),
                              &rs.fieldByName(QStringLiteral("VALOR_INTEGRALIZADO"))};
    QMap<QString, std::vector<int>> groups;
    double totals[3] = {0, 0, 0};
    for (int r = 0; r < rs.recordCount(); ++r) {
        groups[rs.valueAt(r, tipo).toString()].push_back(r);
        for (int k = 0; k < 3; ++k)
            totals[k] += rs.valueAt(r, *amounts[k]).toDouble();
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(m.totalSum(kSummed[k]), totals[k], 1e-9) << "column " << kSummed[k];
    if (!m.grouped()) {
        EXPECT_EQ(m.rowCount(), rs.recordCount());
        return;
    }
    ASSERT_EQ(m.groupCount(), groups.size());
    int g = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it, ++g) {
        EXPECT_EQ(m.groupText(g), it.key());
        ASSERT_EQ(m.groupSize(g), int(it.value().size())) << it.key().toStdString();
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            for (size_t i = 0; i < it.value().size(); ++i) {
                EXPECT_EQ(m.sourceRowInGroup(g, int(i)), it.value()[i]);
                sum += rs.valueAt(it.value()[i], *amounts[k]).toDouble();
            }
            EXPECT_NEAR(m.groupSum(g, kSummed[k]), sum, 1e-9) << it.key().toStdString();
        }
    }
}

class GroupingTest : public LedgerRowsFixture {
protected:
    void bind(QAbstractItemModel* source, int groupColumn)
    {
        model.setSourceModel(source);
        model.setGroupColumn(groupColumn);
        model.setSummaries(Placement::GroupRow, {cRecebido, cLiquidado, cPago});
        model.setSummaries(Placement::GroupFooter, kSummed);
        model.setSummaries(Placement::Footer, kSummed);
    }

    RecordSetModel source{dm.IbLancamentos, ledgerFields()};
    GroupingModel model;
};

}  // namespace

TEST_F(GroupingTest, LedgerGroupedByTypeWithGroupAndFooterSums)
{
    open();
    bind(&source, cLckTipo);
    model.setGroupFootersVisible(true);
    model.setSumFormatter([](int, double sum) { return Format::currency(sum); });
    model.setHeaderData(cLckTipo, Qt::Horizontal, QStringLiteral("Tipo"));
    model.setHeaderData(cPago, Qt::Horizontal, QStringLiteral("A Pagar"));
    model.setHeaderData(cRecebido, Qt::Horizontal, QStringLiteral("A Receber"));
    model.setHeaderData(cLiquidado, Qt::Horizontal, QStringLiteral("Liquidado"));

    expectMatchesRecordSet(model, rs(), "built");
    ASSERT_EQ(model.groupCount(), 3);
    EXPECT_EQ(model.groupText(0), "Emprestimo");
    EXPECT_EQ(model.groupText(1), "Pagar");
    EXPECT_EQ(model.groupText(2), "Receber");
    EXPECT_NEAR(model.groupSum(1, cPago), 1369.5, 1e-9);
    EXPECT_NEAR(model.groupSum(2, cRecebido), 3250, 1e-9);
    EXPECT_NEAR(model.totalSum(cLiquidado), 3045.1, 1e-9);

    // Top level: group row, then its footer, for each group.
    ASSERT_EQ(model.rowCount(), 6);
    const QModelIndex pagar = model.index(2, 0);
    EXPECT_EQ(model.rowKind(pagar), GroupingModel::RowKind::Group);
    EXPECT_EQ(pagar.data().toString(),
              "Tipo: Pagar   (A Receber: R$ 0,00; Liquidado: R$ 45,10; "
              "A Pagar: R$ 1.369,50)");
    const QModelIndex footer = model.index(3, cPago);
    EXPECT_EQ(model.rowKind(footer), GroupingModel::RowKind::GroupFooter);
    EXPECT_EQ(footer.data().toString(), "R$ 1.369,50");
    EXPECT_EQ(model.index(3, cLiquidado).data().toString(), "R$ 45,10");
    EXPECT_FALSE(model.index(3, cHistorico).data().isValid());
    EXPECT_FALSE(model.flags(footer) & Qt::ItemIsSelectable);

    // Children are the source rows, each mapping back to itself.
    ASSERT_EQ(model.rowCount(pagar), 3);
    EXPECT_EQ(model.index(1, cHistorico, pagar).data().toString(), "Conta de luz");
    for (int r = 0; r < rs().recordCount(); ++r) {
        const QModelIndex p = model.mapFromSource(source.index(r, cHistorico));
        ASSERT_TRUE(p.isValid()) << r;
        EXPECT_EQ(model.mapToSource(p).row(), r);
        EXPECT_EQ(p.data(GroupingModel::SourceRowRole).toInt(), r);
    }
}

TEST_F(GroupingTest, EntriesWithoutTypeFormTheFirstGroup)
{
    open(ledgerRows() << "insert into TITULOS (CODIGO, FORNECEDOR, DATA, VALOR_PAGO, HISTORICO) "
                         "values (7, 1, '2024-03-30', 12, 'Sem tipo')");
    bind(&source, cLckTipo);
    ASSERT_EQ(model.groupCount(), 4);
    EXPECT_EQ(model.groupText(0), "");
    EXPECT_EQ(model.groupSize(0), 1);
    EXPECT_NEAR(model.groupSum(0, cPago), 12, 1e-9);
}

class GroupingChangesTest : public GroupingTest, public ::testing::WithParamInterface<bool> {};

// Every change a page makes through the record set, grouped and flat; the model must agree with
// the record set after each one and pass Qt's own model consistency checks throughout.
TEST_P(GroupingChangesTest, SumsAndGroupsFollowTheRecordSet)
{
    const bool grouped = GetParam();
    open();
    bind(&source, grouped ? cLckTipo : -1);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    int summaryNotices = 0;
    QObject::connect(&model, &GroupingModel::summariesChanged, [&] { ++summaryNotices; });
    RecordSet& r = rs();
    auto edit = [&](int row, const char* field, const QVariant& value) {
        ASSERT_TRUE(r.moveTo(row));
        ASSERT_TRUE(r.edit());
        r[QString::fromLatin1(field)].setValue(value);
        ASSERT_TRUE(r.post());
    };

    edit(2, "VALOR_PAGO", 100.0);
    expectMatchesRecordSet(model, r, "amount changed");
    EXPECT_GT(summaryNotices, 0);

    // A pay entry turned into a receive entry moves to the other group; an index held on it
    // follows it there.
    const QPersistentModelIndex held = model.mapFromSource(source.index(0, cHistorico));
    edit(0, "TIPO", "R");
    expectMatchesRecordSet(model, r, "type changed");
    EXPECT_EQ(model.mapToSource(held).row(), 0);
    if (grouped) {
        EXPECT_EQ(held.parent(), model.groupIndex(model.groupOfSourceRow(0)));
    }

    edit(3, "TIPO", "P");  // the only loan: its group goes
    expectMatchesRecordSet(model, r, "last row left its group");

    r.append();  // no type yet: a group of its own, first
    expectMatchesRecordSet(model, r, "new row");
    r["TIPO"].setValue(QStringLiteral("E"));
    r["FORNECEDOR"].setValue(1);
    r["VALOR_PAGO"].setValue(70.0);
    ASSERT_TRUE(r.post());
    expectMatchesRecordSet(model, r, "new row posted");

    ASSERT_TRUE(r.moveTo(2));
    r.insert();
    r.cancel();
    expectMatchesRecordSet(model, r, "insert cancelled");

    ASSERT_TRUE(r.moveTo(1));
    ASSERT_TRUE(r.remove());
    expectMatchesRecordSet(model, r, "row deleted");

    r.reopen();
    expectMatchesRecordSet(model, r, "reopened");
}

// Sorted by the pay amount, descending, inside the groups: every row of the record set is shown
// once through inserts, deletes and edits, the model stays consistent, and a reading of the rows
// comes in order again.
TEST_P(GroupingChangesTest, SortedRowsStayWholeThroughChangesAndComeInOrderWhenRead)
{
    const bool grouped = GetParam();
    open();
    bind(&source, grouped ? cLckTipo : -1);
    model.sort(cPago, Qt::DescendingOrder);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    RecordSet& r = rs();
    const Field& pago = r.fieldByName(QStringLiteral("VALOR_PAGO"));
    auto shownOnce = [&](const char* step) {
        SCOPED_TRACE(step);
        std::vector<int> rows = model.sourceRowsInOrder();
        std::sort(rows.begin(), rows.end());
        std::vector<int> all(size_t(r.recordCount()));
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(rows, all);
        for (int row = 0; row < r.recordCount(); ++row)
            EXPECT_EQ(model.mapToSource(model.mapFromSource(source.index(row, cPago))).row(), row);
    };
    auto inOrder = [&](const char* step) {
        SCOPED_TRACE(step);
        shownOnce(step);
        const int groups = grouped ? model.groupCount() : 1;
        for (int g = 0; g < groups; ++g) {
            const int n = grouped ? model.groupSize(g) : model.rowCount();
            for (int i = 1; i < n; ++i) {
                const int a = grouped ? model.sourceRowInGroup(g, i - 1)
                                      : model.sourceRowsInOrder()[size_t(i - 1)];
                const int b =
                    grouped ? model.sourceRowInGroup(g, i) : model.sourceRowsInOrder()[size_t(i)];
                EXPECT_GE(r.valueAt(a, pago).toDouble(), r.valueAt(b, pago).toDouble())
                    << g << " " << i;
            }
        }
    };
    inOrder("sorted");

    r.append();
    r["TIPO"].setValue(QStringLiteral("P"));
    r["FORNECEDOR"].setValue(1);
    r["VALOR_PAGO"].setValue(700.0);
    ASSERT_TRUE(r.post());
    shownOnce("new row posted");
    ASSERT_TRUE(r.moveTo(2));
    ASSERT_TRUE(r.remove());
    shownOnce("row deleted");
    ASSERT_TRUE(r.moveTo(0));
    ASSERT_TRUE(r.edit());
    r["VALOR_PAGO"].setValue(1.0);
    ASSERT_TRUE(r.post());
    shownOnce("amount changed");
    r.reopen();
    inOrder("read again");
    model.sort(-1, Qt::AscendingOrder);
    expectMatchesRecordSet(model, r, "unsorted");
}

INSTANTIATE_TEST_SUITE_P(GroupedAndFlat, GroupingChangesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Grouped" : "Flat"; });

// The bulk settlement switches the ledger's display off and posts every row: the grouping must
// not read a single cell meanwhile, and must catch up in one pass when the display comes back.
TEST_F(GroupingTest, StandsStillWhileTheDisplayIsOffAndCatchesUpInOnePass)
{
    open();
    CountingModel counter;
    counter.setSourceModel(&source);
    bind(&counter, cLckTipo);
    const double liquidadoBefore = model.totalSum(cLiquidado);
    RecordSet& r = rs();

    counter.calls = 0;
    r.disableControls();
    for (int row = 0; row < r.recordCount(); ++row) {
        ASSERT_TRUE(r.moveTo(row));
        ASSERT_TRUE(r.edit());
        const double amount = r["VALOR_PAGO"].asFloat() + r["VALOR_RECEBIDO"].asFloat();
        r["VALOR_INTEGRALIZADO"].setValue(amount);
        r["EFETIVADO"].setValue(QStringLiteral("S"));
        ASSERT_TRUE(r.post());
    }
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(model.totalSum(cLiquidado), liquidadoBefore);

    r.enableControls();
    expectMatchesRecordSet(model, r, "display on again");
    EXPECT_NEAR(model.totalSum(cLiquidado), 1869.5 + 3250, 1e-9);
    // One group value and three amounts per row, and a text per group.
    EXPECT_LE(counter.calls, r.recordCount() * 4 + model.groupCount());
}

// Group order by the kind of value: numbers and dates by magnitude (not as text), texts
// alphabetically regardless of case, empty values first and together.
TEST(GroupingOrder, GroupsAreSortedAscendingByValue)
{
    struct Case {
        const char* name;
        QVariantList values;
        QStringList expected;  // group texts in order
    };
    const Case cases[] = {
        {"numbers", {10, 9, 100, 9}, {"9", "10", "100"}},
        {"dates",
         {QDate(2024, 12, 1), QDate(2024, 3, 15), QDate(2024, 12, 1)},
         {QDate(2024, 3, 15).toString(Qt::ISODate), QDate(2024, 12, 1).toString(Qt::ISODate)}},
        {"texts", {"receber", "Pagar", "emprestimo", "Pagar"}, {"emprestimo", "Pagar", "receber"}},
        {"empty", {"x", "", QVariant()}, {"", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStandardItemModel source(0, 2);
        for (const QVariant& v : c.values) {
            auto* key = new QStandardItem;
            key->setData(v, Qt::EditRole);
            source.appendRow({key, new QStandardItem(QStringLiteral("1"))});
        }
        GroupingModel m;
        m.setSourceModel(&source);
        m.setGroupColumn(0);
        m.setSummaries(Placement::Footer, {1});
        QStringList texts;
        int rows = 0;
        for (int g = 0; g < m.groupCount(); ++g) {
            texts << m.groupText(g);
            rows += m.groupSize(g);
        }
        EXPECT_EQ(texts, c.expected);
        EXPECT_EQ(rows, c.values.size());
        EXPECT_EQ(m.totalSum(1), c.values.size());  // the text "1" read as a number
    }
}
