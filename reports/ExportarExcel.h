#pragma once
#include <QString>

#include <functional>

class RecordSet;
class WorkbookWriter;

// Writes the rows of any record set into a workbook: row 1 the display labels in field order,
// row n + 1 record n. Each cell holds the field's value as the record set gives it for editing,
// typed as a spreadsheet types what is keyed into it: numbers as numbers, dates as dates, the
// rest as text; an empty value leaves its cell empty. The record set's current row stays.
void writeRecordSet(const RecordSet& set, WorkbookWriter& book);

// The spreadsheet export of a record set: asks for the file through `chooseFile` (an empty
// answer is a cancel, which writes nothing), writes the workbook and opens it with the desktop's
// application for spreadsheets; when none opens it, a notice says where it was saved. A failure
// is told in a notice and leaves no file. A row being edited is posted first; when the rules
// refuse it, nothing is written.
void ExportarExcel(RecordSet& set, const std::function<QString()>& chooseFile);

// The spreadsheet export of anything `write` puts into a workbook, told and opened as above.
void exportWorkbook(const std::function<void(WorkbookWriter&)>& write,
                    const std::function<QString()>& chooseFile);
