#pragma once
#include <QDate>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writes a workbook of one sheet ("Planilha1") in the spreadsheet format (.xlsx), cell by cell and
// row by row,
// under a temporary name beside the target; finish() renames it to the target once it is whole.
// An unfinished or failed workbook leaves no file behind, and an existing target is kept until
// the new one replaces it.
class WorkbookWriter {
public:
    explicit WorkbookWriter(const QString& target);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Starts the workbook; false (with errorText) when the target's folder takes no file.
    bool open();

    // Cells are numbered from 0 and must come in row order (rows are flushed as they are left).
    void writeText(int row, int column, const QString& text);
    void writeNumber(int row, int column, double value);
    // An amount: the number shown as money, "R$ 1.234,50" (the spreadsheet's own separators).
    void writeAmount(int row, int column, double value);
    // A date cell: the date's serial number shown with a day/month/year format.
    void writeDate(int row, int column, const QDate& date);

    // Completes the file and moves it to the target. False (with errorText) when the file could
    // not be completed or moved; nothing is left behind then.
    bool finish();

    const QString& target() const { return target_; }
    const QString& errorText() const { return error_; }

private:
    void fail(const QString& text);
    void discard();

    QString target_;
    QString temporary_;
    QString error_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* amountFormat_ = nullptr;
};
