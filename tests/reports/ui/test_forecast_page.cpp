// The forecast page under the offscreen platform, over a real database whose account "Itaú" dips
// below zero and below its credit limit: the choices are computed from the rows read without a
// statement and remembered, the headline, the chart and the table follow them, an overdue row
// lists its entries, a failed read keeps the last forecast greyed, and the workbook and the
// printed report hold what the page shows.
#include "DataModuleFixture.h"
#include "WidgetByName.h"
#include "../QtPrinters.h"
#include "../XlsxSheet.h"

#include "base/Format.h"
#include "grid/ui/DataGrid.h"
#include "reports/ForecastData.h"
#include "reports/ForecastEventsModel.h"
#include "reports/ForecastSettings.h"
#include "reports/ui/ComponentPrinter.h"
#include "reports/ui/ForecastChart.h"
#include "reports/ui/ForecastPage.h"
#include "reports/ui/GridReportLink.h"
#include "reports/ui/PageReportLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>

namespace {

using Column = ForecastEventsModel::Column;

// Pinning today to this date makes every forecast day relative to it. The overdue fee of 01/06
// falls before it, the rent comes two days after it, and the salary nine days after it.
const QDate kToday(2026, 6, 15);  // a Monday

// Itaú (account 2) opens with R$ 1.000,00 and a limit of R$ 500,00; today it owes an overdue fee
// and the standard condominium of June, not produced yet; the rent on 17/06 takes it to
// -R$ 980,00, the salary on 24/06 brings it back. Poupança (3) only receives.
QStringList dipLedger()
{
    // Itaú starts at 1000 and loses the fee of 100 and the condominium of 80 today, leaving 820.
    // The rent of 1800 then takes it to -980, and the salary of 2000 brings it to 1020. Reforma
    // (20/08) is past a 30-day horizon but within 90 days, while Longe (21/12) is past 90 days.
    // The generators are set so that codes generated later start after the rows inserted here.
    return {
        "update BANCO set BANCO = 'Itaú', SALDOINICIAL = 1000, LIMITE = 500 where CD_BANCO = 2",
        "update BANCO set BANCO = 'Poupança', SALDOINICIAL = 5000 where CD_BANCO = 3",
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Imobiliária')",
        "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Empresa')",
        "insert into FORNECEDOR (CODIGO, NOME) values (3, 'Condomínio')",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (1, 3, 'P', '2026-06-01', 100, 'Taxa atrasada', 'N', 2)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (2, 1, 'P', '2026-06-17', 1800, 'Aluguel', 'N', 2)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, HISTORICO, "
        "EFETIVADO, BANCO) values (3, 2, 'R', '2026-06-24', 2000, 'Salário', 'N', 2)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (4, 1, 'P', '2026-08-20', 300, 'Reforma', 'N', 2)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, HISTORICO, "
        "EFETIVADO, BANCO) values (5, 2, 'R', '2026-07-10', 500, 'Juros', 'N', 3)",
        "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, EFETIVADO, "
        "BANCO) values (6, 1, 'P', '2026-12-21', 50, 'Longe', 'N', 2)",
        "insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, BANCO) "
        "values (1, 3, 'P', '2026-01-05', 80, 'Condomínio', 2)",
        "set generator GEN_TITULOS_ID to 6",
        "set generator GEN_FORNECEDOR_ID to 3",
    };
}

// Waits at most 60 s and returns only standard output decoded as UTF-8. The exit code and standard
// error are ignored, so a missing program shows up as empty text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every test runs on the same ledger, with a page already built, pinned to kToday and shown.
class ForecastPageTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        open(dipLedger());
        page = std::make_unique<ForecastPage>(dm);
        // Without this the page would date its forecast by the clock, and the dates and crossings
        // asserted below would drift.
        page->today = [] { return kToday; };
        page->resize(1200, 700);
        // The page is shown because, as the last test checks, a hidden page holds back its
        // rereads.
        page->show();
    }
    // Shows the page and waits for its reads: the failure's message, or empty.
    QString showAndWait(ForecastPage& p)
    {
        // The spies exist before pageShown, so a read that finishes at once is still caught.
        QSignalSpy loaded(&p.data(), &ForecastData::loaded);
        QSignalSpy failed(&p.data(), &ForecastData::failed);
        p.pageShown();
        // The status reads "Calculando…" right after pageShown returns, so the read itself
        // finishes later, outside this call.
        EXPECT_EQ(widget<QLabel>(p, "status")->text(), "Calculando…");
        // The loop polls up to 300 × 100 ms, about 30 s, and stops at the first loaded or failed
        // signal.
        for (int i = 0; i < 300 && loaded.isEmpty() && failed.isEmpty(); ++i)
            loaded.wait(100);
        // The message is the first argument of the first failed emission.
        return failed.isEmpty() ? QString() : failed.front().front().toString();
    }

    QLabel* label(const char* name) const { return widget<QLabel>(*page, name); }
    QComboBox* combo(const char* name) const { return widget<QComboBox>(*page, name); }
    DataGrid* grid() const { return widget<DataGrid>(*page, "grid"); }
    ForecastChart* chart() const { return widget<ForecastChart>(*page, "chart"); }
    // A cell of the grid as shown.
    QString cell(int row, int column) const
    {
        // Cells come from the grouping model, so summary rows and the entries opened under them
        // count as rows.
        return grid()->groupingModel()->index(row, column).data().toString();
    }
    // Descriptions are trimmed because listed entries may be indented. The first matching row is
    // returned, or -1 if none matches.
    int rowOf(const QString& description) const
    {
        for (int r = 0; r < grid()->groupingModel()->rowCount(); ++r)
            if (cell(r, Column::Description).trimmed() == description)
                return r;
        return -1;
    }
    void doubleClick(int row)
    {
        QTreeView* view = grid()->view();
        const QRect rect = view->visualRect(view->model()->index(row, Column::Description));
        // A double click's first press and release, then the double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // As a member of the derived fixture, the page is destroyed before the DataModuleTest base and
    // its database.
    std::unique_ptr<ForecastPage> page;
};

}  // namespace

TEST_F(ForecastPageTest, ChoicesAreComputedFromTheRowsReadAndTheHeadlineChartAndTableFollow)
{
    // An empty string means loaded fired, not failed.
    ASSERT_EQ(showAndWait(*page), QString());
    EXPECT_EQ(label("status")->text(), QString());
    QStringList accounts;
    for (int i = 0; i < combo("account")->count(); ++i)
        accounts << combo("account")->itemText(i);
    EXPECT_EQ(accounts, QStringList({"Todas", "CAIXA - DINHEIRO", "Itaú", "Poupança"}));
    EXPECT_EQ(combo("horizon")->currentText(), "90 dias");
    // This is the count after the first read; changing the choices below must not raise it.
    const int statements = page->data().statementsRun();

    struct Case {
        const char* what;
        std::function<void()> act;
        ForecastOptions expected;
    };
    // Each expectation builds on the one before, because the cases act one after another on the
    // same page.
    ForecastOptions itau;
    itau.account = 2;
    ForecastOptions short30 = itau;
    short30.horizon = 30;
    ForecastOptions noOverdue = short30;
    noOverdue.includeOverdue = false;
    ForecastOptions noStandard = noOverdue;
    noStandard.includeStandard = false;
    ForecastOptions all = noStandard;
    all.account.reset();
    // The first case acts on nothing and expects default options, which checks the starting
    // choices against what the page shows.
    const Case cases[] = {
        {"início", [] {}, ForecastOptions{}},
        {"Itaú", [&] { combo("account")->setCurrentText("Itaú"); }, itau},
        {"30 dias", [&] { combo("horizon")->setCurrentText("30 dias"); }, short30},
        {"sem vencidos", [&] { widget<QCheckBox>(*page, "includeOverdue")->click(); }, noOverdue},
        {"sem padrão", [&] { widget<QCheckBox>(*page, "includeStandard")->click(); }, noStandard},
        {"Todas", [&] { combo("account")->setCurrentText("Todas"); }, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        const ForecastOptions& o = c.expected;
        // The expected values are computed by the data object from the same rows. The page is
        // checked against compute rather than against fixed figures.
        const ForecastResult expected = page->data().compute(o);
        EXPECT_EQ(page->result().horizon, o.horizon);
        EXPECT_EQ(label("headline")->text(), expected.headline);
        // Only the bullets are counted, not the wording of each note.
        EXPECT_EQ(label("notes")->text().count(QStringLiteral("• ")), expected.notes.size());
        // The chart draws the line of the accounts chosen, with the limit only for Itaú.
        const std::vector<QPointF> line = chart()->linePoints();
        ASSERT_EQ(line.size(), expected.daily.size());
        for (size_t i = 0; i < line.size(); ++i)
            ASSERT_DOUBLE_EQ(line[i].y(), double(expected.daily[i]) / 100) << i;
        EXPECT_EQ(chart()->limitLine(), o.account ? -500.0 : 0.0);
        // The table: a row per event, the forecast on each day's last row.
        ASSERT_EQ(grid()->groupingModel()->rowCount(), int(expected.events.size()));
        for (size_t r = 0; r < expected.events.size(); ++r) {
            const ForecastEvent& e = expected.events[r];
            EXPECT_EQ(cell(int(r), Column::Description), e.description) << r;
            EXPECT_EQ(cell(int(r), Column::Balance),
                      e.balance ? Forecast::currency(*e.balance) : QString())
                << r;
        }
        // Remembered as chosen.
        const ForecastOptions kept = ForecastSettings::load();
        EXPECT_EQ(kept.account, o.account);
        EXPECT_EQ(kept.horizon, o.horizon);
        EXPECT_EQ(kept.includeStandard, o.includeStandard);
        EXPECT_EQ(kept.includeOverdue, o.includeOverdue);
    }
    // None of the six changes ran a statement; each forecast was recomputed from the rows already
    // read.
    EXPECT_EQ(page->data().statementsRun(), statements);

    // The dip itself, as the user reads it.
    combo("account")->setCurrentText("Itaú");
    combo("horizon")->setCurrentText("90 dias");
    widget<QCheckBox>(*page, "includeOverdue")->click();
    widget<QCheckBox>(*page, "includeStandard")->click();
    EXPECT_EQ(label("headline")->text(),
              "Menor saldo previsto: -R$ 980,00 em 17/06/2026 (Itaú)\n"
              "O saldo previsto passa do limite da conta Itaú (R$ 500,00) em 17/06/2026.");
    // A row's description joins the counterparty and the history with an em dash.
    const int rent = rowOf("Imobiliária — Aluguel");
    ASSERT_GE(rent, 0);
    EXPECT_EQ(cell(rent, Column::Date), "17/06/2026");
    EXPECT_EQ(cell(rent, Column::Out), "R$ 1.800,00");
    EXPECT_EQ(cell(rent, Column::Balance), "-R$ 980,00");
    // Shaded from where the line crosses zero between the 16th and the 17th (820 → -980) to
    // where it crosses back between the 23rd and the 24th.
    std::vector<QPointF> crossings;
    // Starting at 0 means only a dip below zero can lower it.
    double lowest = 0;
    for (const QPointF& p : chart()->shadedEdge()) {
        lowest = std::min(lowest, p.y());
        // Points at whole x are days; a zero at a fractional x is an interpolated crossing.
        if (p.y() == 0 && p.x() != std::floor(p.x()))
            crossings.push_back(p);
    }
    EXPECT_DOUBLE_EQ(lowest, -980);
    ASSERT_EQ(crossings.size(), 2u);
    // x = 1 is the 16th at 820, and falling 1800 reaches zero 820/1800 ≈ 0.456 of the way to the
    // 17th.
    EXPECT_NEAR(crossings[0].x(), 1 + 820.0 / 1800, 1e-9);
    // x = 8 is the 23rd at -980, and the salary of 2000 reaches zero 980/2000 = 0.49 of the way to
    // the 24th.
    EXPECT_NEAR(crossings[1].x(), 8 + 980.0 / 2000, 1e-9);
    EXPECT_EQ(page->data().statementsRun(), statements);

    // Another page starts on the choices remembered.
    ForecastPage again(dm);
    again.today = [] { return kToday; };
    ASSERT_EQ(showAndWait(again), QString());
    EXPECT_EQ(widget<QComboBox>(again, "account")->currentText(), "Itaú");
    EXPECT_EQ(again.result().headline, label("headline")->text());
}

TEST_F(ForecastPageTest, ExportAndPrintHoldWhatThePageShowsWithAnOverdueRowOpened)
{
    ASSERT_EQ(showAndWait(*page), QString());
    combo("account")->setCurrentText("Itaú");
    // The "(1)" counts Itaú's one overdue entry, the fee of 01/06.
    const int overdue = rowOf("Pagamentos vencidos em aberto (1)");
    ASSERT_GE(overdue, 0);
    // Overdue entries are read only when the row is opened, so the spy waits for that separate
    // read.
    QSignalSpy listed(&page->data(), &ForecastData::overdueLoaded);
    doubleClick(overdue);
    ASSERT_TRUE(listed.wait(30000));
    // The listed entry appears directly below its summary row.
    ASSERT_EQ(cell(overdue + 1, Column::Description).trimmed(), "Condomínio — Taxa atrasada");
    EXPECT_EQ(cell(overdue + 1, Column::Date), "01/06/2026");
    EXPECT_EQ(cell(overdue + 1, Column::Out), "R$ 100,00");

    // The workbook: the captions, every row as shown (the entry listed included), dates and
    // amounts typed, then the headline and the notes.
    QTemporaryDir out;
    const QString file = out.filePath("previsao.xlsx");
    // The callback returns the path a save dialog would have asked for.
    page->exportTo([&] { return file; });
    const XlsxSheet sheet(file);
    ASSERT_TRUE(sheet.ok);
    QAbstractItemModel* shown = grid()->groupingModel();
    // Row 1 of the sheet holds the captions, with sheet columns one-based.
    for (int c = 0; c < Column::ColumnCount; ++c)
        EXPECT_EQ(sheet.at(XlsxSheet::ref(1, c + 1)).text, grid()->captionOf(c));
    for (int r = 0; r < shown->rowCount(); ++r) {
        // Grid row r is sheet row r + 2, just below the captions.
        const int row = r + 2;
        SCOPED_TRACE(row);
        const XlsxSheet::Cell date = sheet.at(XlsxSheet::ref(row, 1));
        // Dates are stored as date-formatted values, not text, and are compared through
        // Format::date against the grid's text.
        EXPECT_TRUE(date.dateFormat);
        EXPECT_EQ(Format::date(date.date()), cell(r, Column::Date));
        EXPECT_EQ(sheet.at(XlsxSheet::ref(row, 2)).text, cell(r, Column::Description).trimmed());
        EXPECT_EQ(sheet.at(XlsxSheet::ref(row, 3)).text, cell(r, Column::Account));
        for (int c : {int(Column::In), int(Column::Out), int(Column::Balance)}) {
            const XlsxSheet::Cell amount = sheet.at(XlsxSheet::ref(row, c + 1));
            // An amount empty on screen leaves no cell in the sheet at all.
            if (cell(r, c).isEmpty()) {
                EXPECT_FALSE(sheet.has(XlsxSheet::ref(row, c + 1))) << c;
                continue;
            }
            ASSERT_EQ(amount.kind, XlsxSheet::Cell::Number) << c;
            EXPECT_EQ(Format::currency(amount.number), cell(r, c)) << c;
        }
    }
    QStringList after;
    // With n grid rows the data ends at sheet row n + 1, row n + 2 is left blank, and the headline
    // and notes start at n + 3.
    for (int row = shown->rowCount() + 3; row <= sheet.rows; ++row)
        after << sheet.at(XlsxSheet::ref(row, 1)).text;
    EXPECT_EQ(after.join('\n'), page->result().headline + "\n" + page->result().notes.join('\n'));

    // The printed report: titled with the account, horizon and headline, the rows as shown.
    ComponentPrinter printer;
    // The report link is attached to the page before printing through it.
    page->setReportLink(PageReportLinks::addForecast(printer, page->grid()));
    QPrinter pdf(QPrinter::HighResolution);
    // The report's page setup is applied before the output is switched to a PDF file.
    GridReportLink::setUpPage(pdf);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(out.filePath("previsao.pdf"));
    printer.link(PageReportLinks::Forecast)->print(&pdf);
    // pdftotext with "-" writes the text to standard output, and -layout keeps the columns'
    // placement.
    const QString text = run("pdftotext", {"-layout", out.filePath("previsao.pdf"), "-"});
    EXPECT_TRUE(text.contains("Saldo previsto — Itaú — 90 dias")) << text.toStdString();
    // Each line of the two-line headline is searched for on its own.
    for (const QString& line : page->result().headline.split('\n'))
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    for (int r = 0; r < shown->rowCount(); ++r)
        for (int c : {int(Column::Description), int(Column::Out), int(Column::Balance)})
            EXPECT_TRUE(text.contains(cell(r, c).trimmed())) << cell(r, c).toStdString();
}

TEST_F(ForecastPageTest, AFailedReadKeepsTheLastForecastGreyedUntilAReadSucceeds)
{
    ASSERT_EQ(showAndWait(*page), QString());
    const QString headline = label("headline")->text();
    const size_t points = chart()->linePoints().size();
    // Before any failure neither the chart nor the grid carries a graphics effect.
    EXPECT_EQ(chart()->graphicsEffect(), nullptr);

    // Renaming LIMITE makes the page's read fail while the table exists under another column name.
    db.exec({"alter table BANCO alter column LIMITE to LIMITE_CONTA"});
    // Calling showAndWait again starts a new read, which now fails.
    const QString message = showAndWait(*page);
    EXPECT_TRUE(message.startsWith("Não foi possível calcular a previsão. Detalhe: "))
        << message.toStdString();
    EXPECT_EQ(label("status")->text(), message);
    EXPECT_EQ(label("headline")->text(), headline);
    EXPECT_EQ(chart()->linePoints().size(), points);
    // The greying is done with a graphics effect on the chart and on the grid; the previous
    // forecast's line and headline stay.
    EXPECT_NE(chart()->graphicsEffect(), nullptr);
    EXPECT_NE(grid()->graphicsEffect(), nullptr);

    // The name is restored, so the next read succeeds, the effect is removed, and the same rows
    // give the same headline.
    db.exec({"alter table BANCO alter column LIMITE_CONTA to LIMITE"});
    ASSERT_EQ(showAndWait(*page), QString());
    EXPECT_EQ(label("status")->text(), QString());
    EXPECT_EQ(chart()->graphicsEffect(), nullptr);
    EXPECT_EQ(label("headline")->text(), headline);
}

TEST_F(ForecastPageTest, ARunOfCommittedChangesIsReadOnceWhileThePageIsInView)
{
    ASSERT_EQ(showAndWait(*page), QString());
    // One read has been made, so this is the number of statements a single read runs.
    const int perRead = page->data().statementsRun();
    // Poupança is chosen so that the reread can be seen to keep the choice.
    combo("account")->setCurrentText("Poupança");
    db.exec(
        {"insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, HISTORICO, "
         "EFETIVADO, BANCO) values (7, 2, 'R', '2026-06-30', 250, 'Bônus', 'N', 3)"});

    QSignalSpy loaded(&page->data(), &ForecastData::loaded);
    // Five notifications in a row are gathered by the reread delay into a single read.
    for (int i = 0; i < 5; ++i)
        page->entriesChanged();
    ASSERT_TRUE(loaded.wait(30000));
    // Waiting twice the delay gives a late second read time to show in the spy.
    QTest::qWait(2 * ForecastPage::kRereadDelayMs);
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(page->data().statementsRun(), 2 * perRead);
    EXPECT_GE(rowOf("Empresa — Bônus"), 0);
    EXPECT_EQ(combo("account")->currentText(), "Poupança");

    // Out of view, a change waits for the page to come back.
    page->hide();
    page->entriesChanged();
    QTest::qWait(2 * ForecastPage::kRereadDelayMs);
    EXPECT_EQ(page->data().statementsRun(), 2 * perRead);
}
