/*
 * Writes record sets into xlsx workbooks through WorkbookWriter. writeRecordSet puts the field
 * labels in sheet row 0 and each record's typed values below them. ExportarExcel posts a pending
 * edit, then hands writeRecordSet to exportWorkbook. exportWorkbook asks for the file, writes it,
 * reports a failure through the Prompter and otherwise opens the file with the desktop.
 * proposedWorkbookPath supplies the default file name.
 */
#include "reports/ExportarExcel.h"

#include "base/Desktop.h"
#include "base/Prompter.h"
#include "ledger/SelectedMonth.h"
#include "reports/WorkbookWriter.h"
#include "storage/RecordSet.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {
// The value of a text of digits only, such as "03" or "2009".
qlonglong wholeNumber(const QString& text, bool* ok)
{
    *ok = false;
    // Fifteen digits at most keeps the value inside what toLongLong reads and what a double holds
    // exactly; "03" gives 3, and an empty text is not a number.
    if (text.isEmpty() || text.size() > 15)
        return 0;
    // isDigit also accepts non-ASCII digits, which toLongLong would not read, so anything above
    // code 127 is refused.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return 0;
    return text.toLongLong(ok);
}
}  // namespace

void writeRecordSet(const RecordSet& set, WorkbookWriter& book, const RowOrder& order)
{
    const auto& fields = set.fields();
    for (size_t i = 0; i < fields.size(); ++i)
        book.writeText(0, int(i), fields[i]->displayLabel());
    // The order is used only when its size matches the record count; a stale order from a grid
    // whose rows changed falls back to record order.
    const bool ordered = int(order.size()) == set.recordCount();
    const int rows = set.recordCount();
    for (int r = 0; r < rows; ++r) {
        // Sheet row r + 1 gets the r-th record in the given order, because row 0 holds the labels.
        const int record = ordered ? order[size_t(r)] : r;
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = *fields[i];
            const QVariant v = set.valueAt(record, f);
            // A null or invalid value leaves its cell unwritten, so the cell stays empty.
            if (v.isNull() || !v.isValid())
                continue;
            switch (f.type()) {
                case Field::Type::Integer:
                case Field::Type::SmallInt:
                case Field::Type::Float: {
                    bool ok = false;
                    const double d = v.toDouble(&ok);
                    // A numeric field whose value does not convert is written as trimmed text
                    // instead of being dropped.
                    if (ok && f.currency())
                        book.writeAmount(r + 1, int(i), d);
                    else if (ok)
                        book.writeNumber(r + 1, int(i), d);
                    else
                        book.writeText(r + 1, int(i), v.toString().trimmed());
                    break;
                }
                case Field::Type::Date:
                    book.writeDate(r + 1, int(i), v.toDate());
                    break;
                case Field::Type::FixedText:
                case Field::Type::Text: {
                    const QString text = v.toString().trimmed();
                    // A number the program works out (the month and the year of an entry) is
                    // kept as a number; what the user typed stays as typed.
                    bool whole = false;
                    // Only calculated fields are turned into numbers; a typed "0123" stays text
                    // and keeps its leading zero.
                    const qlonglong n =
                        f.kind() == Field::Kind::Calculated ? wholeNumber(text, &whole) : 0;
                    if (whole)
                        book.writeNumber(r + 1, int(i), double(n));
                    else
                        book.writeText(r + 1, int(i), text);
                    break;
                }
            }
        }
    }
}

void ExportarExcel(RecordSet& set, const std::function<QString()>& chooseFile,
                   const std::function<RowOrder()>& order)
{
    // A refused post stops the export before any file is asked for.
    if (set.editing() && !set.post())
        return;
    exportWorkbook(
        [&set, &order](WorkbookWriter& book) {
            // The order is asked for only after the post, so it reflects the posted row; a missing
            // order function gives an empty order, which means record order.
            writeRecordSet(set, book, order ? order() : RowOrder());
        },
        chooseFile);
}

void exportWorkbook(const std::function<void(WorkbookWriter&)>& write,
                    const std::function<QString()>& chooseFile)
{
    // A missing chooser counts as a cancel, just like an empty answer.
    const QString fileName = chooseFile ? chooseFile() : QString();
    if (fileName.isEmpty())
        return;

    Prompter& prompter = Prompter::instance();
    WorkbookWriter book(fileName);
    // finish() is called only after a successful open; errorText() is checked afterwards whichever
    // of the two failed.
    if (book.open()) {
        write(book);
        book.finish();
    }
    if (!book.errorText().isEmpty()) {
        prompter.notice(QStringLiteral("Não foi possível gravar a planilha \"%1\".\n%2")
                            .arg(QDir::toNativeSeparators(fileName), book.errorText()));
        return;
    }
    // The callback runs once it is known whether a program opened the file, which can be after
    // this function has returned; fileName is captured by value for that reason.
    Desktop::instance().openUrl(QUrl::fromLocalFile(fileName), [fileName](bool opened) {
        if (!opened)
            Prompter::instance().notice(
                QStringLiteral("A planilha foi gravada em \"%1\".\nNenhum programa de planilhas "
                               "a abriu: abra o arquivo pelo seu programa de planilhas.")
                    .arg(QDir::toNativeSeparators(fileName)));
    });
}

QString proposedWorkbookPath(const SelectedMonth& month)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents path that is empty or is not a folder falls back to the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The month is padded to two digits: month 3 of 2009 gives "Tesourim 03-2009.xlsx".
    return folder + QStringLiteral("/Tesourim %1-%2.xlsx")
                        .arg(month.month(), 2, 10, QLatin1Char('0'))
                        .arg(month.year());
}
