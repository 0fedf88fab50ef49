// The statements of the charts page, line by line, and what they select on a real database.
#include "DataModuleFixture.h"
#include "QtPrinters.h"

#include "base/DatabaseError.h"
#include "ledger/SelectedMonth.h"
#include "reports/ChartsData.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace {

using Axis = PivotCube::Axis;

// Statements as text, one line each, so that a difference shows where it is.
std::string text(const QStringList& lines)
{
    // Joins the fragments as "[a]\n[b]" so a failing comparison shows which fragment differs;
    // because the brackets mark every boundary, the expected list must split the statement exactly
    // as sql() does, and "[ab]" would not equal "[a]\n[b]".
    return ("[" + lines.join("]\n[") + "]").toStdString();
}

// The chart statement's opening: per counterparty name, the sum of the column given as %1, with
// entries joined to their counterparty by an inner join; its trailing spaces are part of what
// sql() must hold.
QString chartHead(const char* column)
{
    return QString(
               " select fornecedor.nome, sum(%1) as valor  from titulos  inner join fornecedor "
               "on (titulos.fornecedor = fornecedor.codigo)   ")
        .arg(column);
}

// The pivot statement's opening: sums %1 per counterparty, year, month and type description. It
// joins TIPO in its WHERE clause, which the chart statement does not, so an entry whose type has
// no TIPO row drops out of the pivot alone.
QString pivotHead(const char* column)
{
    return QString(
               " select fornecedor.nome,  extract(YEAR from DATA) ano,  (extract(month from "
               "DATA)) mes ,TIPO.descricao CONTA, sum(%1) SOMA  from titulos ,TIPO, fornecedor "
               " WHERE TIPO.codigo = TITULOS.TIPO  and fornecedor.codigo = titulos.fornecedor ")
        .arg(column);
}

// February 2009 written month first, as quotedDate writes it; the pivot form below starts with
// "and" because the pivot statement already has its WHERE.
const QString kChartDate = "   data between '02/01/2009' and '02/28/2009'";
const QString kChartGroup = " group by fornecedor.nome   ";
const QString kPivotDate = " and  data between '02/01/2009' and '02/28/2009'";
const QString kPivotGroup =
    " GROUP BY  fornecedor.nome, extract(YEAR from DATA), extract(month from DATA), "
    "TIPO.DESCRICAO ";

// month is declared before charts because members are built in declaration order and charts is
// built from it. EmptyMonthGivesNoPointsAndNoCells assigns to month and expects the next rebuild
// to read January, so it relies on charts seeing this member.
class ChartsDataTest : public DataModuleTest {
protected:
    SelectedMonth month{2, 2009};
    ChartsData charts{dm, month};

    // The synchronous path: kind and period are set first, then rebuild() reads on the calling
    // thread; it can throw DatabaseError, as PivotFailureLeavesTheChartsAndAnEmptyCube shows.
    void rebuild(int kind, int period)
    {
        charts.setKind(kind);
        charts.setPeriod(period);
        charts.rebuild();
    }
    // The same off the window's thread, waiting for the answer.
    void request(int kind, int period)
    {
        charts.setKind(kind);
        charts.setPeriod(period);
        charts.request();
        // Waits up to 20 seconds for reading() to turn false; a failed ASSERT here ends only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !charts.reading(); }, 20000));
    }
};

// ThisMonth puts " where ", the type, " and " and the date range before the group; AllMonths keeps
// " where " and the type and drops the date. navegaVisible follows the period: true for ThisMonth,
// false for AllMonths.
TEST_F(ChartsDataTest, StatementsLineByLineForEachTypeAndPeriod)
{
    open();
    struct Case {
        int kind;
        const char* column;
        const char* chartType;
        const char* pivotType;
    };
    // Receive's chart filter has three trailing spaces and the others two; the comparison is
    // exact. The two loan cases share the 'E' filter and differ only in the summed column.
    const Case cases[] = {
        {ChartsData::Pay, "titulos.valor_pago", " TIPO ='P'  ", " and titulos.TIPO ='P'  "},
        {ChartsData::Receive, "titulos.VALOR_RECEBIDO", " TIPO ='R'   ",
         " and titulos.TIPO ='R'  "},
        {ChartsData::LoansPaid, "titulos.valor_pago", " TIPO ='E'  ", " and titulos.TIPO ='E'  "},
        {ChartsData::LoansReceived, "titulos.VALOR_RECEBIDO", " TIPO ='E'  ",
         " and titulos.TIPO ='E'  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chartType);
        rebuild(c.kind, ChartsData::ThisMonth);
        EXPECT_EQ(text(dm.IBpgarGrafico.sql()),
                  text(QStringList({chartHead(c.column), " where ", c.chartType, " and ",
                                    kChartDate, kChartGroup})));
        EXPECT_EQ(text(dm.ibcompara.sql()),
                  text(QStringList({pivotHead(c.column), c.pivotType, kPivotDate, kPivotGroup})));
        EXPECT_TRUE(charts.navegaVisible());

        rebuild(c.kind, ChartsData::AllMonths);
        EXPECT_EQ(text(dm.IBpgarGrafico.sql()),
                  text(QStringList({chartHead(c.column), " where ", c.chartType, kChartGroup})));
        EXPECT_EQ(text(dm.ibcompara.sql()),
                  text(QStringList({pivotHead(c.column), c.pivotType, kPivotGroup})));
        EXPECT_FALSE(charts.navegaVisible());
        EXPECT_TRUE(dm.IBpgarGrafico.active());
        EXPECT_TRUE(dm.ibcompara.active());
    }

    // "Tudo": the received half, then the paid half, joined by a union that keeps every row.
    const QString received = "titulos.VALOR_RECEBIDO";
    // Everything has no type filter, so with ThisMonth " where " is followed directly by the date,
    // with no " and "; each half keeps its own where and group by.
    rebuild(ChartsData::Everything, ChartsData::ThisMonth);
    EXPECT_EQ(text(dm.IBpgarGrafico.sql()),
              text(QStringList({chartHead("titulos.VALOR_RECEBIDO"), " where ", kChartDate,
                                kChartGroup, " Union all ", chartHead("titulos.valor_pago"),
                                " where ", kChartDate, kChartGroup})));
    EXPECT_EQ(text(dm.ibcompara.sql()),
              text(QStringList({pivotHead("titulos.VALOR_RECEBIDO"), kPivotDate, kPivotGroup,
                                " Union all ", pivotHead("titulos.valor_pago"), kPivotDate,
                                kPivotGroup})));
    EXPECT_TRUE(charts.navegaVisible());
    rebuild(ChartsData::Everything, ChartsData::AllMonths);
    // With AllMonths and no type there is nothing to filter, so neither half has a where clause.
    EXPECT_EQ(text(dm.IBpgarGrafico.sql()),
              text(QStringList({chartHead("titulos.VALOR_RECEBIDO"), kChartGroup, " Union all ",
                                chartHead("titulos.valor_pago"), kChartGroup})));
    EXPECT_EQ(text(dm.ibcompara.sql()),
              text(QStringList({pivotHead("titulos.VALOR_RECEBIDO"), kPivotGroup, " Union all ",
                                pivotHead("titulos.valor_pago"), kPivotGroup})));
    EXPECT_FALSE(charts.navegaVisible());
}

// Month and day are zero-padded inside single quotes; 2009 is not a leap year, so the last day of
// February is the 28th.
TEST(ChartsDates, MonthDaysQuotedMonthFirst)
{
    const SelectedMonth feb(2, 2009);
    EXPECT_EQ(ChartsData::quotedDate(feb.first()), "'02/01/2009'");
    EXPECT_EQ(ChartsData::quotedDate(feb.last()), "'02/28/2009'");
    EXPECT_EQ(ChartsData::quotedDate(QDate(2008, 12, 31)), "'12/31/2008'");
}

// Ana: paid 100 and received 100 in February 2009, paid 5 in March. Bruno: paid 50 under a type
// missing from the type table. Carla: a loan paid 70 and a loan received 70 in February. An
// entry of 30 for a counterparty missing from the counterparty table.
QStringList chartsLedger()
{
    // Counterparties 1 to 3 exist; the entry below for 77 has none, so every inner join drops it.
    QStringList s = {
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana')",
        "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Bruno')",
        "insert into FORNECEDOR (CODIGO, NOME) values (3, 'Carla')",
    };
    // Each row holds counterparty code, type, ISO date, amount paid and amount received. "null" is
    // pasted into the statement unquoted and becomes SQL NULL, while type and date are quoted by
    // the template.
    const char* entries[][5] = {
        {"1", "P", "2009-02-05", "100", "null"}, {"1", "R", "2009-02-06", "null", "100"},
        {"1", "P", "2009-03-02", "5", "null"},   {"2", "X", "2009-02-07", "50", "null"},
        {"3", "E", "2009-02-08", "70", "null"},  {"3", "E", "2009-02-09", "null", "70"},
        {"77", "P", "2009-02-10", "30", "null"},
    };
    int code = 0;
    // code is pre-incremented from 0, so the seven entries get codes 1 to 7. After the first arg
    // fills %1, the five-string arg fills %2 to %6 in order.
    for (const auto& e : entries)
        s << QString(
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                 "VALOR_RECEBIDO, EFETIVADO, BANCO) values (%1, %2, '%3', '%4', %5, %6, 'N', 1)")
                 .arg(++code)
                 .arg(e[0], e[1], e[2], e[3], e[4]);
    return s;
}

// One "NOME=VALOR" string per row, with a null sum written as "null" and 100.0 written as "100".
// Sorting makes the order of a union's halves irrelevant, while duplicate strings such as Ana=100
// twice are kept.
QStringList chartPoints(RecordSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QVariant v = rs.valueAt(r, rs["VALOR"]);
        out << rs.valueAt(r, rs["NOME"]).toString() + "=" +
                   (v.isNull() ? QString("null") : QString::number(v.toDouble()));
    }
    out.sort();
    return out;
}

// Only cells with a value are listed. The row is spelled as the labels from the node up through
// its parents, and node 0 ends the walk without adding a label. "2009/02/Ana|Pagar=100" reads as
// year, month and counterparty, then the column's type label.
QStringList pivotCells(PivotCube& cube)
{
    QStringList out;
    for (int r : cube.visibleNodes(Axis::Rows))
        for (int c : cube.visibleNodes(Axis::Columns))
            if (auto v = cube.value(r, c)) {
                QStringList path;
                for (int p = r; p > 0; p = cube.node(Axis::Rows, p).parent)
                    path.prepend(cube.node(Axis::Rows, p).label);
                out << path.join('/') + "|" + cube.node(Axis::Columns, c).label + "=" +
                           QString::number(*v);
            }
    return out;
}

TEST_F(ChartsDataTest, RowsPerTypeAndPeriod)
{
    open(chartsLedger());
    struct Case {
        int kind, period;
        QStringList points, cells;
    };
    // Ana paid 100 in February and 5 in March. The AllMonths chart sums them to 105, while the
    // pivot keeps the months as separate cells.
    const Case cases[] = {
        {ChartsData::Pay, ChartsData::ThisMonth, {"Ana=100"}, {"2009/02/Ana|Pagar=100"}},
        {ChartsData::Pay,
         ChartsData::AllMonths,
         {"Ana=105"},
         {"2009/02/Ana|Pagar=100", "2009/03/Ana|Pagar=5"}},
        {ChartsData::Receive, ChartsData::ThisMonth, {"Ana=100"}, {"2009/02/Ana|Receber=100"}},
        // Both loan items select the loans; they differ in the column summed.
        {ChartsData::LoansPaid,
         ChartsData::ThisMonth,
         {"Carla=70"},
         {"2009/02/Carla|Emprestimo=70"}},
        {ChartsData::LoansReceived,
         ChartsData::ThisMonth,
         {"Carla=70"},
         {"2009/02/Carla|Emprestimo=70"}},
        // Ana's equal totals stay two points; Bruno's unknown type counts in the charts only;
        // Carla's paid and received loans add into one cell; the unknown counterparty counts
        // nowhere.
        {ChartsData::Everything,
         ChartsData::ThisMonth,
         {"Ana=100", "Ana=100", "Bruno=50", "Bruno=null", "Carla=70", "Carla=70"},
         {"2009/02/Ana|Pagar=100", "2009/02/Ana|Receber=100", "2009/02/Carla|Emprestimo=140"}},
        {ChartsData::Everything,
         ChartsData::AllMonths,
         {"Ana=100", "Ana=105", "Bruno=50", "Bruno=null", "Carla=70", "Carla=70"},
         {"2009/02/Ana|Pagar=100", "2009/02/Ana|Receber=100", "2009/02/Carla|Emprestimo=140",
          "2009/03/Ana|Pagar=5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.join(' ').toStdString());
        // Both record sets are closed before the threaded request, so the second pair of checks
        // only passes on rows that request() itself read.
        rebuild(c.kind, c.period);
        EXPECT_EQ(chartPoints(dm.IBpgarGrafico), c.points);
        EXPECT_EQ(pivotCells(charts.cube()), c.cells);
        // Read off the window's thread, the rows are the same.
        dm.IBpgarGrafico.close();
        dm.ibcompara.close();
        request(c.kind, c.period);
        EXPECT_EQ(chartPoints(dm.IBpgarGrafico), c.points);
        EXPECT_EQ(pivotCells(charts.cube()), c.cells);
    }
}

TEST_F(ChartsDataTest, ChoicesReadOnceUntilAnEntryChangesAndACancelKeepsWhatIsShown)
{
    open(chartsLedger());
    QStringList said;
    // The init-capture copies the structured binding into the lambda, because the lambda does not
    // capture the binding directly. Each signal appends its name to said.
    for (auto [signal, name] : {std::pair{&ChartsData::readingStarted, "reading"},
                                {&ChartsData::ready, "ready"},
                                {&ChartsData::cancelled, "cancelled"}})
        QObject::connect(&charts, signal, [&said, name = name] { said << name; });

    request(ChartsData::Pay, ChartsData::AllMonths);
    request(ChartsData::Everything, ChartsData::AllMonths);
    EXPECT_EQ(said, QStringList({"reading", "ready", "reading", "ready"}));
    // Back to a choice already read: answered before request() returns.
    said.clear();
    // Only the kind changes; the period is still AllMonths from the request before, so this is the
    // Pay/AllMonths choice read at the start.
    charts.setKind(ChartsData::Pay);
    charts.request();
    EXPECT_FALSE(charts.reading());
    EXPECT_EQ(said, QStringList({"ready"}));
    EXPECT_EQ(chartPoints(dm.IBpgarGrafico), QStringList({"Ana=105"}));
    // The answer kept is the one read, not spoilt by the record sets or the cube built over it.
    EXPECT_EQ(pivotCells(charts.cube()),
              QStringList({"2009/02/Ana|Pagar=100", "2009/03/Ana|Pagar=5"}));
    // Reading Everything and coming back to Pay still yields Pay's cells, so building Everything's
    // cube left the kept Pay answer as it was.
    request(ChartsData::Everything, ChartsData::AllMonths);
    charts.setKind(ChartsData::Pay);
    charts.request();
    EXPECT_EQ(pivotCells(charts.cube()),
              QStringList({"2009/02/Ana|Pagar=100", "2009/03/Ana|Pagar=5"}));

    // Any change of an entry, by whoever, drops what was kept.
    db.exec({"update TITULOS set VALOR_PAGO = VALOR_PAGO + 1 where TIPO = 'P'"});
    said.clear();
    request(ChartsData::Pay, ChartsData::AllMonths);
    EXPECT_EQ(said, QStringList({"reading", "ready"}));
    EXPECT_EQ(chartPoints(dm.IBpgarGrafico), QStringList({"Ana=107"}));

    // A cancelled reading leaves the record sets as they were, and its answer is dropped.
    said.clear();
    // Receive with AllMonths has not been read before, so this request starts a real reading that
    // can still be cancelled.
    charts.setKind(ChartsData::Receive);
    charts.request();
    ASSERT_TRUE(charts.reading());
    charts.cancel();
    EXPECT_FALSE(charts.reading());
    QTest::qWait(200);
    // Waits until the reader has no work left, then delivers queued events, so a late answer from
    // the cancelled reading would reach said before the checks.
    while (dm.chartsReader.pending() > 0)
        QTest::qWait(20);
    QApplication::processEvents();
    EXPECT_EQ(said, QStringList({"reading", "cancelled"}));
    EXPECT_EQ(chartPoints(dm.IBpgarGrafico), QStringList({"Ana=107"}));
    // A request while another is read replaces it: only the last one is answered.
    said.clear();
    // Receive is asked again because its cancelled answer was dropped. The LoansPaid request
    // replaces it, giving two "reading" and one "ready". Carla's only paid loan is 70.
    charts.setKind(ChartsData::Receive);
    charts.request();
    request(ChartsData::LoansPaid, ChartsData::AllMonths);
    EXPECT_EQ(said, QStringList({"reading", "reading", "ready"}));
    EXPECT_EQ(chartPoints(dm.IBpgarGrafico), QStringList({"Carla=70"}));
}

// A non-empty cube is built first so that the January check proves rebuild empties it; the ledger
// has nothing in January 2009.
TEST_F(ChartsDataTest, EmptyMonthGivesNoPointsAndNoCells)
{
    open(chartsLedger());
    rebuild(ChartsData::Everything, ChartsData::AllMonths);
    ASSERT_FALSE(charts.cube().isEmpty());
    month = SelectedMonth(1, 2009);
    rebuild(ChartsData::Pay, ChartsData::ThisMonth);
    EXPECT_TRUE(dm.IBpgarGrafico.isEmpty());
    EXPECT_TRUE(dm.ibcompara.isEmpty());
    EXPECT_TRUE(charts.cube().isEmpty());
}

// Dropping TIPO breaks only the pivot statement. rebuild throws, the chart record set stays active
// with its rows, and the pivot set is closed and the cube emptied rather than left at the previous
// answer.
TEST_F(ChartsDataTest, PivotFailureLeavesTheChartsAndAnEmptyCube)
{
    open(chartsLedger());
    rebuild(ChartsData::Pay, ChartsData::AllMonths);
    ASSERT_FALSE(charts.cube().isEmpty());
    db.exec({"drop table TIPO"});
    EXPECT_THROW(rebuild(ChartsData::Pay, ChartsData::AllMonths), DatabaseError);
    EXPECT_TRUE(dm.IBpgarGrafico.active());
    EXPECT_EQ(chartPoints(dm.IBpgarGrafico), QStringList({"Ana=105"}));
    EXPECT_FALSE(dm.ibcompara.active());
    EXPECT_TRUE(charts.cube().isEmpty());
}

}  // namespace
