// The spreadsheet export of 5,000 entries and of every entry ("Mostrar Tudo", 100,000) against a
// bare loop of the spreadsheet library writing the same cells, the two timed in one run (target:
// at most 1.5 times); and the print preview of a ledger of 5,000 entries, ready in under 2 s.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include "ledger/LedgerStatement.h"
#include "reports/ExportarExcel.h"
#include "reports/ui/ComponentPrinter.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The first `count` entries of TITULOS in date order, as the ledger's statement: 5,000 gives
// "select first 5000 * from TITULOS order by DATA".
QString firstEntries(int count)
{
    return QStringLiteral("select first %1 * from TITULOS order by DATA").arg(count);
}

// The ledger record set over the shared database, on the first `count` entries or on all.
struct ExportSession {
    // The record set is opened here, in the session, so its opening is outside every timed loop
    // and both sides of compare() read the same rows.
    explicit ExportSession(const QString& sql)
    {
        BenchDatabase::openPristine(dm, sql);
        dm.IbLancamentos.open();
    }
    ~ExportSession() { dm.closeDatabase(); }
    DataModule dm;
};
struct FiveThousand : ExportSession {
    FiveThousand() : ExportSession(firstEntries(5000)) {}
};
struct Everything : ExportSession {
    // The ledger's statement comes as a list of lines, which are joined with newlines into one
    // text.
    Everything() : ExportSession(ledgerStatement(QString()).join(QLatin1Char('\n'))) {}
};

// The cells of a record set as plain values, read before the bare loop is timed.
struct Cell {
    // A cell left as None is never written by bareWrite, so it stays empty in the sheet.
    enum Kind { None, Text, Number, Date } kind = None;
    std::string text;
    double number = 0;
    lxw_datetime date{};
};

// Row 0 holds the fields' display labels; each record then gives one row with one cell per field,
// so the result has recordCount() + 1 rows.
std::vector<std::vector<Cell>> cellsOf(const RecordSet& set)
{
    std::vector<std::vector<Cell>> rows;
    std::vector<Cell> header;
    for (const auto& f : set.fields())
        header.push_back({Cell::Text, f->displayLabel().toStdString(), 0, {}});
    rows.push_back(header);
    for (int r = 0; r < set.recordCount(); ++r) {
        std::vector<Cell> row;
        for (const auto& f : set.fields()) {
            const QVariant v = set.valueAt(r, *f);
            Cell c;
            // A null value stays None, whatever the field's type.
            if (v.isNull()) {
            } else if (f->isNumeric()) {
                c = {Cell::Number, {}, v.toDouble(), {}};
            } else if (f->type() == Field::Type::Date) {
                const QDate d = v.toDate();
                // Only the day is kept; hour, minute and second are zero, so each date is written
                // at midnight.
                c = {Cell::Date, {}, 0, {d.year(), d.month(), d.day(), 0, 0, 0}};
            } else if (!v.toString().trimmed().isEmpty()) {
                // Text that is blank after trimming, such as "   ", also stays None.
                c = {Cell::Text, v.toString().trimmed().toStdString(), 0, {}};
            }
            row.push_back(c);
        }
        rows.push_back(row);
    }
    return rows;
}

void bareWrite(const std::vector<std::vector<Cell>>& rows, const std::string& file)
{
    lxw_workbook_options options{};
    // In the library's constant-memory mode each row is flushed when a later row is started, so
    // rows must be written in order; the outer loop goes from row 0 upward.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // One date format, made once per workbook, shared by every date cell.
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            switch (cell.kind) {
                case Cell::Text:
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.text.c_str(),
                                           nullptr);
                    break;
                case Cell::Number:
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.number, nullptr);
                    break;
                case Cell::Date: {
                    // A copy, because worksheet_write_datetime takes a non-const pointer.
                    lxw_datetime d = cell.date;
                    worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &d, date);
                    break;
                }
                case Cell::None:
                    break;
            }
        }
    // Closing writes the file and frees the workbook, so the bare side's time includes the write
    // to disk.
    workbook_close(book);
}

struct Pair {
    // Mean milliseconds per iteration of each side, written by compare() and read by
    // exportTargets().
    double bare = 0, program = 0;
};
Pair small, large;
// Stays at -1 until BM_LedgerPrintPreview5000 runs; exportTargets() checks the preview only when
// it is 0 or more.
double previewMs = -1;

// Times the two sides alternately, so that both see the same machine.
template <class Session>
void compare(benchmark::State& state, Pair& totals)
{
    RecordSet& set = BenchSession::get<Session>().dm.IbLancamentos;
    // The cells are read once, before the loop, so the bare side times only the writing.
    const auto rows = cellsOf(set);
    QTemporaryDir out;
    const QString programFile = out.filePath(QStringLiteral("programa.xlsx"));
    const std::string bareFile = out.filePath(QStringLiteral("bare.xlsx")).toStdString();
    BenchDatabase::AlwaysYes quiet;
    QElapsedTimer clock;
    double bareNs = 0, programNs = 0;
    // In each iteration the bare loop runs first and the program's export second; both write to
    // the same file each time.
    for (auto _ : state) {
        clock.start();
        bareWrite(rows, bareFile);
        bareNs += double(clock.nsecsElapsed());
        clock.start();
        ExportarExcel(set, [&] { return programFile; });
        programNs += double(clock.nsecsElapsed());
    }
    // Nanoseconds summed over the iterations become mean milliseconds: 10 iterations totalling 2e9
    // ns give 200 ms.
    totals.bare = bareNs / 1e6 / double(state.iterations());
    totals.program = programNs / 1e6 / double(state.iterations());
    state.counters["rows"] = set.recordCount();
    state.counters["bare_ms"] = totals.bare;
    state.counters["export_ms"] = totals.program;
}

void BM_Export5000AgainstBareLoop(benchmark::State& state)
{
    compare<FiveThousand>(state, small);
}
BENCHMARK(BM_Export5000AgainstBareLoop)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ExportEverythingAgainstBareLoop(benchmark::State& state)
{
    compare<Everything>(state, large);
}
BENCHMARK(BM_ExportEverythingAgainstBareLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main window over a scratch copy, shown, its ledger on 5,000 entries.
struct PreviewSession {
    PreviewSession()
    {
        // FormCreate() runs before show(), and the ledger is switched to 5,000 entries after it.
        window.FormCreate();
        window.resize(1400, 900);
        window.show();
        RecordSet& set = core.data.IbLancamentos;
        // The record set is closed before its statement is replaced and opened again.
        set.close();
        set.setSql(firstEntries(5000));
        set.open();
        // The window's pending events are handled here, before any timed click.
        QApplication::processEvents();
    }
    BenchDatabase::ScratchProgram folder;
    Core core;
    TfrmPrincipalTesourim window{core};
};

void BM_LedgerPrintPreview5000(benchmark::State& state)
{
    TfrmPrincipalTesourim& window = BenchSession::get<PreviewSession>().window;
    int pages = 0;
    QElapsedTimer clock;
    // The preview is ready once it is shown with its pages; it is closed right away (the close
    // is timed with it).
    QObject::connect(window.findChild<ComponentPrinter*>(QStringLiteral("dxComponentPrinter2")),
                     &ComponentPrinter::previewOpened, [&](QPrintPreviewDialog* dialog) {
                         // The page count is read before the dialog is rejected; the value
                         // reported is the last iteration's.
                         if (auto* pv = dialog->findChild<QPrintPreviewWidget*>())
                             pages = pv->pageCount();
                         dialog->reject();
                     });
    double total = 0;
    for (auto _ : state) {
        clock.start();
        window.cxLabel3Click();
        total += double(clock.nsecsElapsed());
    }
    previewMs = total / 1e6 / double(state.iterations());
    state.counters["rows"] = window.core().data.IbLancamentos.recordCount();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LedgerPrintPreview5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Passes only if each export that ran is at most 1.5 times its bare loop and, when the preview
// ran, the preview is under 2000 ms. For example, 300 ms against 250 ms gives 1.20, which meets
// the target.
bool exportTargets(const BenchTimes&)
{
    bool ok = true;
    for (const auto& [name, pair] :
         {std::pair{"5,000 entries", small}, std::pair{"100,000 entries", large}}) {
        // A bare time of zero means that benchmark was not run, so its pair is skipped and cannot
        // fail the check.
        if (pair.bare <= 0)
            continue;
        const double ratio = pair.program / pair.bare;
        std::printf("\nexport of %s / bare loop: %.1f ms / %.1f ms = %.2f (target <= 1.5)", name,
                    pair.program, pair.bare, ratio);
        // One missed target makes the whole check false, but every line is still printed.
        ok = ok && ratio <= 1.5;
    }
    if (previewMs >= 0) {
        std::printf("\nprint preview of 5,000 entries: %.0f ms (target < 2000)", previewMs);
        ok = ok && previewMs < 2000;
    }
    std::printf("\n");
    return ok;
}

const BenchProgram program({true, nullptr, exportTargets});

}  // namespace
