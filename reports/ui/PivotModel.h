#pragma once
#include "reports/PivotCube.h"

#include <QAbstractTableModel>
#include <QFont>

#include <vector>

// The pivot grid as a table: the column headers (one band per column dimension, then the
// summary's caption) and the row headers (one column per row dimension) are part of the table,
// so that nested members can span the cells beneath or beside them; then one row per visible row
// member, one column per visible column member, and the totals last.
class PivotModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { NodeRole = Qt::UserRole + 1, AxisRole };
    struct Span {
        int row, column, rows, columns;
    };

    explicit PivotModel(PivotCube& cube, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int headerRows() const;
    int labelColumns() const;
    // Header cells that cover more than one cell.
    const std::vector<Span>& spans() const { return spans_; }
    // The member node shown in a header cell, -1 elsewhere.
    int nodeAt(const QModelIndex& index, PivotCube::Axis* axis = nullptr) const;
    // Expands or collapses the member of a header cell; answers false on other cells.
    bool toggle(const QModelIndex& index);

    // Row and column of the cell of two member nodes (0: the totals); -1 when not shown.
    int rowOf(int rowNode) const;
    int columnOf(int colNode) const;

    PivotCube& cube() const { return cube_; }

signals:
    // The header layout changed (the spans are new).
    void spansChanged();

private:
    void relayout();
    QString headerText(int row, int column) const;
    // The ancestor of `node` at `depth` (1 = top dimension).
    int ancestor(PivotCube::Axis axis, int node, int depth) const;

    PivotCube& cube_;
    std::vector<int> rows_, cols_;
    std::vector<Span> spans_;
    QFont dataFont_, captionFont_;
};
