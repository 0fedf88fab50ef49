#pragma once
#include <QStringList>

#include <vector>

class PivotCube;

// What the pivot chart draws from the cells the grid shows: one point per row of the grid (or
// per column), one series per column (or per row), in the order, colours and kind the user chose
// from the chart's tool bar.
class PivotChartData {
public:
    enum class Sort { GridOrder, ByName, ByValue };
    enum class Kind { Bar, Line, HorizontalBar, Point, Pie, Area };
    struct Settings {
        bool useRows = true;     // points are the grid's rows; otherwise its columns
        bool highestHot = true;  // the highest values drawn hot (red), the lowest cold (blue)
        Sort sort = Sort::ByValue;
        Kind kind = Kind::Bar;
    };
    struct Series {
        QString name;
        std::vector<double> values;  // per point; an empty cell counts 0
        double heat = 0;             // 0 cold .. 1 hot, from the series' total
    };

    // The points and series of the cube as its grid shows it now.
    static PivotChartData from(const PivotCube& cube, const Settings& settings);

    QStringList points;
    std::vector<double> pointTotals;  // the grid's total for each point
    std::vector<double> pointHeat;    // 0 cold .. 1 hot, from the point's total
    std::vector<Series> series;
};
