/*
 * Checks the workbook writer's file handling and cell text. A writer that is opened but never
 * finished leaves nothing behind once it is destroyed. Finished texts are read back through
 * XlsxSheet and decoded the way spreadsheet readers decode "_xHHHH_" escapes, so a text comes back
 * as written only if the writer escaped whatever would otherwise look like an escape.
 */
#include "FolderFiles.h"
#include "XlsxSheet.h"

#include "reports/WorkbookWriter.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WorkbookWriterTest, UnfinishedWorkbookLeavesNoFile)
{
    QTemporaryDir out;
    {
        WorkbookWriter book(out.filePath(QStringLiteral("x.xlsx")));
        ASSERT_TRUE(book.open());
        book.writeText(0, 0, QStringLiteral("a"));
        // Opening already puts a file in the folder, so the empty folder checked next shows that
        // destruction without finish() removed it.
        EXPECT_FALSE(filesIn(out.path()).isEmpty());
    }
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

// A cell's text as spreadsheet readers decode it: "_xHHHH_" is the character HHHH.
QString decoded(const QString& stored)
{
    // Exactly four hex digits, so toUShort below always succeeds and always fits in one UTF-16
    // unit.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    // Copies the text between matches unchanged and swaps each match for its character. On
    // "_x0041_x0042_" only the first escape matches, because the second lacks a leading underscore
    // once the first is consumed, so it decodes to "Ax0042_".
    for (auto it = escape.globalMatch(stored); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += stored.mid(at, m.capturedStart() - at);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        at = m.capturedEnd();
    }
    return out + stored.mid(at);
}

TEST(WorkbookWriterTest, TextsThatLookLikeEscapesReadBackAsWritten)
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("x.xlsx"));
    // Whole escapes, an escape inside a sentence, two escapes sharing an underscore, malformed
    // ones and a trailing "_x" cover each way a text can look like an escape.
    const QStringList texts = {QStringLiteral("_x0041_"), QStringLiteral("nota _x00e7_ fim"),
                               QStringLiteral("_x0041_x0042_"), QStringLiteral("_x12_ _xZZZZ_"),
                               QStringLiteral("pagar_x")};
    {
        WorkbookWriter book(file);
        ASSERT_TRUE(book.open());
        for (int i = 0; i < texts.size(); ++i)
            book.writeText(i, 0, texts[i]);
        // The writer goes out of scope only after finish(), so unlike the first test the file must
        // stay.
        ASSERT_TRUE(book.finish()) << book.errorText().toStdString();
    }
    const XlsxSheet sheet(file);
    ASSERT_TRUE(sheet.ok);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(decoded(sheet.at(XlsxSheet::ref(i + 1, 1)).text), texts[i]) << i;
}

}  // namespace
