// The pivot cube on a small set of facts whose every summary was worked out by hand.
#include "reports/PivotCube.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Axis = PivotCube::Axis;
using F = PivotCube::Function;
using S = PivotCube::SubFunction;

// Rows "A", "B"; columns "x", "y". Cell A/x holds three facts (2, 4, 9), A/y one (3), B/x two
// (1, 5); B/y only a fact without a value.
//   row totals     A {2, 3, 4, 9} = 18      B {1, 5} = 6
//   column totals  x {1, 2, 4, 5, 9} = 21   y {3} = 3      grand total 24
class SmallCube : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube.addDimension("R", "R", Axis::Rows);
        cube.addDimension("C", "C", Axis::Columns);
        cube.load(
            {{"A", "x"}, {"A", "x"}, {"B", "x"}, {"A", "y"}, {"A", "x"}, {"B", "x"}, {"B", "y"}},
            {2.0, 4.0, 1.0, 3.0, 9.0, 5.0, QVariant()});
        A = cube.findChild(Axis::Rows, 0, "A");
        B = cube.findChild(Axis::Rows, 0, "B");
        x = cube.findChild(Axis::Columns, 0, "x");
        y = cube.findChild(Axis::Columns, 0, "y");
    }

    PivotCube cube;
    int A = -1, B = -1, x = -1, y = -1;
};

constexpr double kNone = NAN;

void expectCell(const PivotCube& cube, int r, int c, double expected, const char* what)
{
    const std::optional<double> v = cube.value(r, c);
    if (std::isnan(expected)) {
        EXPECT_FALSE(v.has_value()) << what << " gave " << v.value_or(0);
    } else {
        ASSERT_TRUE(v.has_value()) << what;
        EXPECT_NEAR(*v, expected, 1e-4) << what;
    }
}

TEST_F(SmallCube, EachFunctionOverCellsAndTotals)
{
    struct Case {
        F f;
        double ax, ay, bx, by, rowA, colX, grand;
    };
    // Variance and standard deviation of a sample (n - 1); average deviation = mean |x - mean|;
    // skewness = n / ((n-1)(n-2)) * sum(((x - mean) / s)^3);
    // kurtosis = n(n+1) / ((n-1)(n-2)(n-3)) * sum(((x - mean) / s)^4) - 3(n-1)^2 / ((n-2)(n-3)).
    //   A/x {2,4,9}: mean 5, squares 9+1+16 = 26, variance 13, skewness 1.5*36/13^1.5.
    //   A {2,3,4,9}: mean 4.5, squares 29, variance 29/3, cubes 72, fourth powers 454.25.
    //   x {1,2,4,5,9}: mean 4.2, squares 38.8, variance 9.7.
    //   all {1,2,3,4,5,9}: mean 4, squares 40, variance 8.
    const double skewAx = 1.5 * 36 / std::pow(13.0, 1.5);
    const double skewA = 4.0 / 6 * 72 / std::pow(29.0 / 3, 1.5);
    const double kurtA = 20.0 / 6 * 454.25 / std::pow(29.0 / 3, 2) - 27.0 / 2;
    // x: deviations -3.2 -2.2 -0.2 0.8 4.8; cubes sum 67.68, fourth powers 659.536.
    const double skewX = 5.0 / 12 * 67.68 / std::pow(9.7, 1.5);
    const double kurtX = 30.0 / 24 * 659.536 / (9.7 * 9.7) - 3.0 * 16 / 6;
    // all: deviations -3 -2 -1 0 1 5; cubes 90, fourth powers 81+16+1+0+1+625 = 724.
    const double skewAll = 6.0 / 20 * 90 / std::pow(8.0, 1.5);
    const double kurtAll = 42.0 / 60 * 724 / 64 - 3.0 * 25 / 12;
    const Case cases[] = {
        {F::Sum, 15, 3, 6, kNone, 18, 21, 24},
        {F::Count, 3, 1, 2, kNone, 4, 5, 6},
        {F::Average, 5, 3, 3, kNone, 4.5, 4.2, 4},
        {F::Min, 2, 3, 1, kNone, 2, 1, 1},
        {F::Max, 9, 3, 5, kNone, 9, 9, 9},
        {F::Variance, 13, kNone, 8, kNone, 29.0 / 3, 9.7, 8},
        {F::StdDev, std::sqrt(13.0), kNone, std::sqrt(8.0), kNone, std::sqrt(29.0 / 3),
         std::sqrt(9.7), std::sqrt(8.0)},
        {F::AvgDev, 8.0 / 3, 0, 2, kNone, 2.25, 2.24, 2},
        {F::Skewness, skewAx, kNone, kNone, kNone, skewA, skewX, skewAll},
        {F::Kurtosis, kNone, kNone, kNone, kNone, kurtA, kurtX, kurtAll},
        {F::Median, 4, 3, 3, kNone, 3.5, 4, 3.5},
    };
    for (const Case& c : cases) {
        cube.setFunction(c.f);
        const QByteArray name = PivotCube::functionNames().at(int(c.f)).toUtf8();
        SCOPED_TRACE(name.constData());
        expectCell(cube, A, x, c.ax, "A/x");
        expectCell(cube, A, y, c.ay, "A/y");
        expectCell(cube, B, x, c.bx, "B/x");
        expectCell(cube, B, y, c.by, "B/y");
        expectCell(cube, A, 0, c.rowA, "row A");
        expectCell(cube, 0, x, c.colX, "column x");
        expectCell(cube, 0, 0, c.grand, "grand total");
    }
}

TEST_F(SmallCube, EachSubFunctionOfTheSum)
{
    struct Case {
        S s;
        double ax, ay, bx, rowA, rowB, colX, colY, grand;
    };
    const Case cases[] = {
        {S::AggValue, 15, 3, 6, 18, 6, 21, 3, 24},
        // Within a row, columns ranked 1 for the largest; the totals stand alone.
        {S::RowRank, 1, 2, 1, 1, 1, 1, 2, 1},
        {S::ColRank, 1, 1, 2, 1, 2, 1, 1, 1},
        {S::PercentRow, 1500.0 / 18, 300.0 / 18, 100, 100, 100, 87.5, 12.5, 100},
        {S::PercentCol, 1500.0 / 21, 100, 600.0 / 21, 75, 25, 100, 100, 100},
        // The row above in the same column: B - A; the first row has nothing to compare with.
        {S::PrevRowCompare, kNone, kNone, -9, kNone, -12, kNone, kNone, kNone},
        {S::PrevColCompare, kNone, -12, kNone, kNone, kNone, kNone, -18, kNone},
        {S::RowCumulSum, 15, 18, 6, 18, 6, 21, 24, 24},
        {S::ColCumulSum, 15, 3, 21, 18, 24, 21, 3, 24},
    };
    for (const Case& c : cases) {
        cube.setSubFunction(c.s);
        const QByteArray name = PivotCube::subFunctionNames().at(int(c.s)).toUtf8();
        SCOPED_TRACE(name.constData());
        expectCell(cube, A, x, c.ax, "A/x");
        expectCell(cube, A, y, c.ay, "A/y");
        expectCell(cube, B, x, c.bx, "B/x");
        expectCell(cube, B, y, kNone, "B/y");
        expectCell(cube, A, 0, c.rowA, "row A");
        expectCell(cube, B, 0, c.rowB, "row B");
        expectCell(cube, 0, x, c.colX, "column x");
        expectCell(cube, 0, y, c.colY, "column y");
        expectCell(cube, 0, 0, c.grand, "grand total");
    }
}

TEST_F(SmallCube, SubFunctionsFollowTheChosenFunction)
{
    cube.setFunction(F::Count);
    cube.setSubFunction(S::ColCumulSum);
    expectCell(cube, B, x, 5, "running count down x");
    EXPECT_EQ(cube.text(B, x), "5");
    cube.setFunction(F::Max);
    expectCell(cube, B, x, 14, "running maximum down x");
    cube.setSubFunction(S::ColRank);
    expectCell(cube, B, x, 2, "B's maximum 5 after A's 9");
}

TEST(PivotCubeFormat, NumberFormatsOfTheSummary)
{
    struct Case {
        double v;
        F f;
        S s;
        const char* text;
    };
    const Case cases[] = {
        {1234.5, F::Sum, S::AggValue, "1.234,50"},
        {3, F::Count, S::AggValue, "3"},
        {7, F::Count, S::RowCumulSum, "7"},
        {1234.5, F::Sum, S::ColCumulSum, "1.234,50"},
        {2, F::Sum, S::RowRank, "2"},
        {1, F::Average, S::ColRank, "1"},
        {83.333, F::Sum, S::PercentRow, "83,3%"},
        {100, F::Sum, S::PercentCol, "100,0%"},
        {-9.4, F::Sum, S::PrevRowCompare, "-9"},
        {1234.6, F::Sum, S::PrevColCompare, "1235"},
        {0.5, F::Variance, S::AggValue, "0,50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PivotCube::format(c.v, c.f, c.s), QString::fromUtf8(c.text)) << c.text;
}

TEST(PivotCubeLayout, MembersSortedByNameNestedAndMovable)
{
    PivotCube cube;
    cube.addDimension("ANO", "ANO", Axis::Rows, "0000");
    cube.addDimension("NOME", "Fornecedor", Axis::Rows);
    cube.addDimension("CONTA", "Tipo", Axis::Columns);
    cube.load({{2010, "bruno", "Pagar"},
               {2009, "Álvaro", "Receber"},
               {2009, "Carla", "Pagar"},
               {2009, "bruno", "Pagar"},
               {2009, "Carla", "Pagar"}},
              {1.0, 2.0, 3.0, 4.0, 5.0});

    auto labels = [&](Axis a) {
        QStringList out;
        for (int n : cube.visibleNodes(a)) {
            QStringList path;
            for (int p = n; p > 0; p = cube.node(a, p).parent)
                path.prepend(cube.node(a, p).label);
            out << path.join('/');
        }
        return out;
    };
    EXPECT_EQ(labels(Axis::Rows),
              QStringList({"2009/Álvaro", "2009/bruno", "2009/Carla", "2010/bruno"}));
    EXPECT_EQ(labels(Axis::Columns), QStringList({"Pagar", "Receber"}));
    const int y2009 = cube.findChild(Axis::Rows, 0, "2009");
    const int carla = cube.findChild(Axis::Rows, y2009, "Carla");
    const int pagar = cube.findChild(Axis::Columns, 0, "Pagar");
    EXPECT_EQ(*cube.value(carla, pagar), 8);  // two facts in one cell
    EXPECT_EQ(*cube.value(y2009, pagar), 12);

    // A collapsed year shows its subtotal in place of its counterparties.
    cube.setExpanded(Axis::Rows, y2009, false);
    EXPECT_EQ(labels(Axis::Rows), QStringList({"2009", "2010/bruno"}));
    cube.setAllExpanded(Axis::Rows, true);

    // The type moved into the rows, between year and counterparty; no column dimension left.
    cube.moveDimension(2, Axis::Rows, 1);
    EXPECT_EQ(labels(Axis::Columns), QStringList());
    EXPECT_EQ(labels(Axis::Rows), QStringList({"2009/Pagar/bruno", "2009/Pagar/Carla",
                                               "2009/Receber/Álvaro", "2010/Pagar/bruno"}));
    EXPECT_EQ(*cube.value(0, 0), 15);
    // And the year into the columns.
    cube.moveDimension(0, Axis::Columns, 0);
    EXPECT_EQ(labels(Axis::Columns), QStringList({"2009", "2010"}));
    EXPECT_EQ(cube.dimensions(Axis::Rows), std::vector<int>({2, 1}));
}

TEST(PivotCubeLayout, NoFactsNoCells)
{
    PivotCube cube;
    cube.addDimension("R", "R", Axis::Rows);
    cube.addDimension("C", "C", Axis::Columns);
    cube.load({}, {});
    EXPECT_TRUE(cube.isEmpty());
    EXPECT_TRUE(cube.visibleNodes(Axis::Rows).empty());
    EXPECT_TRUE(cube.visibleNodes(Axis::Columns).empty());
    EXPECT_FALSE(cube.value(0, 0).has_value());
}

}  // namespace
