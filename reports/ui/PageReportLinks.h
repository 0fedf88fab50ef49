#pragma once
#include <QString>

#include <functional>

class ComponentPrinter;
class DataGrid;
class GridReportLink;

// The report links of the pages' grids, with their page titles and looks: the ledger's, the bank
// page's two (the statement of the selected account and the list of accounts), the
// counterparties' and the standard entries'. Each prints its grid as it stands on the screen.
class PageReportLinks {
public:
    // The links' names.
    static constexpr const char* Ledger = "prCxgrid";
    static constexpr const char* Statement = "prcxgrid1";
    static constexpr const char* Accounts = "prcxgrid3";
    static constexpr const char* Counterparties = "prcxgrid2";
    static constexpr const char* StandardEntries = "prcxgrid4";
    static constexpr const char* Forecast = "prPrevisao";

    struct Grids {
        DataGrid* ledger;
        DataGrid* statement;
        DataGrid* accounts;
        DataGrid* counterparties;
        DataGrid* standardEntries;
    };

    // What the ledger and the statement show when they are printed (the month and the
    // filters; the account), for their headings.
    struct Subjects {
        std::function<QString()> ledger;
        std::function<QString()> statement;
    };

    // Adds the five links to `printer`, each with the report's name as its heading. The ledger's
    // comes first: it is the current link until another page prints.
    static void addTo(ComponentPrinter& printer, const Grids& grids, const Subjects& subjects = {});
    // Adds the forecast page's link to `printer`: its table as shown, negative balances in red;
    // the page keeps its titles.
    static GridReportLink* addForecast(ComponentPrinter& printer, DataGrid* grid);
};
