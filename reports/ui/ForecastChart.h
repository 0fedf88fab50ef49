#pragma once
#include <QChartView>
#include <QDate>
#include <QString>

#include <vector>

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
struct ForecastResult;

// The forecast's daily line: the end-of-day balance of the account shown (or of every account)
// from today to the horizon, the part of it below zero shaded, and the account's credit limit as
// a dashed line at minus the limit. Days are labelled "dd/MM" along the bottom, amounts in reais
// with "." grouping thousands along the left, both at round steps so that no two labels meet.
class ForecastChart : public QChartView {
    Q_OBJECT
public:
    explicit ForecastChart(QWidget* parent = nullptr);

    // Draws `result`'s line, named after the account or accounts it shows.
    void showForecast(const ForecastResult& result, const QString& shown);
    // An empty chart (no forecast, or one that could not be computed).
    void clearForecast();

    // What is drawn, in reais: the line's points (day, balance), the lower edge of the shaded
    // part (the line where it is below zero, zero elsewhere, with the crossings of zero added),
    // and the limit line's height (0 when none is drawn).
    std::vector<QPointF> linePoints() const;
    std::vector<QPointF> shadedEdge() const;
    double limitLine() const { return limit_; }
    // The labels of the axes, in order.
    QStringList dayLabels() const;
    QStringList amountLabels() const;

    // Round steps for an axis from `low` to `high` showing at most `most` labels: 1, 2 or 5
    // times a power of ten.
    static double niceStep(double low, double high, int most);

private:
    // Labels the axes at round steps, as many as the plot area's size lets stand apart.
    void labelAxes();

    QDate today_;
    int horizon_ = 0;
    double low_ = 0, high_ = 0;
    QLineSeries* line_;
    QLineSeries* zero_;
    QLineSeries* below_;
    QAreaSeries* area_;
    QLineSeries* limitSeries_;
    QCategoryAxis* days_;
    QCategoryAxis* amounts_;
    double limit_ = 0;
};
