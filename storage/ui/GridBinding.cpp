/*
 * Owns the RecordSetModel a grid shows, through a GridBinding parented to the grid; the model
 * follows the grid's declared columns and goes with its binding, which bind replaces and modelOf
 * finds as the grid's direct child.
 */
#include "storage/ui/GridBinding.h"

#include "base/Format.h"
#include "storage/Field.h"
#include "storage/RecordSet.h"
#include "storage/RecordSetModel.h"
#include "grid/ui/DataGrid.h"

namespace {
QStringList declaredFields(const DataGrid& grid)
{
    QStringList fields;
    for (int i = 0; i < grid.columnCount(); ++i)
        fields << grid.columnAt(i)->field();
    return fields;
}
}  // namespace

GridBinding::GridBinding(DataGrid& grid, RecordSet& recordSet)
    : QObject(&grid), model_(new RecordSetModel(recordSet, declaredFields(grid), this))
{
    // Redeclaring the same columns leaves the model as it is.
    connect(&grid, &DataGrid::columnsDeclared, model_, [m = model_](const QStringList& fields) {
        if (fields != m->fieldNames())
            m->setFieldNames(fields);
    });
    // The first row stored in an empty list gives the columns their widths.
    RecordSet* rs = &recordSet;
    // This runs on every state change, but fits the columns only when the set is browsing exactly
    // one record and the grid is not plain.
    connect(model_, &RecordSetModel::stateChanged, &grid, [rs, g = &grid] {
        if (rs->state() == RecordSet::State::Browse && rs->recordCount() == 1 && !g->isPlain())
            g->fitSoon();
    });
}

RecordSetModel* GridBinding::bind(DataGrid& grid, RecordSet* recordSet)
{
    // The old binding is looked up before the new one exists, because the new one is also a direct
    // child of the grid.
    GridBinding* old = grid.findChild<GridBinding*>(QString(), Qt::FindDirectChildrenOnly);
    RecordSetModel* model = nullptr;
    if (recordSet) {
        auto* binding = new GridBinding(grid, *recordSet);
        model = binding->model_;
        grid.setSumFormatter([model](int column, double sum) {
            const Field* f = model->fieldAt(column);
            return f ? f->formatValue(sum) : Format::number(sum);
        });
        grid.setSourceModel(model, model->currentRowSelection());
    } else {
        grid.setSourceModel(nullptr);
    }
    // The grid is switched to the new model, or to none, before the old binding and its model are
    // deleted.
    delete old;
    return model;
}

RecordSetModel* GridBinding::modelOf(const DataGrid& grid)
{
    const auto* binding = grid.findChild<GridBinding*>(QString(), Qt::FindDirectChildrenOnly);
    return binding ? binding->model_ : nullptr;
}
