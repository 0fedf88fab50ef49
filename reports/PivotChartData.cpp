/*
 * Builds chart data from a pivot cube, with one axis giving the points and the other the series,
 * as chosen by useRows. A total per point is read against node 0 of the series axis. A permutation
 * of the points, sorted by name or value or left as is, is then applied to the labels, the totals
 * and every series, so they stay aligned. Heat for points and for series is each one's total
 * scaled to the range 0 to 1.
 */
#include "reports/PivotChartData.h"

#include "reports/PivotCube.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

using Axis = PivotCube::Axis;

QString pathLabel(const PivotCube& cube, Axis axis, int node)
{
    QStringList path;
    // Walks up the parents and stops before node 0, prepending each label, so a node "Y" under "X"
    // reads "X / Y".
    for (int n = node; n > 0; n = cube.node(axis, n).parent)
        path.prepend(cube.node(axis, n).label);
    return path.join(QStringLiteral(" / "));
}

// 0 for the lowest of the values, 1 for the highest; reversed when the lowest are hot.
std::vector<double> heatOf(const std::vector<double>& values, bool highestHot)
{
    std::vector<double> heat(values.size(), highestHot ? 1.0 : 0.0);
    if (values.empty())
        return heat;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double span = *hi - *lo;
    for (size_t i = 0; i < values.size(); ++i) {
        // When all values are equal the span is 0 and every value gets 1.0. Values 10, 20 and 30
        // give 0, 0.5 and 1.
        const double h = span > 0 ? (values[i] - *lo) / span : 1.0;
        heat[i] = highestHot ? h : 1.0 - h;
    }
    return heat;
}

}  // namespace

PivotChartData PivotChartData::from(const PivotCube& cube, const Settings& settings)
{
    const Axis pointAxis = settings.useRows ? Axis::Rows : Axis::Columns;
    const Axis seriesAxis = settings.useRows ? Axis::Columns : Axis::Rows;
    std::vector<int> pointNodes = cube.visibleNodes(pointAxis);
    std::vector<int> seriesNodes = cube.visibleNodes(seriesAxis);
    // Without a dimension across, the one series is the total.
    if (seriesNodes.empty())
        seriesNodes.push_back(0);
    auto cellValue = [&](int point, int serie) {
        // cube.value takes the row node first, so the arguments swap with the axis; a missing cell
        // counts as 0.
        const std::optional<double> v =
            settings.useRows ? cube.value(point, serie) : cube.value(serie, point);
        return v.value_or(0.0);
    };

    std::vector<double> totals;
    for (int p : pointNodes)
        totals.push_back(settings.useRows ? cube.value(p, 0).value_or(0.0)
                                          : cube.value(0, p).value_or(0.0));
    std::vector<size_t> order(pointNodes.size());
    std::iota(order.begin(), order.end(), 0);
    if (settings.sort == Sort::ByName) {
        QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        QStringList names;
        for (int p : pointNodes)
            names << pathLabel(cube, pointAxis, p);
        // A stable sort keeps the cube's order for ties; names are compared with Brazilian
        // Portuguese collation.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return collator.compare(names.at(qsizetype(a)), names.at(qsizetype(b))) < 0;
        });
    } else if (settings.sort == Sort::ByValue) {
        // Highest total first.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return totals[a] > totals[b]; });
    }

    PivotChartData out;
    for (size_t i : order) {
        out.points << pathLabel(cube, pointAxis, pointNodes[i]);
        out.pointTotals.push_back(totals[i]);
    }
    out.pointHeat = heatOf(out.pointTotals, settings.highestHot);
    std::vector<double> seriesTotals;
    for (int s : seriesNodes) {
        Series series;
        // Series node 0 is the total, named after the measure.
        series.name = s == 0 ? cube.measureCaption() : pathLabel(cube, seriesAxis, s);
        for (size_t i : order)
            series.values.push_back(cellValue(pointNodes[i], s));
        seriesTotals.push_back(std::accumulate(series.values.begin(), series.values.end(), 0.0));
        out.series.push_back(std::move(series));
    }
    const std::vector<double> heat = heatOf(seriesTotals, settings.highestHot);
    for (size_t i = 0; i < out.series.size(); ++i)
        out.series[i].heat = heat[i];
    return out;
}
