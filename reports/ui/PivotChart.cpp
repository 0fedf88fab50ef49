/*
 * Draws the pivot cube as a Qt chart whose look is set by four drop-down tool buttons. Each menu
 * action sets one field of `settings_` and calls `chosen`, which updates its button and then calls
 * `changed`. `changed` marks the drawing stale and redraws only while the widget is visible;
 * otherwise `showEvent` redraws it later. `redraw` rebuilds `data_` from the cube and the
 * settings, replaces every series and reuses four axes made once in the constructor, showing only
 * the pair for the current orientation. `labelCategories` thins the category labels to fit the
 * plot and runs again on each `plotAreaChanged`. Hover signals map a series and point index to a
 * tooltip through `hoverText`.
 */
#include "reports/ui/PivotChart.h"

#include "reports/PivotCube.h"

#include "base/Format.h"
#include "reports/ui/AmountAxis.h"

#include <QAreaSeries>
#include <QXYSeries>
#include <QCategoryAxis>
#include <QCursor>
#include <QFontMetricsF>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Kind = PivotChartData::Kind;
using Sort = PivotChartData::Sort;
// Name of the dynamic property on each tool button that holds the number of the picture it shows,
// written by `dropDown` and `chosen` and read by `pictureOf`.
const char* const kPicture = "picture";

// Blue for cold, through green and yellow, to red for hot.
QColor heatColour(double heat)
{
    // The HSV hue runs from 0.66 at heat 0 (blue) through 0.33 at heat 0.5 (green) to 0 at heat 1
    // (red); saturation and value stay fixed.
    return QColor::fromHsvF(float(0.66 * (1.0 - heat)), 0.8f, 0.92f);
}

QBrush shaded(const QColor& c, bool horizontal)
{
    // In ObjectBoundingMode the coordinates are fractions of each filled shape's box. The gradient
    // therefore spans every bar or slice whole, whatever its size, going left to right when
    // horizontal and top to bottom otherwise.
    QLinearGradient g(0, 0, horizontal ? 1 : 0, horizontal ? 0 : 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, c.lighter(150));
    g.setColorAt(1, c.darker(115));
    return g;
}

// Paints picture `index` onto a 24×24 pixmap in pixel coordinates. An index without a case leaves
// the pixmap transparent.
void drawPicture(QPainter& p, int index)
{
    const QColor ink(0x33, 0x55, 0x99);
    p.setPen(QPen(ink, 1.5));
    switch (index) {
        case 0:  // rows
            for (int y : {5, 10, 15, 20})
                p.drawLine(3, y, 21, y);
            break;
        case 1:  // columns
            for (int x : {5, 10, 15, 20})
                p.drawLine(x, 3, x, 21);
            break;
        case 2:    // lowest values hot
        case 3: {  // highest values hot
            // The gradient runs from the bottom edge (y 21) up to the top (y 3), so the colour
            // given at stop 1 is at the top: red for picture 3, blue for picture 2.
            QLinearGradient g(0, 21, 0, 3);
            g.setColorAt(0, index == 3 ? QColor(Qt::blue) : QColor(Qt::red));
            g.setColorAt(1, index == 3 ? QColor(Qt::red) : QColor(Qt::blue));
            p.fillRect(QRect(5, 3, 14, 18), g);
            break;
        }
        case 4:  // by value
            p.fillRect(QRect(3, 4, 5, 17), ink);
            p.fillRect(QRect(10, 9, 5, 12), ink);
            p.fillRect(QRect(17, 14, 5, 7), ink);
            break;
        case 5:  // by name
            p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("AZ"));
            break;
        case 6:  // as the grid
            p.drawRect(3, 3, 18, 18);
            p.drawLine(3, 9, 21, 9);
            p.drawLine(3, 15, 21, 15);
            p.drawLine(10, 3, 10, 21);
            break;
        case 7:  // points
            for (QPoint c : {QPoint(6, 16), QPoint(11, 8), QPoint(16, 13), QPoint(19, 5)})
                p.drawEllipse(c, 2, 2);
            break;
        case 8:  // bars
            p.fillRect(QRect(4, 10, 4, 11), ink);
            p.fillRect(QRect(10, 5, 4, 16), ink);
            p.fillRect(QRect(16, 13, 4, 8), ink);
            break;
        case 9:  // horizontal bars
            p.fillRect(QRect(3, 4, 11, 4), ink);
            p.fillRect(QRect(3, 10, 17, 4), ink);
            p.fillRect(QRect(3, 16, 8, 4), ink);
            break;
        case 10:  // line
            p.drawPolyline(QPolygon({QPoint(3, 18), QPoint(9, 10), QPoint(14, 14), QPoint(21, 5)}));
            break;
        case 11:  // pie
            p.setBrush(ink);
            // Angles are in sixteenths of a degree. The pie starts at 90° (the top) and sweeps
            // 270°, leaving one quarter out.
            p.drawPie(QRect(3, 3, 18, 18), 90 * 16, 270 * 16);
            break;
        case 12: {  // area
            QPainterPath path(QPointF(3, 21));
            path.lineTo(3, 14);
            path.lineTo(10, 8);
            path.lineTo(15, 12);
            path.lineTo(21, 5);
            path.lineTo(21, 21);
            p.fillPath(path, ink);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Paints all `kPictureCount` icons on the first call and keeps them in a function-static list.
// `QList::value` returns a null icon for an index outside 0–12.
QIcon PivotChart::picture(int index)
{
    static QList<QIcon> ImageList1;
    if (ImageList1.isEmpty())
        for (int i = 0; i < kPictureCount; ++i) {
            QPixmap pm(24, 24);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            drawPicture(p, i);
            p.end();
            ImageList1 << QIcon(pm);
        }
    return ImageList1.value(index);
}

int PivotChart::pictureOf(const QToolButton* button)
{
    // `toInt` yields 0 when the property was never set.
    return button->property(kPicture).toInt();
}

// The menus are filled before the buttons that carry them. Each action's picture number is the one
// `chosen` later puts on its button, so a button always shows the last choice made.
PivotChart::PivotChart(PivotCube& cube, QWidget* parent)
    : QWidget(parent),
      ChartToolBar(new QToolBar(this)),
      DimMenu(new QMenu(this)),
      ColorMenu(new QMenu(this)),
      SortMenu(new QMenu(this)),
      SeriesMenu(new QMenu(this)),
      xChart(new QChartView(this)),
      cube_(cube)
{
    ChartToolBar->setObjectName(QStringLiteral("ChartToolBar"));
    ChartToolBar->setIconSize(QSize(24, 24));
    DimMenu->setObjectName(QStringLiteral("DimMenu"));
    ColorMenu->setObjectName(QStringLiteral("ColorMenu"));
    SortMenu->setObjectName(QStringLiteral("SortMenu"));
    SeriesMenu->setObjectName(QStringLiteral("SeriesMenu"));

    // Each `item` call gives the action an object name, its caption, its picture number and the
    // slot its `triggered` signal calls.
    Userows1 =
        item(DimMenu, "Userows1", QStringLiteral("Use Linhas"), 0, &PivotChart::Userows1Click);
    Usecolumns1 = item(DimMenu, "Usecolumns1", QStringLiteral("Use Colunas"), 1,
                       &PivotChart::Usecolumns1Click);
    Highestvaluesishot1 = item(ColorMenu, "Highestvaluesishot1", QStringLiteral("Maiores Valores"),
                               3, &PivotChart::Highestvaluesishot1Click);
    Lowestvaluesishot1 = item(ColorMenu, "Lowestvaluesishot1", QStringLiteral("Menores Valores"), 2,
                              &PivotChart::Lowestvaluesishot1Click);
    Sortinglikeinthegrid1 =
        item(SortMenu, "Sortinglikeinthegrid1", QStringLiteral("Ordenar Padrão"), 6,
             &PivotChart::Sortinglikeinthegrid1Click);
    Sortingbynames1 = item(SortMenu, "Sortingbynames1", QStringLiteral("Ordenar por Nome"), 5,
                           &PivotChart::Sortingbynames1Click);
    Sortingbyvalues1 = item(SortMenu, "Sortingbyvalues1", QStringLiteral("Ordenar Por Valor"), 4,
                            &PivotChart::Sortingbyvalues1Click);
    Bar1 = item(SeriesMenu, "Bar1", QStringLiteral("Barra"), 8, &PivotChart::Bar1Click);
    Line1 = item(SeriesMenu, "Line1", QStringLiteral("Linha"), 10, &PivotChart::Line1Click);
    Horizontalbar1 = item(SeriesMenu, "Horizontalbar1", QStringLiteral("Barra Horizontal"), 9,
                          &PivotChart::Horizontalbar1Click);
    Point1 = item(SeriesMenu, "Point1", QStringLiteral("Pontos"), 7, &PivotChart::Point1Click);
    Pie1 = item(SeriesMenu, "Pie1", QStringLiteral("Pizza"), 11, &PivotChart::Pie1Click);
    Area1 = item(SeriesMenu, "Area1", QStringLiteral("Area"), 12, &PivotChart::Area1Click);

    // The buttons start with pictures 0, 3, 4 and 8 and are separated by tool-bar separators.
    DimBtn = dropDown("DimBtn", 0, DimMenu);
    ChartToolBar->addSeparator();
    ColorBtn = dropDown("ColorBtn", 3, ColorMenu);
    ChartToolBar->addSeparator();
    SortBtn = dropDown("SortBtn", 4, SortMenu);
    ChartToolBar->addSeparator();
    SeriesBtn = dropDown("SeriesBtn", 8, SeriesMenu);

    xChart->setObjectName(QStringLiteral("chartView"));
    xChart->setRenderHint(QPainter::Antialiasing);
    xChart->chart()->setTitle(QStringLiteral("Super Análise"));
    xChart->chart()->setBackgroundBrush(Qt::white);
    // With the plot area's own background off, the chart's white background shows behind the
    // series.
    xChart->chart()->setPlotAreaBackgroundVisible(false);  // a transparent back wall
    xChart->chart()->setAnimationOptions(QChart::NoAnimation);

    // All four axes live for the widget's lifetime. `redraw` attaches series either to bottom
    // categories with left values, or, for horizontal bars, to left categories with bottom values.
    categoriesBottom_ = new QCategoryAxis;
    categoriesLeft_ = new QCategoryAxis;
    valuesLeft_ = new AmountAxis;
    valuesBottom_ = new AmountAxis;
    for (QCategoryAxis* a : {categoriesBottom_, categoriesLeft_}) {
        // Labels sit on category values, which are point indices, rather than between boundaries;
        // grid lines are off for the category axes.
        a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        a->setGridLineVisible(false);
    }
    xChart->chart()->addAxis(categoriesBottom_, Qt::AlignBottom);
    xChart->chart()->addAxis(valuesLeft_, Qt::AlignLeft);
    xChart->chart()->addAxis(categoriesLeft_, Qt::AlignLeft);
    xChart->chart()->addAxis(valuesBottom_, Qt::AlignBottom);
    // Every axis starts hidden; `redraw` shows only the pair in use.
    for (QAbstractAxis* a : xChart->chart()->axes())
        a->setVisible(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ChartToolBar);
    column->addWidget(xChart, 1);

    // A resize of the plot recuts the labels. Both layout and value changes of the cube mark the
    // drawing stale through `changed`.
    connect(xChart->chart(), &QChart::plotAreaChanged, this, &PivotChart::labelCategories);
    connect(&cube_, &PivotCube::layoutChanged, this, &PivotChart::changed);
    connect(&cube_, &PivotCube::valuesChanged, this, &PivotChart::changed);
}

QToolButton* PivotChart::dropDown(const char* name, int picture, QMenu* menu)
{
    // With InstantPopup, a click anywhere on the button opens its menu. The picture number is kept
    // as a property next to the icon so `pictureOf` can read it back.
    auto* b = new QToolButton(ChartToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setIcon(PivotChart::picture(picture));
    b->setProperty(kPicture, picture);
    ChartToolBar->addWidget(b);
    return b;
}

QAction* PivotChart::item(QMenu* menu, const char* name, const QString& caption, int picture,
                          void (PivotChart::*handler)())
{
    QAction* a = menu->addAction(PivotChart::picture(picture), caption);
    a->setObjectName(QString::fromLatin1(name));
    // `handler` is a pointer to a member of `PivotChart`, connected to the action's `triggered`
    // signal.
    connect(a, &QAction::triggered, this, handler);
    return a;
}

void PivotChart::chosen(QToolButton* button, int picture, const QString& hint)
{
    // The icon, the property read by `pictureOf` and the tooltip are all set before `changed`
    // redraws.
    button->setIcon(PivotChart::picture(picture));
    button->setProperty(kPicture, picture);
    button->setToolTip(hint);
    changed();
}

// Each of the thirteen click handlers sets one settings field and passes its own menu action's
// picture number to `chosen`, e.g. `Pie1Click` uses 11 on `SeriesBtn`.
void PivotChart::Userows1Click()
{
    settings_.useRows = true;
    chosen(DimBtn, 0, QStringLiteral("Use rows"));
}

void PivotChart::Usecolumns1Click()
{
    settings_.useRows = false;
    chosen(DimBtn, 1, QStringLiteral("Use columns"));
}

void PivotChart::Highestvaluesishot1Click()
{
    settings_.highestHot = true;
    chosen(ColorBtn, 3, QStringLiteral("Highest values is hot"));
}

void PivotChart::Lowestvaluesishot1Click()
{
    settings_.highestHot = false;
    chosen(ColorBtn, 2, QStringLiteral("Lowest values is hot"));
}

void PivotChart::Sortinglikeinthegrid1Click()
{
    settings_.sort = Sort::GridOrder;
    chosen(SortBtn, 6, QStringLiteral("Sorting like in the grid"));
}

void PivotChart::Sortingbynames1Click()
{
    settings_.sort = Sort::ByName;
    chosen(SortBtn, 5, QStringLiteral("Sorting by names"));
}

void PivotChart::Sortingbyvalues1Click()
{
    settings_.sort = Sort::ByValue;
    chosen(SortBtn, 4, QStringLiteral("Sorting by values"));
}

void PivotChart::Bar1Click()
{
    settings_.kind = Kind::Bar;
    chosen(SeriesBtn, 8, QStringLiteral("Bar series"));
}

void PivotChart::Line1Click()
{
    settings_.kind = Kind::Line;
    chosen(SeriesBtn, 10, QStringLiteral("Line series"));
}

void PivotChart::Horizontalbar1Click()
{
    settings_.kind = Kind::HorizontalBar;
    chosen(SeriesBtn, 9, QStringLiteral("Horizontal bar series"));
}

void PivotChart::Point1Click()
{
    settings_.kind = Kind::Point;
    chosen(SeriesBtn, 7, QStringLiteral("Point series"));
}

void PivotChart::Pie1Click()
{
    settings_.kind = Kind::Pie;
    chosen(SeriesBtn, 11, QStringLiteral("Pie series"));
}

void PivotChart::Area1Click()
{
    settings_.kind = Kind::Area;
    chosen(SeriesBtn, 12, QStringLiteral("Area series"));
}

void PivotChart::changed()
{
    // While the widget is hidden, only the flag is set, so several changes cost one redraw when
    // `showEvent` runs.
    stale_ = true;
    if (isVisible())
        redraw();
}

void PivotChart::showEvent(QShowEvent* e)
{
    // The base class handles the event first; a drawing made stale while hidden is rebuilt here.
    QWidget::showEvent(e);
    if (stale_)
        redraw();
}

namespace {
// How the value axis writes the summary: money for sums and the like, percentages, or plain
// numbers for counts, ranks and comparisons.
AmountAxis::Labels labelsOf(PivotCube::Function f, PivotCube::SubFunction s)
{
    using F = PivotCube::Function;
    using S = PivotCube::SubFunction;
    // Percent sub-functions give percentages. Any sub-function other than the plain value and the
    // two cumulative sums gives plain numbers. Otherwise Count, Variance, Skewness and Kurtosis
    // give numbers and the other functions give money: Sum with RowCumulSum gives Money, Count
    // with AggValue gives Number.
    if (s == S::PercentRow || s == S::PercentCol)
        return AmountAxis::Labels::Percent;
    if (s != S::AggValue && s != S::RowCumulSum && s != S::ColCumulSum)
        return AmountAxis::Labels::Number;
    if (f == F::Count || f == F::Variance || f == F::Skewness || f == F::Kurtosis)
        return AmountAxis::Labels::Number;
    return AmountAxis::Labels::Money;
}
}  // namespace

QString PivotChart::categoryTitle() const
{
    // Joins the captions of the dimensions on the axis that `useRows` picks, e.g. two dimensions
    // give "A / B". With no dimensions the title is empty.
    QStringList names;
    for (int d :
         cube_.dimensions(settings_.useRows ? PivotCube::Axis::Rows : PivotCube::Axis::Columns))
        names << cube_.dimension(d).caption;
    return names.join(QStringLiteral(" / "));
}

QString PivotChart::valueTitle() const
{
    return cube_.measureCaption();
}

QString PivotChart::hoverText(int series, int point) const
{
    // Out-of-range series or point indices give an empty text. The value is formatted with the
    // cube's current function and sub-function, like the grid's cells.
    if (series < 0 || series >= int(data_.series.size()) || point < 0 ||
        point >= data_.points.size())
        return QString();
    const PivotChartData::Series& s = data_.series[size_t(series)];
    return QStringLiteral("%1 · %2: %3")
        .arg(data_.points.at(point), s.name,
             PivotCube::format(s.values[size_t(point)], cube_.function(), cube_.subFunction()));
}

void PivotChart::showHover(bool on, int series, int point)
{
    // The tooltip is shown at the mouse position, tied to the chart view; when the hover ends it
    // is hidden.
    if (on)
        QToolTip::showText(QCursor::pos(), hoverText(series, point), xChart);
    else
        QToolTip::hideText();
}

QStringList PivotChart::shownCategories() const
{
    // Reads the labels now on the category axis for the current orientation. The zero-width spaces
    // that `labelCategories` adds to keep labels unique are stripped, so unelided labels equal
    // their point names.
    QCategoryAxis* axis =
        settings_.kind == Kind::HorizontalBar ? categoriesLeft_ : categoriesBottom_;
    QStringList shown;
    for (const QString& label : axis->categoriesLabels())
        shown << QString(label).remove(QChar(0x200B));
    return shown;
}

void PivotChart::labelCategories()
{
    // Pies and empty data have no category axis to label.
    if (settings_.kind == Kind::Pie || data_.points.isEmpty())
        return;
    const bool horizontal = settings_.kind == Kind::HorizontalBar;
    QCategoryAxis* axis = horizontal ? categoriesLeft_ : categoriesBottom_;
    const QRectF plot = xChart->chart()->plotArea();
    // The plot's length along the category axis is its width, or its height for horizontal bars.
    // Before the chart is laid out (length of 1 pixel or less), 80% of the view's matching size
    // stands in.
    double length = horizontal ? plot.height() : plot.width();
    if (length <= 1)
        length = horizontal ? xChart->height() * 0.8 : xChart->width() * 0.8;
    // Cut again only when the plot's length changed: new labels move the plot a little.
    if (std::abs(length - labelledLength_) < 24)
        return;
    labelledLength_ = length;
    // Every current label is removed before the new ones are appended.
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    // `n` is at least 1 because of the early return, so `slot` is the pixels per point.
    const int n = int(data_.points.size());
    const double slot = length / n;
    const QFontMetricsF fm(axis->labelsFont());
    // Each label shown takes the room of `every` points; horizontal bars stack one per line.
    double widest = 0;
    // Vertical charts measure the widest point name, capped at 160 pixels. Horizontal bars need
    // only one text line per label. Ten pixels of gap are added to the larger of these.
    for (const QString& p : data_.points)
        widest = std::max(widest, horizontal ? fm.height() : fm.horizontalAdvance(p));
    const double wanted = std::min(widest, horizontal ? fm.height() : 160.0) + 10;
    // Example: a 600-pixel plot with 40 points gives a slot of 15; a widest name of 90 gives a
    // wanted width of 100, so every = ceil(6.67) = 7. Labels go at points 0, 7, 14 and so on, each
    // elided to 7×15−10 = 95 pixels.
    const int every = std::max(1, int(std::ceil(wanted / slot)));
    const double room = horizontal ? 200 : every * slot - 10;
    for (int i = 0; i < n; i += every) {
        // Labels must differ: an elided one that repeats another gets invisible marks.
        QString label = fm.elidedText(data_.points.at(i), Qt::ElideRight, room);
        // `QCategoryAxis` needs distinct labels, so an elided label equal to an earlier one gets
        // zero-width spaces appended until it is unique.
        while (axis->categoriesLabels().contains(label))
            label += QChar(0x200B);
        axis->append(label, i);
    }
    // The range −0.5 to n−0.5 centres point i, and its label at value i, within its own slot.
    axis->setStartValue(-0.5);
    axis->setRange(-0.5, n - 0.5);
}

void PivotChart::redraw()
{
    // The flag is cleared first, so `changed` calls arriving during the rebuild mark it stale
    // again.
    stale_ = false;
    data_ = PivotChartData::from(cube_, settings_);
    QChart* chart = xChart->chart();
    // `removeAllSeries` deletes the old series, along with the hover connections made on them.
    chart->removeAllSeries();
    // The axes stay from one drawing to the next (axes taken out of a chart leave their labels
    // behind); those of the other orientation, or all of them for a pie, are hidden.
    const bool horizontal = settings_.kind == Kind::HorizontalBar;
    // Axes show only for non-pie charts that have points, and only those of the current
    // orientation.
    const bool axes = settings_.kind != Kind::Pie && !data_.points.isEmpty();
    QCategoryAxis* categories = horizontal ? categoriesLeft_ : categoriesBottom_;
    AmountAxis* values = horizontal ? valuesBottom_ : valuesLeft_;
    categoriesBottom_->setVisible(axes && !horizontal);
    valuesLeft_->setVisible(axes && !horizontal);
    categoriesLeft_->setVisible(axes && horizontal);
    valuesBottom_->setVisible(axes && horizontal);
    // With no points, the chart keeps no series and no visible axes.
    if (data_.points.isEmpty())
        return;

    chart->legend()->setVisible(true);
    if (settings_.kind == Kind::Pie) {
        // One slice per point, sized by the grid's total for it; its name under the mouse.
        auto* pie = new QPieSeries;
        // One slice per point, sized by its total and clamped at zero because a slice cannot be
        // negative. Each slice is coloured by that point's heat.
        for (int i = 0; i < data_.points.size(); ++i) {
            QPieSlice* s =
                pie->append(data_.points.at(i), std::max(0.0, data_.pointTotals[size_t(i)]));
            s->setBrush(shaded(heatColour(data_.pointHeat[size_t(i)]), false));
        }
        connect(pie, &QPieSeries::hovered, this, [this, pie](QPieSlice* slice, bool on) {
            if (on)
                QToolTip::showText(
                    QCursor::pos(),
                    slice->label() + QStringLiteral(": ") +
                        PivotCube::format(slice->value(), cube_.function(), cube_.subFunction()),
                    xChart);
            else
                QToolTip::hideText();
        });
        // A legend of more slices than it holds would only be cut.
        chart->legend()->setVisible(data_.points.size() <= 12);
        chart->addSeries(pie);
        return;
    }

    categories->setTitleText(categoryTitle());
    values->setTitleText(valueTitle());
    // Resetting the last length makes `labelCategories` recut for the new points, even when the
    // plot has not moved.
    labelledLength_ = -1;
    labelCategories();
    // `lo` and `hi` start at 0, so the range always includes zero. Values 200–500 give 0–525;
    // values −300 to −100 give −300 to 0 (0×1.05). All zeros give 0–1.
    double lo = 0, hi = 0;
    for (const PivotChartData::Series& s : data_.series)
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    values->setAmountRange(lo, hi > lo ? hi * 1.05 : lo + 1, 6,
                           labelsOf(cube_.function(), cube_.subFunction()));

    // One bar set per series, coloured by the series' heat. The set's hover reports a point index,
    // and the captured `k` names the series for `hoverText`.
    if (settings_.kind == Kind::Bar || horizontal) {
        QAbstractBarSeries* bars = horizontal
                                       ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                       : new QBarSeries;
        for (size_t k = 0; k < data_.series.size(); ++k) {
            const PivotChartData::Series& s = data_.series[k];
            auto* set = new QBarSet(s.name);
            for (double v : s.values)
                *set << v;
            set->setBrush(shaded(heatColour(s.heat), horizontal));
            set->setPen(QPen(heatColour(s.heat).darker(150)));
            connect(set, &QBarSet::hovered, this,
                    [this, k](bool on, int point) { showHover(on, int(k), point); });
            bars->append(set);
        }
        chart->addSeries(bars);
        // The series is attached to the shared axes only after `addSeries`, once both series and
        // axes belong to the chart.
        bars->attachAxis(categories);
        bars->attachAxis(values);
        return;
    }
    // Lines, areas and points use x = point index, so they line up with the category labels placed
    // at the same values.
    for (size_t k = 0; k < data_.series.size(); ++k) {
        const PivotChartData::Series& s = data_.series[k];
        auto* line = new QLineSeries;
        for (size_t i = 0; i < s.values.size(); ++i)
            line->append(double(i), s.values[i]);
        QAbstractSeries* shown = line;
        const QColor c = heatColour(s.heat);
        if (settings_.kind == Kind::Area) {
            // The area series uses the line as its upper series and takes the heat colour with a
            // darker outline.
            auto* area = new QAreaSeries(line);
            area->setBrush(shaded(c, false));
            area->setPen(QPen(c.darker(140), 1.5));
            shown = area;
        } else if (settings_.kind == Kind::Point) {
            // The scatter series copies the line's points; the line is deleted because it is never
            // added to the chart.
            auto* points = new QScatterSeries;
            points->append(line->points());
            delete line;
            points->setColor(c);
            points->setMarkerSize(9);
            shown = points;
        } else {
            line->setPen(QPen(c, 2));
        }
        shown->setName(s.name);
        // The hovered x is rounded to the nearest point index. `QLineSeries` and `QScatterSeries`
        // are `QXYSeries`, while `QAreaSeries` has its own `hovered` signal, so the connection is
        // chosen by the actual type.
        auto hover = [this, k](const QPointF& at, bool on) {
            showHover(on, int(k), int(std::lround(at.x())));
        };
        if (auto* xy = qobject_cast<QXYSeries*>(shown))
            connect(xy, &QXYSeries::hovered, this, hover);
        else if (auto* area = qobject_cast<QAreaSeries*>(shown))
            connect(area, &QAreaSeries::hovered, this, hover);
        chart->addSeries(shown);
        shown->attachAxis(categories);
        shown->attachAxis(values);
    }
}
