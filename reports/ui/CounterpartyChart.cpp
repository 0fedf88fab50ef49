/*
 * Draws a record set of names and amounts as a bar or pie chart, with a scrolling list legend
 * beside it and its own marks painted over the chart. A change of the record set marks the drawing
 * stale. redraw() runs at once if the widget is visible, or else on its next show. It reads the
 * rows into labels_, values_ and sum_, which every later text, mark and colour uses by point
 * index. Mark boxes are worked out afresh on each foreground paint, largest points first, and a
 * box that would overlap one already placed or leave the view is dropped. Point i takes
 * pointColour(i) in bars, slices and legend alike.
 */
#include "reports/ui/CounterpartyChart.h"

#include "base/Format.h"
#include "reports/ui/AmountAxis.h"
#include "storage/Columns.h"
#include "storage/RecordSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

// The chart's view, over which its owner paints the marks.
class MarkedChartView : public QChartView {
public:
    using QChartView::QChartView;
    // Set by the owning chart; the view calls it after its own foreground, on each repaint.
    std::function<void(QPainter*)> paintOver;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override
    {
        QChartView::drawForeground(painter, rect);
        if (paintOver)
            paintOver(painter);
    }
};

// Light at the top, full colour at the bottom: the bar's face catches the light.
QBrush barShading(const QColor& c)
{
    // Object-bounding mode maps 0 to 1 onto each bar's own box, so one brush shades bars of any
    // height.
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, c.lighter(160));
    g.setColorAt(1, c.darker(115));
    return g;
}

QFont markFont(const QWidget* w)
{
    QFont f = w->font();
    f.setPointSize(7);
    return f;
}

// The pie's diameter as a share of the plot area's smaller side; placedMarks() and shadePie() read
// it back through pieSize().
constexpr double kPieSize = 0.62;

}  // namespace

QColor CounterpartyChart::pointColour(int i)
{
    // Hues a golden angle apart (about 137 degrees), so neighbours never look alike, and three
    // depths of colour in turn, so that hues coming round again are told apart.
    const double hue = std::fmod(i * 0.618033988749895, 1.0);
    static const float value[] = {0.90f, 0.62f, 0.78f};
    static const float saturation[] = {0.70f, 0.85f, 0.50f};
    // Worked: point 0 has hue 0, saturation 0.70, value 0.90; point 1 hue 0.618, saturation 0.85,
    // value 0.90; point 3 hue 0.854, saturation 0.70, value 0.62. Saturation changes with each
    // point, value every three points.
    return QColor::fromHsvF(float(hue), saturation[i % 3], value[(i / 3) % 3]);
}

CounterpartyChart::CounterpartyChart(RecordSet& totals, const Style& style, QWidget* parent)
    : QWidget(parent), totals_(totals), style_(style)
{
    auto* view = new MarkedChartView(this);
    view->paintOver = [this](QPainter* p) { paintMarks(p); };
    view_ = view;
    view_->setObjectName(QStringLiteral("chartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setBackgroundBrush(Qt::white);
    setWindowTitle(QStringLiteral("Controle de Contas"));  // the charts' title, never shown
    chart()->setBackgroundBrush(Qt::white);
    chart()->setBackgroundRoundness(0);
    chart()->setAnimationOptions(QChart::NoAnimation);
    // The names go to the legend beside the chart, which scrolls.
    chart()->legend()->setVisible(false);

    // The legend list stays hidden until a drawing has rows; fillLegend() shows it.
    legend_ = new QListWidget(this);
    legend_->setObjectName(QStringLiteral("legend"));
    legend_->setUniformItemSizes(true);
    legend_->setSelectionMode(QAbstractItemView::NoSelection);
    legend_->setFocusPolicy(Qt::NoFocus);
    legend_->setIconSize(QSize(12, 12));
    legend_->setFixedWidth(230);
    legend_->setFrameShape(QFrame::NoFrame);
    legend_->hide();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(view_, 1);
    row->addWidget(legend_);

    connect(&totals_, &RecordSet::resetDone, this, &CounterpartyChart::rowsChanged);
    // When the record set goes inactive while points are still shown, the chart redraws, and
    // redraw() then finds no rows.
    connect(&totals_, &RecordSet::stateChanged, this, [this] {
        if (!totals_.active() && !labels_.isEmpty())
            rowsChanged();
    });
    // The pie's shading is laid out on the plot area, so it is worked out again whenever that area
    // moves or resizes.
    if (style_.kind == Kind::Pie)
        connect(chart(), &QChart::plotAreaChanged, this, &CounterpartyChart::shadePie);
}

QChart* CounterpartyChart::chart() const
{
    return view_->chart();
}

void CounterpartyChart::rowsChanged()
{
    // A hidden chart only remembers that it is stale; showEvent() draws it when it appears, so
    // tabs out of view cost no drawing.
    stale_ = true;
    if (isVisible())
        redraw();
}

void CounterpartyChart::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (stale_)
        redraw();
}

void CounterpartyChart::redraw()
{
    stale_ = false;
    labels_.clear();
    values_.clear();
    sum_ = 0;
    if (totals_.active()) {
        const Field* nameField = totals_.findField(PgarGrafico::NOME);
        const Field* valueField = totals_.findField(PgarGrafico::VALOR);
        // Without both fields, or with the record set closed, the chart is drawn empty.
        if (nameField && valueField)
            for (int r = 0; r < totals_.recordCount(); ++r) {
                labels_ << totals_.valueAt(r, *nameField).toString();
                values_.push_back(totals_.valueAt(r, *valueField).toDouble());
                sum_ += values_.back();
            }
    }
    // Point indices may now mean other rows, so an open tooltip is hidden.
    QToolTip::hideText();
    chart()->removeAllSeries();
    if (style_.kind == Kind::Pie)
        drawPie();
    else
        drawBars();
    fillLegend();
    view_->viewport()->update();
}

QString CounterpartyChart::percentText(int i) const
{
    // Each point's share of the signed total: 300 and 100 give 75 and 25, with one decimal; a zero
    // total gives 0 for every point.
    const double p = sum_ != 0 ? values_[size_t(i)] / sum_ * 100 : 0;
    return Format::grouped(p, 1) + QLatin1Char('%');
}

QStringList CounterpartyChart::markTexts() const
{
    QStringList out;
    for (int i = 0; i < labels_.size(); ++i)
        switch (style_.marks) {
            case Marks::Hidden:
                out << QString();
                break;
            case Marks::Value:
                // A pie's plain mark names the slice; a bar's shows its amount.
                out << (style_.kind == Kind::Pie ? labels_.at(i)
                                                 : Format::currencyWhole(values_[size_t(i)]));
                break;
            case Marks::LabelAndPercent:
                out << labels_.at(i) + QLatin1Char(' ') + percentText(i);
                break;
        }
    return out;
}

QStringList CounterpartyChart::legendTexts() const
{
    QStringList out;
    // With percentInLegend the share is put before the name.
    for (int i = 0; i < labels_.size(); ++i)
        out << (style_.percentInLegend ? percentText(i) + QLatin1Char(' ') + labels_.at(i)
                                       : labels_.at(i));
    return out;
}

QString CounterpartyChart::hoverText(int point) const
{
    // Out-of-range points, such as -1 from a slice not found, give no text.
    if (point < 0 || point >= labels_.size())
        return QString();
    return QStringLiteral("%1: %2 (%3)")
        .arg(labels_.at(point), Format::currency(values_[size_t(point)]), percentText(point));
}

void CounterpartyChart::showHover(bool on, int point)
{
    if (on)
        QToolTip::showText(QCursor::pos(), hoverText(point), view_);
    else
        QToolTip::hideText();
}

void CounterpartyChart::fillLegend()
{
    legend_->clear();
    const QStringList texts = legendTexts();
    for (int i = 0; i < texts.size(); ++i) {
        QPixmap swatch(12, 12);
        // The swatch uses the same pointColour(i) as the point, so each entry matches its bar or
        // slice.
        swatch.fill(pointColour(i));
        auto* item = new QListWidgetItem(QIcon(swatch), texts.at(i), legend_);
        item->setToolTip(hoverText(i));
    }
    legend_->setVisible(!texts.isEmpty());
}

void CounterpartyChart::drawBars()
{
    // Every point is a set of its own in a single category, so each bar has its own colour.
    auto* series = new QBarSeries;
    series->setBarWidth(0.9);
    const QStringList legend = legendTexts();
    for (int i = 0; i < labels_.size(); ++i) {
        auto* set = new QBarSet(legend.at(i));
        *set << values_[size_t(i)];
        set->setBrush(barShading(pointColour(i)));
        set->setPen(QPen(pointColour(i).darker(150)));
        // Each set holds one value, so the captured i, not the signal's index, tells which point
        // is hovered.
        connect(set, &QBarSet::hovered, this, [this, i](bool on, int) { showHover(on, i); });
        series->append(set);
    }
    chart()->addSeries(series);
    // The axes stay from one drawing to the next: axes taken out of a chart leave their labels
    // behind on the scene.
    if (!x_) {
        x_ = new QBarCategoryAxis;
        x_->append(QStringLiteral(" "));
        x_->setGridLineVisible(false);
        y_ = new AmountAxis;
        chart()->addAxis(x_, Qt::AlignBottom);
        chart()->addAxis(y_, Qt::AlignLeft);
    }
    // top and bottom set the range: with no points 1 and 0; values 1000 and 200 give 0 to 1120,
    // which AmountAxis rounds in steps of 200 to 0 to 1200.
    const double top = values_.empty() ? 1 : *std::max_element(values_.begin(), values_.end());
    const double bottom = values_.empty() ? 0 : *std::min_element(values_.begin(), values_.end());
    // Room above the highest bar for its mark.
    y_->setAmountRange(std::min(0.0, bottom * 1.1), std::max(1.0, top * 1.12));
    series->attachAxis(x_);
    series->attachAxis(y_);
}

QList<CounterpartyChart::PlacedMark> CounterpartyChart::placedMarks() const
{
    QList<PlacedMark> placed;
    // Nothing is placed for hidden marks, for no points, or before a series exists.
    if (style_.marks == Marks::Hidden || labels_.isEmpty() || chart()->series().isEmpty())
        return placed;
    const QStringList marks = markTexts();
    const QFontMetricsF fm(markFont(this));
    const QRectF bounds = QRectF(view_->viewport()->rect()).adjusted(1, 1, -1, -1);
    const int n = int(labels_.size());
    // The largest points are marked first; a mark keeps a pixel of air around it, and a bar's
    // callout line is kept clear as well.
    const bool bars = style_.kind == Kind::Bar;
    auto taken = [bars](const QRectF& box) {
        return box.adjusted(-1, -1, 1, 1 + (bars ? kCalloutLength : 0));
    };
    auto fits = [&](const QRectF& box) {
        if (!bounds.contains(box))
            return false;
        for (const PlacedMark& m : placed)
            if (taken(m.box).intersects(taken(box)))
                return false;
        return true;
    };
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal amounts keep the order of their points; signs are ignored, so a large
    // negative bar is marked early.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return std::fabs(values_[size_t(a)]) > std::fabs(values_[size_t(b)]);
    });
    auto byPoint = [&placed] {
        // The result is returned in point order, whatever order the marks were placed in.
        std::sort(placed.begin(), placed.end(),
                  [](const PlacedMark& a, const PlacedMark& b) { return a.point < b.point; });
        return placed;
    };
    if (style_.kind == Kind::Bar) {
        auto* series = static_cast<QBarSeries*>(chart()->series().first());
        const double width = series->barWidth();
        for (int i : order) {
            // All bars share one category centred on 0 and spanning the bar width, each taking an
            // equal part: with 3 points and width 0.9 the centres are -0.3, 0 and 0.3.
            const double x = -width / 2 + width * (i + 0.5) / n;
            // A negative bar's mark stands on the zero line, not at its lower end.
            const QPointF top = view_->mapFromScene(
                chart()->mapToPosition(QPointF(x, std::max(0.0, values_[size_t(i)])), series));
            const double w = fm.horizontalAdvance(marks.at(i)) + 6;
            // The box sits kCalloutLength pixels above the bar top, leaving room for the line
            // painted down to the bar.
            const QRectF box(top.x() - w / 2, top.y() - kCalloutLength - fm.height() - 2, w,
                             fm.height() + 2);
            if (fits(box))
                placed.push_back({i, box});
        }
        return byPoint();
    }
    // Pie: each mark at the end of a short arm from the middle of its slice, to the right of
    // the arm on the right half and to its left on the left half.
    auto* series = static_cast<QPieSeries*>(chart()->series().first());
    const QRectF area = chart()->plotArea();
    // Radius and centre follow the plot area, pieSize() and the pie's position.
    const double radius = std::min(area.width(), area.height()) * series->pieSize() / 2;
    const QPointF centre =
        view_->mapFromScene(QPointF(area.left() + area.width() * series->horizontalPosition(),
                                    area.top() + area.height() * series->verticalPosition()));
    const QList<QPieSlice*> slices = series->slices();
    for (int i : order) {
        if (i >= slices.size())
            continue;
        const double mid =
            qDegreesToRadians(slices.at(i)->startAngle() + slices.at(i)->angleSpan() / 2);
        // Slice angles run clockwise from twelve o'clock and the view's y grows downward, so sin
        // and -cos give the direction.
        const QPointF dir(std::sin(mid), -std::cos(mid));
        // The arm ends 14 pixels outside the rim.
        const QPointF end = centre + dir * (radius + 14);
        const double w = fm.horizontalAdvance(marks.at(i)) + 6;
        const double left = dir.x() >= 0 ? end.x() + 3 : end.x() - 3 - w;
        const QRectF box(left, end.y() - (fm.height() + 2) / 2, w, fm.height() + 2);
        if (fits(box))
            placed.push_back({i, box});
    }
    return byPoint();
}

// Placement is recomputed on every paint, so marks follow resizing with no stored state.
void CounterpartyChart::paintMarks(QPainter* painter) const
{
    const QList<PlacedMark> placed = placedMarks();
    if (placed.isEmpty())
        return;
    const QStringList marks = markTexts();
    painter->save();
    // The view paints in scene coordinates: the boxes are in the viewport's.
    painter->setTransform(QTransform());
    painter->setPen(QColor(0x40, 0x40, 0x40));
    painter->setFont(markFont(this));
    const bool pie = style_.kind == Kind::Pie;
    QPointF centre;
    if (pie) {
        const QRectF area = chart()->plotArea();
        auto* series = static_cast<QPieSeries*>(chart()->series().first());
        centre =
            view_->mapFromScene(QPointF(area.left() + area.width() * series->horizontalPosition(),
                                        area.top() + area.height() * series->verticalPosition()));
    }
    for (const PlacedMark& m : placed) {
        if (pie) {
            // The line starts at the box side facing the pie and runs 10 pixels toward its centre,
            // the direction divided by its length.
            const QPointF anchor(m.box.center().x() < centre.x() ? m.box.right() : m.box.left(),
                                 m.box.center().y());
            const QPointF toward = centre - anchor;
            painter->drawLine(anchor,
                              anchor + toward * (10.0 / std::hypot(toward.x(), toward.y())));
        } else {
            const QPointF base(m.box.center().x(), m.box.bottom());
            // A bar's callout line drops from the box's bottom edge by kCalloutLength to the bar
            // top.
            painter->drawLine(base, base + QPointF(0, kCalloutLength));
        }
        painter->fillRect(m.box, QColor(255, 255, 225));
        painter->drawRect(m.box);
        painter->drawText(m.box, Qt::AlignCenter, marks.at(m.point));
    }
    painter->restore();
}

void CounterpartyChart::drawPie()
{
    auto* series = new QPieSeries;
    series->setPieSize(kPieSize);
    for (int i = 0; i < labels_.size(); ++i) {
        // Negative amounts become empty slices, while their percentage marks still use the signed
        // values.
        QPieSlice* slice = series->append(labels_.at(i), std::max(0.0, values_[size_t(i)]));
        // The marks are placed and drawn by the chart, so that none covers another.
        slice->setLabelVisible(false);
        slice->setPen(QPen(pointColour(i).darker(150)));
        slice->setBrush(pointColour(i));
    }
    connect(series, &QPieSeries::hovered, this, [this, series](QPieSlice* slice, bool on) {
        // The slice's index in the series is its point index, as slices were appended in row
        // order.
        showHover(on, int(series->slices().indexOf(slice)));
    });
    chart()->addSeries(series);
    // Shaded at once, as the plot area may not change again to trigger shadePie().
    shadePie();
}

void CounterpartyChart::shadePie()
{
    // Light at the centre, full colour at the rim: a raised, rounded pie.
    if (chart()->series().isEmpty())
        return;
    // Replaces the flat brushes set in drawPie() with radial gradients centred on the pie.
    auto* series = static_cast<QPieSeries*>(chart()->series().first());
    const QRectF area = chart()->plotArea();
    const double radius = std::min(area.width(), area.height()) * series->pieSize() / 2;
    const QPointF centre(area.left() + area.width() * series->horizontalPosition(),
                         area.top() + area.height() * series->verticalPosition());
    const QList<QPieSlice*> slices = series->slices();
    for (int i = 0; i < slices.size(); ++i) {
        // The radius is kept at least 1 so an empty plot area still gives a usable gradient.
        QRadialGradient g(centre, std::max(radius, 1.0));
        g.setColorAt(0, pointColour(i).lighter(170));
        g.setColorAt(1, pointColour(i).darker(110));
        slices.at(i)->setBrush(g);
    }
}
