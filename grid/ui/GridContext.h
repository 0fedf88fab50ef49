#pragma once
#include "grid/GroupingModel.h"
#include "grid/ItemRoles.h"

#include <QStringList>
#include <QVariant>

#include <functional>

class GridColumn;
struct GridSettings;
class QHeaderView;
class QKeyEvent;
class QModelIndex;
class QTreeView;

namespace datagrid {

// The grid as its parts (view, cell delegate, header, group-by area, row indicator, footer) see
// it: what they read to draw and what they ask of it. The grid answers it; pages, printing and
// export use the grid's own public face instead.
class GridContext {
public:
    using Placement = GroupingModel::Placement;

    // --- what the parts read ----------------------------------------------------------------
    virtual const GridSettings& settings() const = 0;
    virtual QTreeView* view() const = 0;
    virtual QHeaderView* header() const = 0;
    // The declared column shown in a model column, or null.
    virtual GridColumn* columnOfModel(int modelColumn) const = 0;
    virtual QString captionOf(int modelColumn) const = 0;
    virtual QString fieldOfModelColumn(int modelColumn) const = 0;
    virtual int firstVisibleColumn() const = 0;
    // The model column the rows are grouped by, -1 when flat.
    virtual int groupColumn() const = 0;
    virtual QString footerText(int modelColumn) const = 0;
    virtual QStringList summaries(Placement where) const = 0;
    virtual RowState currentRowState() const = 0;

    // --- what the user asks through them ----------------------------------------------------
    virtual void setGroupColumn(const QString& field) = 0;
    virtual void groupByModelColumn(int modelColumn) = 0;
    virtual void setSummaries(Placement where, const QStringList& fields) = 0;
    virtual void setGroupByAreaVisible(bool on) = 0;
    virtual void expandAll() = 0;
    virtual void collapseAll() = 0;
    virtual void setRowHeight(int pixels) = 0;
    // Keys the grid answers before the view: insert, delete, post, cancel, incremental search.
    virtual bool handleKey(QKeyEvent* event) = 0;
    // Keys typed into an open cell editor that the grid answers (Tab, Enter, Esc, Ctrl+N...);
    // true when answered.
    virtual bool editorKey(QKeyEvent* event) = 0;
    // Tab or Shift+Tab pressed in the view; true when the grid moved its cell.
    virtual bool tabKey(bool forward) = 0;
    // Tab walks the cells of the row (an editable grid); a read-only list lets Tab leave it.
    virtual bool takesTab() const = 0;
    // The view opened a cell editor on one of its indexes, or closed the last one.
    virtual void editorOpened(const QModelIndex& viewIndex) = 0;
    virtual void editorClosed() = 0;
    // Runs an edit of the grid's model the user asked for (a cell written), at the window's
    // edge: the connection is checked first and a refusal the model kept is told. False when
    // refused.
    virtual bool runEdit(const std::function<bool()>& edit) = 0;
    // The side parts (row indicator, footer) follow the view's scrolling and repaints.
    virtual void refreshSideParts() = 0;

protected:
    ~GridContext() = default;
};

}  // namespace datagrid
