/*
 * Draws a daily balance forecast with Qt Charts: the balance line, a shaded band between a zero
 * line and the balance where it dips below zero, and a dashed credit-limit line, over two category
 * axes. showForecast converts the result's cents to reais, builds the points, and records the
 * value range, today's date and the horizon. labelAxes then picks label steps from the plot area's
 * current size. Labelling changes the plot area, so labelAxes is also connected to plotAreaChanged
 * and stops once the labels it would set are already there. clearForecast empties everything and
 * leaves labelAxes idle until the next forecast.
 */
#include "reports/ui/ForecastChart.h"

#include "base/Format.h"
#include "reports/Forecast.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QColor kLine(0x1f, 0x5f, 0xbf);
const QColor kBelowZero(0xd0, 0x20, 0x20, 90);
const QColor kLimit(0xb0, 0x00, 0x00);

// Empties a category axis.
void clearCategories(QCategoryAxis* axis)
{
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
}

// Labels an axis at `ticks` (ascending, at least one): each label stands on its value.
void label(QCategoryAxis* axis, const std::vector<double>& ticks,
           const std::function<QString(double)>& text)
{
    clearCategories(axis);
    const double first = ticks.front();
    const double last = ticks.back() > first ? ticks.back() : first + 1;
    // The first category ends on the first tick, so that its label is drawn too.
    axis->setStartValue(first - (last - first) * 1e-6);
    for (double t : ticks)
        axis->append(text(t), t);
    // The range runs from the first tick to the last; labelAxes widens the day axis afterwards.
    axis->setRange(first, last);
}

}  // namespace

double ForecastChart::niceStep(double low, double high, int most)
{
    // Divides the span by the gaps between labels, then rounds up to 1, 2, 5 or 10 times that
    // value's power of ten. With low -1200, high 3500 and most 6, the span is 4700, rough is 940
    // and power is 100; 100, 200 and 500 fall short, so the step is 1000. The floors on span and
    // count keep log10 and the division defined.
    const double span = std::max(high - low, 1e-9);
    const double rough = span / std::max(most - 1, 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough)
            return m * power;
    return 10 * power;
}

ForecastChart::ForecastChart(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(Qt::white);
    QChart* c = chart();
    c->setBackgroundBrush(Qt::white);
    c->setBackgroundRoundness(0);
    c->setAnimationOptions(QChart::NoAnimation);
    // Room on the right for the last day's label.
    c->setMargins(QMargins(4, 4, 24, 4));
    c->legend()->setAlignment(Qt::AlignTop);

    // zero_ and below_ only bound the area and are not added to the chart. line_ and limitSeries_
    // get no parent because addSeries makes the chart their owner.
    zero_ = new QLineSeries(this);
    below_ = new QLineSeries(this);
    area_ = new QAreaSeries(zero_, below_);
    area_->setObjectName(QStringLiteral("belowZero"));
    area_->setName(QStringLiteral("Abaixo de zero"));
    area_->setPen(Qt::NoPen);
    area_->setBrush(kBelowZero);
    line_ = new QLineSeries;
    line_->setObjectName(QStringLiteral("balanceLine"));
    line_->setPen(QPen(kLine, 2));
    limitSeries_ = new QLineSeries;
    limitSeries_->setObjectName(QStringLiteral("limitLine"));
    limitSeries_->setPen(QPen(kLimit, 2, Qt::DashLine));

    days_ = new QCategoryAxis;
    days_->setObjectName(QStringLiteral("days"));
    days_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    amounts_ = new QCategoryAxis;
    amounts_->setObjectName(QStringLiteral("amounts"));
    amounts_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    amounts_->setTitleText(QStringLiteral("R$"));
    c->addAxis(days_, Qt::AlignBottom);
    c->addAxis(amounts_, Qt::AlignLeft);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{area_, line_, limitSeries_}) {
        c->addSeries(s);
        s->attachAxis(days_);
        s->attachAxis(amounts_);
    }
    clearForecast();
    connect(c, &QChart::plotAreaChanged, this, &ForecastChart::labelAxes);
}

void ForecastChart::clearForecast()
{
    for (QLineSeries* s : {line_, zero_, below_, limitSeries_})
        s->clear();
    limit_ = 0;
    line_->setName(QString());
    // This also hides the shaded area's marker, which showForecast does not show again, so the
    // legend lists only the balance and limit lines.
    for (QLegendMarker* m : chart()->legend()->markers())
        m->setVisible(false);
    clearCategories(days_);
    clearCategories(amounts_);
    horizon_ = 0;
    today_ = QDate();
}

void ForecastChart::showForecast(const ForecastResult& result, const QString& shown)
{
    clearForecast();
    const std::vector<qint64>& daily = result.daily;
    if (daily.empty())
        return;
    QList<QPointF> points, edge;
    // Both bounds start at 0, so zero always lies inside the amount range.
    double low = 0, high = 0;
    for (size_t i = 0; i < daily.size(); ++i) {
        // Balances come in cents; 179900 becomes 1799.0 reais.
        const double v = double(daily[i]) / 100;
        low = std::min(low, v);
        high = std::max(high, v);
        points << QPointF(double(i), v);
        if (i > 0) {
            // The crossing is interpolated linearly. From 100 on the previous day to -300 today,
            // before/(before - v) = 100/400 = 0.25, so the edge gets (i - 0.75, 0).
            const double before = points[int(i) - 1].y();
            // Where the line crosses zero between two days, the shaded part starts or ends.
            if ((before < 0 && v > 0) || (before > 0 && v < 0))
                edge << QPointF(double(i) - 1 + before / (before - v), 0);
        }
        // The edge takes the balance where it is negative and 0 elsewhere, so the band covers only
        // the part below zero.
        edge << QPointF(double(i), std::min(v, 0.0));
    }
    const double lastDay = double(daily.size() - 1);
    line_->replace(points);
    line_->setName(QStringLiteral("Saldo previsto (%1)").arg(shown));
    zero_->replace(QList<QPointF>{{0, 0}, {lastDay, 0}});
    below_->replace(edge);
    // The limit is drawn as a negative balance: a limit of 50000 cents puts the line at -500.0.
    // With no limit it stays 0 and its series stays empty.
    limit_ = result.limit > 0 ? -double(result.limit) / 100 : 0;
    if (result.limit > 0) {
        limitSeries_->replace(QList<QPointF>{{0, limit_}, {lastDay, limit_}});
        limitSeries_->setName(
            QStringLiteral("Limite da conta (%1)").arg(Forecast::currency(-result.limit)));
        low = std::min(low, limit_);
    }
    QLegendMarker* lineMarker = chart()->legend()->markers(line_).value(0);
    if (lineMarker)
        lineMarker->setVisible(true);
    if (QLegendMarker* m = chart()->legend()->markers(limitSeries_).value(0))
        m->setVisible(result.limit > 0);

    today_ = result.today;
    horizon_ = int(lastDay);
    // A flat forecast, such as every day at 0, would leave no span; one real above and below gives
    // the axis room.
    if (high - low < 1) {
        high += 1;
        low -= 1;
    }
    low_ = low;
    high_ = high;
    labelAxes();
}

void ForecastChart::labelAxes()
{
    if (!today_.isValid())
        return;
    const QRectF plot = chart()->plotArea();
    // Each label takes the room between its value and the next one's: enough for a line of text
    // upright, for "dd/MM" across.
    const int mostAmounts = std::clamp(int(plot.height() / 34), 2, 9);
    // Picks the shortest of 7, 14, 30 and 60 days that gives each label 64 pixels, ending at 60 if
    // none fits. For a 90-day horizon on a 500-pixel plot, 7 days needs 13 * 64 = 832 pixels and
    // 14 days needs 7 * 64 = 448, so labels fall every 14 days.
    int dayStep = 7;
    for (int step : {7, 14, 30, 60}) {
        dayStep = step;
        if ((horizon_ / step + 1) * 64 <= plot.width())
            break;
    }
    std::vector<double> dayTicks;
    for (int d = 0; d <= horizon_; d += dayStep)
        dayTicks.push_back(d);
    const double step = niceStep(low_, high_, mostAmounts);
    std::vector<double> ticks;
    // Runs from the step multiple at or below low_ to the first at or past high_; low -1200, high
    // 3500 and step 1000 give -2000 to 4000. Values within a billionth of a step of zero become
    // exactly 0, so accumulated rounding never prints a tiny or negative zero.
    for (double t = std::floor(low_ / step) * step; t < high_ + step * 0.999; t += step)
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0 : t);
    if (ticks.size() < 2)
        ticks.push_back(ticks.back() + step);
    const QDate today = today_;
    const auto dayText = [today](double d) {
        return today.addDays(qint64(d)).toString(QStringLiteral("dd/MM"));
    };
    // Steps below one real need cents in their labels.
    const int decimals = step < 1 ? 2 : 0;
    const auto amountText = [decimals](double v) { return Format::grouped(v, decimals); };
    QStringList dayLabels, amountLabels;
    for (double d : dayTicks)
        dayLabels << dayText(d);
    for (double v : ticks)
        amountLabels << amountText(v);
    // Labelling again moves the plot area, which asks for labels again: the same ones end it.
    if (days_->categoriesLabels() == dayLabels && amounts_->categoriesLabels() == amountLabels)
        return;
    label(days_, dayTicks, dayText);
    // label ended the range at the last tick; this stretches it to the whole horizon, for example
    // from tick 84 to day 90.
    days_->setRange(0, std::max(double(horizon_), 1.0));
    label(amounts_, ticks, amountText);
}

std::vector<QPointF> ForecastChart::linePoints() const
{
    const QList<QPointF> p = line_->points();
    return {p.begin(), p.end()};
}

std::vector<QPointF> ForecastChart::shadedEdge() const
{
    const QList<QPointF> p = below_->points();
    return {p.begin(), p.end()};
}

QStringList ForecastChart::dayLabels() const
{
    return days_->categoriesLabels();
}

QStringList ForecastChart::amountLabels() const
{
    return amounts_->categoriesLabels();
}
