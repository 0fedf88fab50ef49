/*
 * Creates one GridReportLink for each page grid, named by the page's constant, registers it with
 * the component printer and sets its titles, heading and look. The subject functions are stored
 * and called when each report is printed, so the headings show the page's state at that moment.
 */
#include "reports/ui/PageReportLinks.h"

#include "reports/ui/ComponentPrinter.h"
#include "reports/ui/GridReportLink.h"

void PageReportLinks::addTo(ComponentPrinter& printer, const Grids& grids, const Subjects& subjects)
{
    // Returns whatever addLink gives back, which is then set up.
    auto add = [&printer](const char* name, DataGrid* grid) {
        return printer.addLink(new GridReportLink(QString::fromLatin1(name), grid));
    };
    GridReportLink* ledger = add(Ledger, grids.ledger);
    ledger->setTitles(QStringLiteral("Tesourim"),
                      QStringLiteral("[Machine Name][User Name][Time Printed][Date Printed]"));
    ledger->setHeading(QStringLiteral("Lançamentos"), subjects.ledger);
    ledger->style().whiteCells = true;
    ledger->style().checks3d = true;
    GridReportLink* statement = add(Statement, grids.statement);
    statement->setTitles(QString(), QStringLiteral("[User Name][Machine Name][Time Printed][Date "
                                                   "Printed][Date & Time Printed]"));
    statement->setHeading(QStringLiteral("Extrato da conta"), subjects.statement);
    statement->style().whiteCells = true;
    GridReportLink* accounts = add(Accounts, grids.accounts);
    accounts->setHeading(QStringLiteral("Lista de contas"));
    accounts->style().font = GridReportLink::fontOf(
        QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), 8, QFont::SansSerif);
    accounts->style().font.setBold(true);
    // A white page: a dark, patterned one hides the list and wastes the printer's ink.
    accounts->style().pageColor = Qt::white;
    // The account list is printed without its footer row.
    accounts->style().footers = false;
    // These two keep the default style and have no page titles.
    add(Counterparties, grids.counterparties)
        ->setHeading(QStringLiteral("Fornecedores e clientes"));
    add(StandardEntries, grids.standardEntries)->setHeading(QStringLiteral("Lançamentos padrão"));
}

// Has no titles or heading; the forecast page sets them as its view changes.
GridReportLink* PageReportLinks::addForecast(ComponentPrinter& printer, DataGrid* grid)
{
    return printer.addLink(new GridReportLink(QString::fromLatin1(Forecast), grid));
}
