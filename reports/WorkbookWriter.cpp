#include "reports/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

WorkbookWriter::WorkbookWriter(const QString& target) : target_(target)
{
}

WorkbookWriter::~WorkbookWriter()
{
    discard();
}

bool WorkbookWriter::open()
{
    const QFileInfo info(target_);
    // The name is reserved by creating the file; the library then writes over it.
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
                           QStringLiteral(".XXXXXX.tmp"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        fail(reserve.errorString());
        return false;
    }
    temporary_ = reserve.fileName();
    reserve.close();

    lxw_workbook_options options{};
    // Rows go to disk as they are left: memory stays flat however many rows are written.
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(QFile::encodeName(temporary_).constData(), &options);
    if (!book_) {
        fail(QStringLiteral("Não foi possível criar a planilha."));
        return false;
    }
    // The name a new sheet has in a Portuguese spreadsheet.
    sheet_ = workbook_add_worksheet(book_, "Planilha1");
    dateFormat_ = workbook_add_format(book_);
    format_set_num_format(dateFormat_, "dd/mm/yyyy");
    // Written with the file format's separators; shown with the reader's, "R$ 1.234,50" here.
    amountFormat_ = workbook_add_format(book_);
    format_set_num_format(amountFormat_, "\"R$ \"#,##0.00;-\"R$ \"#,##0.00");
    return sheet_ != nullptr;
}

void WorkbookWriter::writeText(int row, int column, const QString& text)
{
    if (!sheet_ || text.isEmpty())
        return;
    // Spreadsheet readers take "_x" + four hexadecimal digits + "_" as the escape of a character;
    // every underscore of the user's text that starts such a sequence is itself escaped
    // ("_x005F_"), so the text reads back as written.
    static const QRegularExpression escapeLike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    QString cell = text;
    cell.replace(escapeLike, QStringLiteral("_x005F_"));
    worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column), cell.toUtf8().constData(),
                           nullptr);
}

void WorkbookWriter::writeNumber(int row, int column, double value)
{
    if (sheet_)
        worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value, nullptr);
}

void WorkbookWriter::writeAmount(int row, int column, double value)
{
    if (sheet_)
        worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value, amountFormat_);
}

void WorkbookWriter::writeDate(int row, int column, const QDate& date)
{
    if (!sheet_ || !date.isValid())
        return;
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
    worksheet_write_datetime(sheet_, lxw_row_t(row), lxw_col_t(column), &dt, dateFormat_);
}

bool WorkbookWriter::finish()
{
    if (!book_)
        return false;
    errno = 0;
    const lxw_error result = workbook_close(book_);
    book_ = nullptr;
    sheet_ = nullptr;
    if (result != LXW_NO_ERROR) {
        const int code = errno;
        fail(QString::fromUtf8(lxw_strerror(result)) +
             (code ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(code)))
                   : QString()));
        return false;
    }
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(temporary_).constData(),
                    QFile::encodeName(target_).constData()) != 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    temporary_.clear();
    return true;
}

void WorkbookWriter::fail(const QString& text)
{
    error_ = text;
    discard();
}

void WorkbookWriter::discard()
{
    if (book_) {
        // Closing is the library's only way to free the workbook; the file goes right after.
        workbook_close(book_);
        book_ = nullptr;
        sheet_ = nullptr;
    }
    if (!temporary_.isEmpty()) {
        QFile::remove(temporary_);
        temporary_.clear();
    }
}
