#pragma once
#include <QObject>

class DataGrid;
class RecordSet;
class RecordSetModel;

// What binds a grid to a record set: a model over the record set showing the grid's declared
// columns (made again when they change), the record set's current row as the grid's, and sums
// written as the summed fields write their values. The grid edits the rows through that model,
// as the page's editor panel (CurrentRowMapper) and navigator do. Owned by the grid.
class GridBinding : public QObject {
    Q_OBJECT
public:
    // Binds `grid` to `recordSet`, replacing any earlier binding; null leaves the grid empty.
    // Answers the model the grid shows, for the page's other controls to bind to.
    static RecordSetModel* bind(DataGrid& grid, RecordSet* recordSet);
    // The model a grid is bound to, or null.
    static RecordSetModel* modelOf(const DataGrid& grid);

private:
    GridBinding(DataGrid& grid, RecordSet& recordSet);

    RecordSetModel* model_;
};
