#include "reports/ui/PageReportLinks.h"

#include "reports/ui/ComponentPrinter.h"
#include "reports/ui/GridReportLink.h"

#include <QIcon>

void PageReportLinks::addTo(ComponentPrinter& printer, const Grids& grids)
{
    auto add = [&printer](const char* name, DataGrid* grid) {
        return printer.addLink(new GridReportLink(QString::fromLatin1(name), grid));
    };
    GridReportLink* ledger = add(Ledger, grids.ledger);
    ledger->setTitles(QStringLiteral("Tesourim"),
                      QStringLiteral("[Machine Name][User Name][Time Printed][Date Printed]"));
    ledger->style().whiteCells = true;
    ledger->style().checks3d = true;
    GridReportLink* statement = add(Statement, grids.statement);
    statement->setTitles(QString(), QStringLiteral("[User Name][Machine Name][Time Printed][Date "
                                                   "Printed][Date & Time Printed]"));
    statement->style().whiteCells = true;
    GridReportLink* accounts = add(Accounts, grids.accounts);
    accounts->style().font = GridReportLink::fontOf(
        QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), 8, QFont::SansSerif);
    accounts->style().font.setBold(true);
    accounts->style().pageColor = Qt::black;
    accounts->style().tile =
        QIcon(QStringLiteral(":/icons/fundo_contas.svg")).pixmap(64, 64).toImage();
    accounts->style().footers = false;
    add(Counterparties, grids.counterparties);
    add(StandardEntries, grids.standardEntries);
}

GridReportLink* PageReportLinks::addForecast(ComponentPrinter& printer, DataGrid* grid)
{
    return printer.addLink(new GridReportLink(QString::fromLatin1(Forecast), grid));
}
