#pragma once
#include <QString>

#include <functional>
#include <vector>

class RecordSet;
class SelectedMonth;
class WorkbookWriter;

// Writes the rows of any record set into a workbook: row 1 the display labels in field order,
// row n + 1 record n. Each cell holds the field's value as the record set gives it for editing,
// typed as a spreadsheet types what is keyed into it: numbers as numbers (amounts in the currency
// format, a calculated text of digits such as the month or the year as a number), dates as
// dates, the rest as text; an empty value leaves its cell empty. The record set's current row
// stays. Records come in `order` (record numbers, as a grid shows them) when it is given.
using RowOrder = std::vector<int>;
void writeRecordSet(const RecordSet& set, WorkbookWriter& book, const RowOrder& order = {});

// The file the export proposes for the entries of `month`: "Tesourim 03-2009.xlsx" in the user's
// documents folder (the home folder when there is none).
QString proposedWorkbookPath(const SelectedMonth& month);

// The spreadsheet export of a record set: asks for the file through `chooseFile` (an empty
// answer is a cancel, which writes nothing), writes the workbook and opens it with the desktop's
// application for spreadsheets; when none opens it (the opener cannot start or ends in failure,
// which is known only later), a notice says where it was saved. A failure
// is told in a notice and leaves no file. A row being edited is posted first; when the rules
// refuse it, nothing is written. The rows follow `order` (asked after that post) when given:
// the order of the grid that shows them.
void ExportarExcel(RecordSet& set, const std::function<QString()>& chooseFile,
                   const std::function<RowOrder()>& order = {});

// The spreadsheet export of anything `write` puts into a workbook, told and opened as above.
void exportWorkbook(const std::function<void(WorkbookWriter&)>& write,
                    const std::function<QString()>& chooseFile);
