#pragma once
#include <QList>
#include <QModelIndex>
#include <QStringList>

#include <vector>

class QAbstractItemModel;

// The page settings every grid report starts from, in millimetres: Letter paper, portrait, equal
// margins, and the page header and footer at a fixed distance from the paper's edge.
struct ReportPage {
    static constexpr double kWidth = 215.9;
    static constexpr double kHeight = 279.4;
    static constexpr double kMargin = 12.7;
    static constexpr double kHeaderOffset = 6.35;
};

// The lines of a printed grid, read from the model the grid shows (a grouped model: group rows at
// the top level with their data rows as children, group footer rows after them), for the printed
// columns in their screen order. Every group is printed open.
class GridReport {
public:
    enum class Kind { Group, Data, GroupFooter };
    struct Line {
        Kind kind;
        // The row in the model, column 0.
        QModelIndex index;
        // A group row's label (with its sums); the cell texts of the other lines, one per column.
        QString label;
        QStringList cells;
    };

    static std::vector<Line> lines(const QAbstractItemModel& model, const QList<int>& columns);
};
