#include "reports/ui/CounterpartyChart.h"

#include "base/Format.h"
#include "storage/Columns.h"
#include "storage/RecordSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>

namespace {

// One colour per point, repeating.
QColor pointColour(int i)
{
    static const QColor colours[] = {
        QColor(0xd9, 0x3a, 0x2b), QColor(0x2e, 0x7d, 0x32), QColor(0xf9, 0xa8, 0x25),
        QColor(0x1e, 0x56, 0xb4), QColor(0x8e, 0x24, 0xaa), QColor(0x00, 0x89, 0x7b),
        QColor(0xef, 0x6c, 0x00), QColor(0x5d, 0x40, 0x37), QColor(0xc2, 0x18, 0x5b),
        QColor(0x55, 0x8b, 0x2f), QColor(0x03, 0x9b, 0xe5), QColor(0x6d, 0x4c, 0x41),
    };
    return colours[i % int(std::size(colours))];
}

// Light at the top, full colour at the bottom: the bar's face catches the light.
QBrush barShading(const QColor& c)
{
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, c.lighter(160));
    g.setColorAt(1, c.darker(115));
    return g;
}

}  // namespace

CounterpartyChart::CounterpartyChart(RecordSet& totals, const Style& style, QWidget* parent)
    : QChartView(parent), totals_(totals), style_(style)
{
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(Qt::white);
    setWindowTitle(QStringLiteral("Controle de Contas"));  // the charts' title, never shown
    chart()->setBackgroundBrush(Qt::white);
    chart()->setBackgroundRoundness(0);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->legend()->setAlignment(style_.kind == Kind::Pie ? Qt::AlignRight : Qt::AlignRight);
    connect(&totals_, &RecordSet::resetDone, this, &CounterpartyChart::rowsChanged);
    connect(&totals_, &RecordSet::stateChanged, this, [this] {
        if (!totals_.active() && !labels_.isEmpty())
            rowsChanged();
    });
    if (style_.kind == Kind::Pie)
        connect(chart(), &QChart::plotAreaChanged, this, &CounterpartyChart::shadePie);
}

void CounterpartyChart::rowsChanged()
{
    stale_ = true;
    if (isVisible())
        redraw();
}

void CounterpartyChart::showEvent(QShowEvent* e)
{
    QChartView::showEvent(e);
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
        if (nameField && valueField)
            for (int r = 0; r < totals_.recordCount(); ++r) {
                labels_ << totals_.valueAt(r, *nameField).toString();
                values_.push_back(totals_.valueAt(r, *valueField).toDouble());
                sum_ += values_.back();
            }
    }
    chart()->removeAllSeries();
    if (style_.kind == Kind::Pie)
        drawPie();
    else
        drawBars();
    viewport()->update();
}

QString CounterpartyChart::percentText(int i) const
{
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
                                                 : Format::grouped(values_[size_t(i)], 2));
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
    for (int i = 0; i < labels_.size(); ++i)
        out << (style_.percentInLegend ? percentText(i) + QLatin1Char(' ') + labels_.at(i)
                                       : labels_.at(i));
    return out;
}

void CounterpartyChart::drawBars()
{
    // Every point is a set of its own in a single category, so each bar has its own colour and
    // its own legend entry.
    auto* series = new QBarSeries;
    series->setBarWidth(0.9);
    const QStringList legend = legendTexts();
    for (int i = 0; i < labels_.size(); ++i) {
        auto* set = new QBarSet(legend.at(i));
        *set << values_[size_t(i)];
        set->setBrush(barShading(pointColour(i)));
        set->setPen(QPen(pointColour(i).darker(150)));
        series->append(set);
    }
    chart()->addSeries(series);
    // The axes stay from one drawing to the next: axes taken out of a chart leave their labels
    // behind on the scene.
    if (!x_) {
        x_ = new QBarCategoryAxis;
        x_->append(QStringLiteral(" "));
        x_->setGridLineVisible(false);
        y_ = new QValueAxis;
        y_->setLabelFormat(QStringLiteral("%.0f"));
        chart()->addAxis(x_, Qt::AlignBottom);
        chart()->addAxis(y_, Qt::AlignLeft);
    }
    const double top = values_.empty() ? 1 : *std::max_element(values_.begin(), values_.end());
    const double bottom = values_.empty() ? 0 : *std::min_element(values_.begin(), values_.end());
    y_->setRange(std::min(0.0, bottom * 1.1), std::max(1.0, top * 1.15));
    series->attachAxis(x_);
    series->attachAxis(y_);
    chart()->legend()->setVisible(!labels_.isEmpty());
}

void CounterpartyChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    if (style_.kind != Kind::Bar || style_.marks == Marks::Hidden || labels_.isEmpty() ||
        chart()->series().isEmpty())
        return;
    // Marks above the bars, each at the end of a short callout line.
    auto* series = static_cast<QBarSeries*>(chart()->series().first());
    const QStringList marks = markTexts();
    const int n = int(labels_.size());
    const double width = series->barWidth();
    painter->save();
    painter->setPen(QColor(0x40, 0x40, 0x40));
    QFont f = font();
    f.setPointSize(7);
    painter->setFont(f);
    const QFontMetrics fm(f);
    for (int i = 0; i < n; ++i) {
        const double x = -width / 2 + width * (i + 0.5) / n;
        const QPointF top = chart()->mapToPosition(QPointF(x, values_[size_t(i)]), series);
        const QPointF end = top - QPointF(0, kCalloutLength);
        painter->drawLine(top, end);
        const QString& t = marks.at(i);
        const int w = fm.horizontalAdvance(t) + 6;
        const QRectF box(end.x() - w / 2.0, end.y() - fm.height() - 2, w, fm.height() + 2);
        painter->fillRect(box, QColor(255, 255, 225));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignCenter, t);
    }
    painter->restore();
}

void CounterpartyChart::drawPie()
{
    auto* series = new QPieSeries;
    series->setPieSize(0.75);
    const QStringList marks = markTexts();
    for (int i = 0; i < labels_.size(); ++i) {
        QPieSlice* slice = series->append(marks.at(i), std::max(0.0, values_[size_t(i)]));
        slice->setLabelVisible(style_.marks != Marks::Hidden);
        slice->setLabelArmLengthFactor(0.1);
        slice->setPen(QPen(pointColour(i).darker(150)));
        slice->setBrush(pointColour(i));
    }
    chart()->addSeries(series);
    const QStringList legend = legendTexts();
    const QList<QLegendMarker*> markers = chart()->legend()->markers(series);
    for (int i = 0; i < markers.size() && i < legend.size(); ++i)
        markers.at(i)->setLabel(legend.at(i));
    chart()->legend()->setVisible(!labels_.isEmpty());
    shadePie();
}

void CounterpartyChart::shadePie()
{
    // Light at the centre, full colour at the rim: a raised, rounded pie.
    if (chart()->series().isEmpty())
        return;
    auto* series = static_cast<QPieSeries*>(chart()->series().first());
    const QRectF area = chart()->plotArea();
    const double radius = std::min(area.width(), area.height()) * series->pieSize() / 2;
    const QPointF centre(area.left() + area.width() * series->horizontalPosition(),
                         area.top() + area.height() * series->verticalPosition());
    const QList<QPieSlice*> slices = series->slices();
    for (int i = 0; i < slices.size(); ++i) {
        QRadialGradient g(centre, std::max(radius, 1.0));
        g.setColorAt(0, pointColour(i).lighter(170));
        g.setColorAt(1, pointColour(i).darker(110));
        slices.at(i)->setBrush(g);
    }
}
