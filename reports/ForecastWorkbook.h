#pragma once

class ForecastEventsModel;
class WorkbookWriter;

// The forecast as a workbook, as the page shows it: row 1 the table's captions, then its rows as
// they stand (overdue rows expanded or not), dates as dates and amounts as numbers in reais; after
// an empty row, the headline and the notes, one line a row, in the first column.
class ForecastWorkbook {
public:
    static void write(const ForecastEventsModel& model, WorkbookWriter& book);
};
