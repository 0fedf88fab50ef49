/*
 * Builds a value axis from category boundaries: each label sits at its own value, one round step
 * apart, between bounds that include zero.
 */
#include "reports/ui/AmountAxis.h"

#include "base/Format.h"

#include <algorithm>
#include <cmath>

AmountAxis::AmountAxis(QObject* parent) : QCategoryAxis(parent)
{
    setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
}

double AmountAxis::roundStep(double span, int steps)
{
    if (!(span > 0) || steps < 1)
        return 1;
    const double raw = span / steps;
    // For span 1799 in 6 steps: raw 299.8 and power 100, and 5 × 100 is the first multiple
    // reaching it, so the step is 500; steps below 1 are raised to 1.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw)
            return std::max(1.0, m * power);
    return std::max(1.0, 10 * power);
}

void AmountAxis::setAmountRange(double low, double high, int steps, Labels labels)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    const double step = roundStep(high - low, steps);
    auto labelOf = [labels](double v) {
        switch (labels) {
            case Labels::Number:
                return Format::grouped(v, 0);
            case Labels::Percent:
                return Format::grouped(v, 0) + QLatin1Char('%');
            case Labels::Money:
                break;
        }
        return Format::currencyWhole(v);
    };
    // Example: 0 to 1799 gives step 500, first 0 and last 2000, so labels 0, 500 … 2000; the
    // loop's half step of slack keeps the last label despite rounding.
    const double first = std::floor(low / step) * step;
    double last = std::ceil(high / step) * step;
    if (last <= first)
        last = first + step;
    for (const QString& label : categoriesLabels())
        remove(label);
    setStartValue(first);
    // Labels must differ: the first one stands at the start.
    for (double v = first; v <= last + step / 2; v += step)
        append(labelOf(v), v);
    setRange(first, last);
}
