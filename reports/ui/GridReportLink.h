#pragma once
#include "grid/ui/DataGrid.h"
#include "reports/GridReport.h"
#include "reports/ReportTitle.h"

#include <functional>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class QPainter;
class QPrinter;

// A printed report of one grid, as the grid stands on the screen when it is printed: its visible
// columns in their order and widths, its grouping with the group rows and sums, its rows as the
// record set behind it holds them (so with the filters applied) and its footer. The page has the
// settings every report starts from (see ReportPage), a page header with a left and a centre
// title, and the report's own look. A report wider than the page is shrunk to the page width.
class GridReportLink : public QObject {
    Q_OBJECT
public:
    // How the report looks.
    struct Style {
        QFont font;
        // Every cell white with black text; otherwise the grid's own cell colours.
        bool whiteCells = false;
        // Check boxes drawn raised and sunk rather than flat.
        bool checks3d = false;
        // The page behind the report, and a picture tiled over it; the page titles and the
        // heading are written in white on a dark page. Cells keep their own background.
        QColor pageColor = Qt::white;
        QImage tile;
        bool footers = true;
    };

    GridReportLink(const QString& name, DataGrid* grid, QObject* parent = nullptr);

    DataGrid* grid() const { return grid_; }
    Style& style() { return style_; }
    const Style& style() const { return style_; }
    void setTitles(const QString& left, const QString& centre);
    const QString& leftTitle() const { return left_; }
    const QString& centreTitle() const { return centre_; }
    // The report's own name and, when given, what it shows at the moment of printing (the
    // month and the filters, the account): the bold heading at the top of every page,
    // "Lançamentos · Mês 05/2024".
    void setHeading(const QString& name, std::function<QString()> subject = {});
    QString heading() const;

    // The serif font reports are printed in: "Times New Roman" where the system has it, else a
    // serif with the same measures.
    static QFont serifFont(double points);
    // A font of the family wanted where the system has it, else of the fallback family.
    static QFont fontOf(const QString& wanted, const QString& fallback, double points,
                        QFont::StyleHint hint);

    // Letter portrait with the report margins.
    static void setUpPage(QPrinter& printer);
    // Prints every page of the report; titles are filled in with `values`.
    void print(QPrinter* printer, const ReportTitle::Values& values) const;
    void print(QPrinter* printer) const { print(printer, ReportTitle::Values::current()); }

private:
    struct Layout;
    void drawPageHeader(QPainter& p, const Layout& l, const ReportTitle::Values& values,
                        const QString& heading) const;
    void drawBackground(QPainter& p, const Layout& l) const;
    double drawCaptions(QPainter& p, const Layout& l, double y) const;
    void drawLine(QPainter& p, const Layout& l, const GridReport::Line& line, double y) const;
    void drawFooter(QPainter& p, const Layout& l, double y) const;
    // A row of bold cells over the printed columns: the captions or the footer.
    void drawBoldBand(QPainter& p, const Layout& l, double y, Qt::Alignment align,
                      const std::function<QString(int)>& textOf) const;
    void drawCell(QPainter& p, const Layout& l, int i, const GridReport::Line& line,
                  const QRectF& r) const;

    QPointer<DataGrid> grid_;
    Style style_;
    QString left_, centre_;
    QString name_;
    std::function<QString()> subject_;
};
