/*
 * Copies the model into the writer cell by cell: the captions go in row 0 and model row r goes in
 * workbook row r + 1. Values are read from Qt::UserRole, so dates and cents come through raw
 * rather than formatted.
 */
#include "reports/ForecastWorkbook.h"

#include "reports/ForecastEventsModel.h"
#include "reports/WorkbookWriter.h"

void ForecastWorkbook::write(const ForecastEventsModel& model, WorkbookWriter& book)
{
    using Column = ForecastEventsModel::Column;
    for (int c = 0; c < Column::ColumnCount; ++c)
        book.writeText(0, c, model.headerData(c, Qt::Horizontal).toString());
    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < Column::ColumnCount; ++c) {
            const QModelIndex cell = model.index(r, c);
            const QVariant raw = cell.data(Qt::UserRole);
            // Cells the model leaves empty, such as Entrada for a negative amount, stay blank.
            if (!raw.isValid() || raw.isNull())
                continue;
            switch (c) {
                case Column::Date:
                    book.writeDate(r + 1, c, raw.toDate());
                    break;
                case Column::In:
                case Column::Out:
                case Column::Balance:
                    // Cents become reais, so 123450 is written as 1234.5.
                    book.writeNumber(r + 1, c, double(raw.toLongLong()) / 100);
                    break;
                default:
                    // Description and account use the display text, so the account appears by
                    // name; trimming removes the indent of listed entries.
                    book.writeText(r + 1, c, cell.data(Qt::DisplayRole).toString().trimmed());
            }
        }
    }
    const ForecastResult& result = model.result();
    // Table rows fill 1 to rows, so rows + 1 stays empty as the gap.
    int row = rows + 2;
    // An error replaces the headline; empty lines are dropped.
    const QString first = result.error.isEmpty() ? result.headline : result.error;
    for (const QString& line : first.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        book.writeText(row++, 0, line);
    for (const QString& note : result.notes)
        book.writeText(row++, 0, note);
}
