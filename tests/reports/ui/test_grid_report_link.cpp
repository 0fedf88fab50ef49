// Printing the pages' grids and exporting the ledger from the main window, over a real database:
// each "Imprimir" link previews its own grid; the ledger's report, printed to a PDF file and read
// back with the PDF tools, holds the page header with its place-holders filled in, the rows and
// group sums the grid shows, and keeps to the page's size and margins.
#include "../ReportsFixture.h"
#include "WidgetByName.h"
#include "../XlsxSheet.h"

#include "accounts/ui/BankPage.h"
#include "accounts/ui/CounterpartyPage.h"
#include "grid/ui/DataGrid.h"
#include "base/ui/LinkLabel.h"
#include "ledger/ui/HeaderPanel.h"
#include "ledger/ui/LedgerPage.h"
#include "reports/ExportarExcel.h"
#include "reports/ui/ComponentPrinter.h"
#include "reports/ui/GridReportLink.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "standard/ui/StandardPage.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Waits at most 60 s and returns only standard output decoded as UTF-8, so a missing tool yields
// empty text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every whitespace character is removed, so "a b\nc" becomes "abc", and text compares regardless
// of layout spacing.
QString withoutBlanks(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// A word of a PDF page with its box, in points from the page's top left corner.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

// pdftotext runs twice on the file: once for layout text and once for the -bbox markup. The page
// sizes and each word's box are taken from the markup by regular expressions.
struct PdfPages {
    explicit PdfPages(const QString& file)
    {
        text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, "-"});
        const QString box = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, "-"});
        // The expressions are static, so they are compiled once for all reads.
        static const QRegularExpression pageRe(
            QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
        static const QRegularExpression wordRe(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                           "yMax=\"([\\d.]+)\">([^<]*)</word>"));
        // One size is added per page element, in page order.
        for (auto m = pageRe.globalMatch(box); m.hasNext();) {
            const auto match = m.next();
            sizes << QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
        }
        for (auto m = wordRe.globalMatch(box); m.hasNext();) {
            const auto w = m.next();
            // The fifth capture is the word as written in the markup, so entities such as &amp;
            // stay escaped.
            words.push_back({w.captured(5), w.captured(1).toDouble(), w.captured(2).toDouble(),
                             w.captured(3).toDouble(), w.captured(4).toDouble()});
        }
    }
    QString text;
    QList<QSizeF> sizes;
    std::vector<Word> words;
};

class PrintingTest : public ReportsFixture {
protected:
    // Without rows the database is left as the fixture made it. FormCreate must succeed before a
    // month can be selected, and May 2024 is where the report rows lie.
    void open(bool withRows = true)
    {
        if (withRows)
            db.exec(reportRows());
        core = std::make_unique<Core>();
        w = std::make_unique<TfrmPrincipalTesourim>(*core);
        ASSERT_TRUE(w->FormCreate());
        selectMonth(5, 2024);
    }
    void selectMonth(int month, int year)
    {
        w->core().ledger.selectMonth(SelectedMonth(month, year));
        ASSERT_TRUE(w->core().ledger.reload());
    }
    // Prints a link to a PDF file, with fixed values for the place-holders, on the report's own
    // page or on the one the user set up in the print dialog.
    PdfPages printToPdf(const char* linkName, const QPageLayout& setUp = QPageLayout())
    {
        GridReportLink* link = widget<ComponentPrinter>(*w, "dxComponentPrinter2")
                                   ->link(QString::fromLatin1(linkName));
        // EXPECT_NE is used because ASSERT_* can only return from functions returning void, and
        // this one returns PdfPages.
        EXPECT_NE(link, nullptr);
        QPrinter printer(QPrinter::HighResolution);
        GridReportLink::setUpPage(printer);
        if (setUp.isValid())
            printer.setPageLayout(setUp);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = out.filePath(QStringLiteral("%1.pdf").arg(linkName));
        printer.setOutputFileName(file);
        // The values fill the report title's place-holders in place of the real machine, user and
        // clock.
        link->print(&printer, values);
        return PdfPages(file);
    }

    // The expected header prints the time to the minute, so the seconds here do not appear.
    const ReportTitle::Values values{QStringLiteral("estacao7"), QStringLiteral("joana"),
                                     QDateTime(QDate(2026, 12, 13), QTime(10, 30, 15))};
    QTemporaryDir out;
    std::unique_ptr<Core> core;
    std::unique_ptr<TfrmPrincipalTesourim> w;
};

TEST_F(PrintingTest, EachLinkPreviewsItsOwnGridAndStaysTheCurrentLink)
{
    open();
    ComponentPrinter* printer = widget<ComponentPrinter>(*w, "dxComponentPrinter2");
    // Before any click the ledger's link is current.
    ASSERT_EQ(printer->currentLink()->objectName(), "prCxgrid");
    // The bank page's link offers its two reports in a menu: -1 closes the menu unchosen.
    struct Case {
        LinkLabel* link;
        int menuChoice;
        const char* reportLink;
        DataGrid* grid;
    };
    BankPage* bank = w->bankPage();
    LinkLabel* bankPrint = widget<LinkLabel>(*bank, "cxLabel10");
    const Case cases[] = {
        {widget<LinkLabel>(*w->standardPage(), "cxLabel8"), 0, "prcxgrid4",
         widget<DataGrid>(*w->standardPage(), "cxGrid4")},
        {widget<LinkLabel>(*w->counterpartyPage(), "cxLabel7"), 0, "prcxgrid2",
         widget<DataGrid>(*w->counterpartyPage(), "cxGrid2")},
        {bankPrint, 0, "prcxgrid1", widget<DataGrid>(*bank, "cxGrid1")},
        {bankPrint, 1, "prcxgrid3", widget<DataGrid>(*bank, "cxGrid3")},
        {bankPrint, -1, nullptr, nullptr},
        {widget<LinkLabel>(*w->ledgerPage(), "cxLabel3"), 0, "prCxgrid",
         widget<DataGrid>(*w->ledgerPage(), "cxGrid")},
    };
    // This tracks the link expected to be current; a closed menu leaves the previous one.
    const char* current = "prCxgrid";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportLink ? c.reportLink : "menu closed");
        QString previewed;
        DataGrid* grid = nullptr;
        bool modal = false;
        // The preview is modal, so the slot records what it shows and rejects it; otherwise
        // mouseClick would not return.
        auto watch = QObject::connect(printer, &ComponentPrinter::previewOpened,
                                      [&](QPrintPreviewDialog* dialog) {
                                          previewed = printer->currentLink()->objectName();
                                          grid = printer->currentLink()->grid();
                                          modal = dialog->isModal() && dialog->isVisible();
                                          dialog->reject();
                                      });
        // The menu runs its own event loop, and a zero timer fires inside it once the menu is the
        // active popup.
        if (c.link == bankPrint)
            QTimer::singleShot(0, [&c] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                ASSERT_EQ(menu->actions().size(), 2);
                if (c.menuChoice < 0) {
                    QTest::keyClick(menu, Qt::Key_Escape);
                    return;
                }
                menu->setActiveAction(menu->actions().at(c.menuChoice));
                QTest::keyClick(menu, Qt::Key_Return);
            });
        QTest::mouseClick(c.link, Qt::LeftButton);
        // Disconnecting leaves only the next case's slot attached.
        QObject::disconnect(watch);
        if (c.reportLink)
            current = c.reportLink;
        EXPECT_EQ(previewed.toStdString(), c.reportLink ? c.reportLink : "");
        EXPECT_EQ(grid, c.grid);
        // Only cases that open a preview see a modal, visible dialog.
        EXPECT_EQ(modal, c.reportLink != nullptr);
        // The link stays current after its preview closes.
        EXPECT_EQ(printer->currentLink()->objectName().toStdString(), current);
    }
}

TEST_F(PrintingTest, LedgerReportHoldsTitlesRowsAndGroupSumsAsTheGridShowsThem)
{
    open();
    // Only the entries to pay, as the header's filter asks.
    w->core().ledger.filter().kinds = LedgerFilter::Pay;
    ASSERT_TRUE(w->core().ledger.reload());
    DataGrid* grid = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    ASSERT_EQ(w->core().data.IbLancamentos.recordCount(), 5);

    const PdfPages pdf = printToPdf("prCxgrid");
    // Five entries fit on one page.
    ASSERT_EQ(pdf.sizes.size(), 1);
    const QString flat = withoutBlanks(pdf.text);
    EXPECT_TRUE(pdf.text.contains("Tesourim"));
    // The place-holders labelled and apart; the report's name with the month and filter shown.
    EXPECT_TRUE(
        pdf.text.contains(QString::fromUtf8("Máquina estacao7 · Usuário joana · 13/12/2026 10:30")))
        << pdf.text.toStdString();
    EXPECT_TRUE(pdf.text.contains(QString::fromUtf8("Lançamentos · Mês 05/2024 · só a pagar")));
    for (const char* shown : {"Aluguel", "Conta de luz", "Padaria", "Sem cadastro", "Mercado"})
        EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(shown))) << shown;
    for (const char* hidden : {"Salário", "Consultoria", "Junho"})
        EXPECT_FALSE(pdf.text.contains(QString::fromUtf8(hidden))) << hidden;
    // The captions of the visible columns, in screen order.
    int at = -1;
    for (int c : grid->visibleColumns()) {
        const QString caption = withoutBlanks(grid->captionOf(c));
        // Columns with no caption are skipped, since they cannot be found in the text.
        if (caption.isEmpty())
            continue;
        const int next = flat.indexOf(caption, at + 1);
        EXPECT_GT(next, at) << caption.toStdString();
        at = next;
    }
    // Each group row as the grid writes it, sums included, and each group footer's sums.
    GroupingModel* groups = grid->groupingModel();
    ASSERT_GE(groups->groupCount(), 1);
    const int paid = grid->column(QStringLiteral("VALOR_PAGO"))->modelColumn();
    for (int g = 0; g < groups->groupCount(); ++g) {
        const QString label = groups->groupIndex(g).data().toString();
        // Each group row carries the pay sum of 1679.5 as the grid formats it.
        EXPECT_TRUE(label.contains(groups->formatSum(paid, 1679.5)));
        EXPECT_TRUE(flat.contains(withoutBlanks(label))) << label.toStdString();
    }
    // The sum appears twice: once in the group row and once in the group footer.
    EXPECT_EQ(flat.count(withoutBlanks(groups->formatSum(paid, 1679.5))), 2);
}

TEST_F(PrintingTest, PagesKeepToLetterAndTheirMarginsAndWideReportsShrink)
{
    open();
    // A column far wider than the page: the report is shrunk to the page width.
    DataGrid* grid = widget<DataGrid>(*w->ledgerPage(), "cxGrid");
    const int history = grid->column(QStringLiteral("HISTORICO"))->modelColumn();
    // A width of 4000 pixels for the history column is far wider than any page.
    grid->header()->resizeSection(history, 4000);
    const PdfPages pdf = printToPdf("prCxgrid");
    ASSERT_FALSE(pdf.sizes.isEmpty());
    for (const QSizeF& size : pdf.sizes) {
        EXPECT_NEAR(size.width(), 612, 0.5);   // 215.9 mm
        EXPECT_NEAR(size.height(), 792, 0.5);  // 279.4 mm
    }
    // Margins of 36 pt and a header offset of 18 pt match the millimetres beside them at 72 pt per
    // inch.
    const double margin = 36, header = 18;  // 12.7 mm, 6.35 mm
    ASSERT_FALSE(pdf.words.empty());
    bool sawTitle = false, sawRow = false;
    for (const Word& word : pdf.words) {
        // Even with the wide column, every word keeps within the side and bottom margins.
        EXPECT_GE(word.xMin, margin - 0.5) << word.text.toStdString();
        EXPECT_LE(word.xMax, 612 - margin + 0.5) << word.text.toStdString();
        EXPECT_LE(word.yMax, 792 - margin + 0.5) << word.text.toStdString();
        if (word.text == "Tesourim") {
            sawTitle = true;
            // The title lies in the header band, between 18 pt and the top margin.
            EXPECT_GE(word.yMin, header - 0.5);
            EXPECT_LE(word.yMax, margin + 0.5);
        } else if (word.text == "Aluguel") {
            sawRow = true;
            // Rows begin below the top margin.
            EXPECT_GE(word.yMin, margin - 0.5);
        }
    }
    EXPECT_TRUE(sawTitle);
    EXPECT_TRUE(sawRow);

    // The page the user sets up in the print dialog is the one printed.
    const PdfPages a4 =
        printToPdf("prcxgrid2", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                            QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    ASSERT_FALSE(a4.sizes.isEmpty());
    // A4 in landscape is 842 × 595 pt.
    EXPECT_NEAR(a4.sizes.front().width(), 842, 0.5);
    EXPECT_NEAR(a4.sizes.front().height(), 595, 0.5);
    // The counterparty report keeps its own title on the page set up by the user.
    EXPECT_TRUE(a4.text.contains("Fornecedores e clientes"));
}

TEST_F(PrintingTest, AccountsReportPrintsDarkTextOnAWhitePage)
{
    open();
    const PdfPages pdf = printToPdf("prcxgrid3");
    EXPECT_TRUE(pdf.text.contains("Lista de contas"));
    const auto word = std::find_if(pdf.words.begin(), pdf.words.end(),
                                   [](const Word& w) { return w.text == "DINHEIRO"; });
    ASSERT_NE(word, pdf.words.end()) << pdf.text.toStdString();
    // The page as an image at one pixel per point.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), out.filePath("prcxgrid3.pdf"), out.filePath("page")});
    const QImage page(out.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    int lightest = 0, darkest = 255;
    double sum = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const int l = QColor(page.pixel(x, y)).lightness();
            sum += l;
            lightest = qMax(lightest, l);
        }
    // Nearly all of the page is white paper; the account's name is written in dark letters.
    EXPECT_GT(sum / (page.width() * page.height()), 235);
    // The pixel at (2, 2) lies in the margin and must be pure white.
    EXPECT_EQ(QColor(page.pixel(2, 2)).lightness(), 255);
    // The darkest pixel inside the word's box must be dark, which shows the name is written in
    // dark letters.
    for (int y = int(word->yMin); y <= int(word->yMax); ++y)
        for (int x = int(word->xMin); x <= int(word->xMax); ++x)
            darkest = qMin(darkest, QColor(page.pixel(x, y)).lightness());
    EXPECT_LT(darkest, 100);
}

TEST_F(PrintingTest, EmptyGridPrintsThePageHeaderOnly)
{
    open();
    selectMonth(1, 2030);
    ASSERT_EQ(w->core().data.IbLancamentos.recordCount(), 0);
    const PdfPages pdf = printToPdf("prCxgrid");
    // Even with no records, one page is printed.
    EXPECT_EQ(pdf.sizes.size(), 1);
    QStringList words;
    for (const Word& word : pdf.words)
        words << word.text;
    QStringList expected = QString::fromUtf8("Tesourim Máquina estacao7 · Usuário joana · "
                                             "13/12/2026 10:30 Lançamentos · Mês 01/2030")
                               .split(' ');
    // Sorting both lists compares the words as a multiset, independent of the order in which
    // pdftotext reports them. No filter text appears because no filter is set.
    words.sort();
    expected.sort();
    EXPECT_EQ(words, expected);
}

TEST_F(PrintingTest, ExcelLinkExportsTheLedgerAsFiltered)
{
    open();
    // With the Receive filter, only entries to receive are left in the ledger that is exported.
    w->core().ledger.filter().kinds = LedgerFilter::Receive;
    ASSERT_TRUE(w->core().ledger.reload());
    const QString file = out.filePath(QStringLiteral("recebimentos.xlsx"));
    // The callback returns this path in place of asking the user.
    w->chooseExportFile = [file] { return file; };
    QTest::mouseClick(widget<LinkLabel>(*w->header(), "cxLabel6"), Qt::LeftButton);
    const XlsxSheet sheet(file);
    EXPECT_EQ(sheet.rows, 3);
    EXPECT_EQ(sheet.at("J2").text, "Salário");
    // After writing, the exported file is handed to the desktop once.
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front().toLocalFile(), file);
}

TEST_F(PrintingTest, ExcelLinkProposesTheMonthsWorkbookInTheDocumentsFolder)
{
    open();
    // The window's own save dialog: it is read, then cancelled, which writes nothing.
    QString proposed, shownName;
    // The dialog is modal and blocks inside mouseClick, so a timer polling every 20 ms runs inside
    // its loop to read and close it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // value(0) yields an empty string when nothing is selected.
        proposed = dialog->selectedFiles().value(0);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            shownName = name->text();
        dialog->reject();
    });
    poll.start(20);
    QTest::mouseClick(widget<LinkLabel>(*w->header(), "cxLabel6"), Qt::LeftButton);
    EXPECT_EQ(proposed, proposedWorkbookPath(SelectedMonth(5, 2024)));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Tesourim 05-2024.xlsx")));
    EXPECT_EQ(shownName, QStringLiteral("Tesourim 05-2024.xlsx"));
    // A cancelled dialog writes nothing and opens nothing.
    EXPECT_TRUE(desktop.opened.isEmpty());
}

}  // namespace
