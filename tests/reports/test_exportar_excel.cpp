/*
 * Exercises ExportarExcel, which writes the ledger record set to a workbook at the path returned
 * by a callback standing in for the save dialog. XlsxSheet reads the file back to check labels,
 * cell kinds, number formats and empty lookups. The fixture's desktop and prompter record what was
 * opened and what the user was told. Every target sits in a temporary folder, so filesIn can show
 * that no extra or partial file is left.
 */
#include "FolderFiles.h"
#include "ReportsFixture.h"
#include "XlsxSheet.h"

#include "reports/ExportarExcel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

class ExportTest : public ReportsFixture {
protected:
    QString target() const { return out.filePath(QStringLiteral("maio.xlsx")); }
    void exportTo(const QString& file)
    {
        // The lambda copies the path, so the callback always returns this file.
        ExportarExcel(dm->IbLancamentos, [file] { return file; });
    }
    QTemporaryDir out;
};

// Seven records give eight rows with the header. The cursor is moved to record 2 before exporting
// and checked again at the end, so the export must leave it where it was. The labels
// "Fornecedor/Cliente" and "Pago" each appear twice.
TEST_F(ExportTest, MonthReadsBackWithLabelsTypedCellsAndEmptyLookups)
{
    start();
    ASSERT_EQ(dm->IbLancamentos.recordCount(), 7);
    dm->IbLancamentos.moveTo(2);
    exportTo(target());

    const XlsxSheet sheet(target());
    ASSERT_TRUE(sheet.ok);
    const QStringList labels{"Cód",
                             "Fornecedor/Cliente",
                             "Fornecedor/Cliente",
                             "Tipo",
                             "Descrição Tipo",
                             "Data",
                             "Pago",
                             "Recebido",
                             "Integralizado",
                             "Histórico",
                             "Pago",
                             "Pago Parcial",
                             "MES",
                             "ANO",
                             "BANCO",
                             "Bancos"};
    for (int c = 0; c < labels.size(); ++c)
        EXPECT_EQ(sheet.at(XlsxSheet::ref(1, c + 1)).text, labels[c]) << c;
    EXPECT_FALSE(sheet.has(XlsxSheet::ref(1, 17)));
    EXPECT_EQ(sheet.rows, 8);

    // The fifth record lands on row 6: numbers as numbers, the date as a date, texts as texts.
    struct Expect {
        int column;
        XlsxSheet::Cell::Kind kind;
        QString text;
        double number;
    };
    const Expect fifth[] = {
        {1, XlsxSheet::Cell::Number, {}, 5},
        {2, XlsxSheet::Cell::Number, {}, 1},
        {3, XlsxSheet::Cell::Text, "Ana Souza", 0},
        {4, XlsxSheet::Cell::Text, "P", 0},
        {7, XlsxSheet::Cell::Number, {}, 45.1},
        {10, XlsxSheet::Cell::Text, "Padaria", 0},
        {11, XlsxSheet::Cell::Text, "N", 0},
        {13, XlsxSheet::Cell::Number, {}, 5},
        {14, XlsxSheet::Cell::Number, {}, 2024},
        {15, XlsxSheet::Cell::Number, {}, 1},
        {16, XlsxSheet::Cell::Text, "CAIXA - DINHEIRO", 0},
    };
    for (const Expect& e : fifth) {
        const XlsxSheet::Cell cell = sheet.at(XlsxSheet::ref(6, e.column));
        EXPECT_EQ(cell.kind, e.kind) << e.column;
        if (e.kind == XlsxSheet::Cell::Number)
            EXPECT_DOUBLE_EQ(cell.number, e.number) << e.column;
        else
            EXPECT_EQ(cell.text, e.text) << e.column;
    }
    const XlsxSheet::Cell date = sheet.at(XlsxSheet::ref(6, 6));
    EXPECT_EQ(date.kind, XlsxSheet::Cell::Number);
    EXPECT_TRUE(date.dateFormat);
    EXPECT_EQ(date.date(), QDate(2024, 5, 20));
    // Amounts are shown as money, other numbers plainly; the sheet is named in Portuguese.
    EXPECT_EQ(sheet.at(XlsxSheet::ref(6, 7)).numberFormat, "\"R$ \"#,##0.00;-\"R$ \"#,##0.00");
    // Codes, month, year and bank number use the General format; only amounts get the money
    // format.
    for (int c : {1, 2, 13, 14, 15})
        EXPECT_EQ(sheet.at(XlsxSheet::ref(6, c)).numberFormat, "General") << c;
    EXPECT_EQ(sheet.sheetName, "Planilha1");
    // An empty amount leaves its cell empty instead of writing a zero.
    EXPECT_FALSE(sheet.has(XlsxSheet::ref(6, 8)));

    // Entry 6 has neither a known counterparty nor an account: its looked-up cells are empty.
    EXPECT_EQ(sheet.at(XlsxSheet::ref(7, 2)).number, 77);
    EXPECT_FALSE(sheet.has(XlsxSheet::ref(7, 3)));
    EXPECT_FALSE(sheet.has(XlsxSheet::ref(7, 15)));
    EXPECT_FALSE(sheet.has(XlsxSheet::ref(7, 16)));

    // The amounts of a column sum at once.
    double paid = 0;
    // The expected total is the five paid amounts among the seven data rows, 1679.5.
    for (int r = 2; r <= 8; ++r)
        paid += sheet.at(XlsxSheet::ref(r, 7)).number;
    EXPECT_DOUBLE_EQ(paid, 1234.5 + 89.9 + 45.1 + 10 + 300);

    // The workbook is opened with the desktop's application; nothing else is said.
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front().toLocalFile(), target());
    EXPECT_TRUE(prompter.notices.isEmpty());
    // Only the workbook is in the folder, with no temporary file beside it.
    EXPECT_EQ(filesIn(out.path()), QStringList{"maio.xlsx"});
    // The ledger keeps its current row.
    EXPECT_EQ(dm->IbLancamentos.recNo(), 2);
}

// January 2030 has no entries, so the sheet holds just the 16 header cells on row 1.
TEST_F(ExportTest, EmptyMonthWritesTheHeaderRowOnly)
{
    start(1, 2030);
    ASSERT_EQ(dm->IbLancamentos.recordCount(), 0);
    exportTo(target());
    const XlsxSheet sheet(target());
    EXPECT_EQ(sheet.rows, 1);
    EXPECT_EQ(sheet.cells.size(), 16);
    EXPECT_EQ(sheet.at("A1").text, "Cód");
}

// An empty path from the callback means the dialog was cancelled: nothing is written, opened or
// announced.
TEST_F(ExportTest, CancelWritesNothing)
{
    start();
    bool asked = false;
    ExportarExcel(dm->IbLancamentos, [&asked] {
        asked = true;
        return QString();
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(prompter.notices.isEmpty());
}

TEST_F(ExportTest, FailuresAreToldAndLeaveNoFile)
{
    start();
    // A folder without write permission (which binds every user but the superuser) and a
    // "folder" that is a file.
    const QString locked = out.filePath(QStringLiteral("trancada"));
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString plainFile = out.filePath(QStringLiteral("arquivo"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    QStringList targets{plainFile + QStringLiteral("/maio.xlsx")};
    // The superuser ignores permission bits, so the locked folder is only tried when not running
    // as root.
    if (geteuid() != 0)
        targets << locked + QStringLiteral("/maio.xlsx");
    for (const QString& file : targets) {
        prompter.notices.clear();
        exportTo(file);
        ASSERT_EQ(prompter.notices.size(), 1) << file.toStdString();
        EXPECT_TRUE(prompter.notices.front().startsWith("Não foi possível gravar a planilha"));
        EXPECT_TRUE(prompter.notices.front().contains(file));
    }
    // The failed write left no partial file in the locked folder.
    EXPECT_TRUE(filesIn(locked).isEmpty());
    // Write permission is restored so that the temporary folder can be removed afterwards.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(desktop.opened.isEmpty());

    // A target that cannot be replaced (a folder of that name): the written file is removed and
    // the folder stays.
    prompter.notices.clear();
    ASSERT_TRUE(QDir().mkdir(target()));
    exportTo(target());
    EXPECT_EQ(prompter.notices.size(), 1);
    // The trancada and maio.xlsx folders both exist, yet only "arquivo" is listed, so filesIn
    // counts files and not folders.
    EXPECT_EQ(filesIn(out.path()), QStringList{"arquivo"});
    EXPECT_TRUE(QFileInfo(target()).isDir());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(ExportTest, ReplacesAnExistingFileAndSaysWhereWhenNoApplicationOpensIt)
{
    start();
    {
        QFile old(target());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // The desktop stub now reports that no application opened the file, which turns success into a
    // notice giving the path.
    desktop.setLaunchAnswer(false);
    exportTo(target());
    EXPECT_EQ(XlsxSheet(target()).rows, 8);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_EQ(prompter.notices.front(),
              QStringLiteral("A planilha foi gravada em \"%1\".\nNenhum programa de planilhas a "
                             "abriu: abra o arquivo pelo seu programa de planilhas.")
                  .arg(target()));
    EXPECT_EQ(filesIn(out.path()), QStringList{"maio.xlsx"});
}

}  // namespace
