#pragma once
#include "grid/GroupingModel.h"
#include "grid/ItemRoles.h"
#include "grid/ui/GridColumn.h"
#include "grid/ui/GridContext.h"
#include "grid/ui/GridSettings.h"

#include <QColor>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CurrentRowLink;
class EditableTableModel;
class QAbstractItemModel;
class QHeaderView;
class QItemSelectionModel;
class QMenu;
class QTreeView;

namespace datagrid {
class GridView;
class GridDelegate;
class GridHeader;
class GroupByArea;
class RowIndicator;
class GridFooter;
}  // namespace datagrid

// The grid every page lists its rows in: a table of fixed columns over a flat model (a record set
// is bound to it by GridBinding), edited in place or read-only, optionally grouped by one column
// with sums in the group rows, in always-visible group footers and in a footer under the view.
//
// A page declares its columns in order, then the grouping and the sums, by field name:
//
//     GridBinding::bind(*grid, &dm.IbLancamentos);
//     grid->addColumn("TIPO", QString()).setImageCombo(tipos, false);
//     grid->addColumn("LCK_TIPO", "Tipo");
//     grid->addColumn("EFETIVADO", "Efet").setCheckBox("S", "N").setColorHook(...);
//     grid->addColumn("VALOR_PAGO", "A Pagar");
//     grid->setGroupColumn("LCK_TIPO");
//     grid->setSummaries(GroupingModel::Placement::GroupRow, {"VALOR_PAGO"});
//
// The grid follows the source's current row and moves it when the user picks a row; while the
// source stands still (a record set with its display off) so does the grid, catching up at the
// one reset that follows. Over a source whose rows are edited whole (an EditableTableModel) an
// editor that opens begins its row's edit, the editor hands its text in when the source asks
// before writing the row, and whatever the source refuses is told to the user here, at the
// window's edge.
//
// Over an editable model the grid is typed into as a spreadsheet is. The current cell is always
// framed; arrows move it, F2 or a typed key opens its editor (the key typed into it), a space
// ticks a check box cell only when that cell is current. Tab and Shift+Tab walk the cells of the
// row that can be edited, in screen order, passing read-only, calculated and generated-key cells;
// Tab on the last one posts the row and goes on to the next row (after a new row, to another new
// row; after the last row, to a new one), so Tab never leaves the grid; Ctrl+Tab does. Enter
// closes an open editor keeping its text and otherwise posts the row; Ctrl+Enter posts at once;
// Esc drops an open editor's text, then cancels the row. Insert or Ctrl+N begins a new row and
// puts the cursor in the first cell the user fills (never a generated key); Ctrl+Delete deletes
// the row after its question. These row verbs go to a navigator when the page has one
// (setRowVerbs), so that keys and buttons ask the same and obey the same rules. A new row left
// untouched is dropped when the user moves off it.
//
// A lookup cell is typed into: the name is completed from the list as it is typed; a name that
// names no listed row is added to the list, after the question the model gives for the column
// (ItemRole::NewRowQuestion), and chosen.
//
// After the rows are read again the grid shows the row the user was on, when it is still there,
// comfortably inside the view; otherwise the first rows, with the first one current. Amount
// columns (any column that is not text) keep the width of their widest value, sums included, as
// values change; text columns share what width is left, the widest giving way first, so that
// every column stays in view. A click on a column header sorts the rows by it inside their
// groups (a second click, descending); the order holds across readings until another header is
// clicked.
//
// Everything shown can be read back without the widgets: the visible columns in screen order
// (visibleColumns) with their captions (captionOf) and fields, the grouping, group rows and sums
// (groupingModel: RowKindRole, SumRole, groupSum, totalSum, formatSum), the footer texts
// (footerText) and the cell colours (Column::cellColors). The grid's parts see it through a small
// interface of their own (datagrid::GridContext).
class DataGrid : public QWidget, private datagrid::GridContext {
    Q_OBJECT
public:
    using Column = GridColumn;
    using CellColorHook = GridColumn::CellColorHook;
    using ImageItem = GridColumn::ImageItem;
    using Placement = GroupingModel::Placement;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // --- data -------------------------------------------------------------------------------
    // Binds the grid to a flat model. Declared columns find their model column by the field
    // name the model gives in ItemRole::FieldName (columnsDeclared lets a model make its columns
    // from them); the columns of a model without field names are configured through
    // column(int). With `currentRow`, a selection model over `model` whose current index is the
    // source's current row, the grid follows that row and moves it when the user picks a row;
    // Insert, Ctrl+Del and Esc insert, remove and revert rows through the model.
    void setSourceModel(QAbstractItemModel* model, QItemSelectionModel* currentRow = nullptr);
    GroupingModel* groupingModel() const { return grouping_; }
    // Writes the sums for the user (group rows, group footers, footer); the default writes the
    // number with "," decimals.
    void setSumFormatter(GroupingModel::SumFormatter formatter);

    // --- columns ----------------------------------------------------------------------------
    // Adds a column at the end; without a caption it shows the field's display label.
    Column& addColumn(const QString& field);
    Column& addColumn(const QString& field, const QString& caption);
    // The declared column of a field, or of a model column (made on demand for a plain model).
    Column* column(const QString& field) const;
    Column& column(int modelColumn);
    int columnCount() const { return int(columns_.size()); }
    Column* columnAt(int i) const;
    // The declared column shown in a model column, or null.
    Column* columnOfModel(int modelColumn) const override;

    // --- editing ----------------------------------------------------------------------------
    // A read-only grid refuses editing, inserting and deleting.
    void setReadOnly(bool on);
    bool isReadOnly() const { return settings_.readOnly; }

    // --- grouping and sums ------------------------------------------------------------------
    // Groups by a field ("" for no grouping); groups come sorted ascending by value.
    void setGroupColumn(const QString& field) override;
    QString groupField() const { return settings_.groupField; }
    void setSummaries(Placement where, const QStringList& fields) override;
    QStringList summaries(Placement where) const override;
    void setGroupFootersVisible(bool on);
    bool groupFootersVisible() const;
    void setFooterVisible(bool on);
    bool isFooterVisible() const { return settings_.footerVisible; }
    // The text the footer shows under a model column (empty when the column is not summed).
    QString footerText(int modelColumn) const override;
    void setGroupByAreaVisible(bool on) override;
    bool isGroupByAreaVisible() const { return settings_.groupAreaVisible; }
    void expandAll() override;
    void collapseAll() override;

    // --- look -------------------------------------------------------------------------------
    void setRowHeight(int pixels) override;
    int rowHeight() const { return settings_.rowHeight; }
    void setRowIndicatorVisible(bool on);
    bool isRowIndicatorVisible() const { return settings_.indicatorVisible; }
    void setHeaderVisible(bool on);
    // Whole rows are selected and no cell shows the focus (read-only lists).
    void setRowSelectOnly(bool on);
    bool rowSelectOnly() const { return settings_.rowSelectOnly; }
    // The selection is shown only while the grid has the focus.
    void setHideSelectionWithoutFocus(bool on);
    bool hidesSelectionWithoutFocus() const { return settings_.hideSelection; }
    // Typing looks for the next row whose cell in the current column starts with the typed text.
    void setIncrementalSearch(bool on);
    bool incrementalSearch() const { return settings_.incrementalSearch; }
    QString incrementalSearchText() const { return searchText_; }
    void setGridLines(const QColor& color);
    QColor gridLineColor() const { return settings_.gridColor; }
    // A band under every row, `width` pixels high.
    void setRowSeparator(int width, const QColor& color);
    void setBackgroundColor(const QColor& color);
    // A read-only grid without title row, row indicator, group-by area and footer: a small
    // summary table with chosen widths and colours. Its columns can still be resized by dragging
    // the lines between them.
    void setPlain(bool on);
    bool isPlain() const { return settings_.plain; }

    // Fits every visible column to its caption and its widest formatted value, measured on a
    // bounded sample of rows.
    void bestFit();
    int bestFitWidth(int modelColumn) const;
    // One text column takes the width the other columns leave free and, when the grid is too
    // narrow for all of them, gives up its own first (down to its caption's width), so that no
    // column hides behind a scroll bar. The width it was fitted or dragged to is kept.
    void setStretchColumn(const QString& field);
    QString stretchColumn() const { return stretchField_; }
    // Fits the columns once control returns to the event loop (several requests, one fit). A
    // grid that is not plain does so by itself whenever rows arrive while it was empty.
    void fitSoon();

    // --- current row ------------------------------------------------------------------------
    // The source row of the grid's current data row, -1 when none (or a group row).
    int currentSourceRow() const;
    QModelIndex indexOfSourceRow(int sourceRow, int modelColumn = 0) const;
    // Puts the focus on the current row's first cell the user fills: the first cell Tab stops at
    // that holds nothing yet (the first one Tab stops at when all hold something), so that
    // typing goes there after a new row is begun.
    void focusEntryCell();

    // The verbs of a row the keys ask for.
    enum class RowVerb { New, Delete, Post, Cancel };
    // Who carries them out; by default the grid does, through its model ("Apagar registro?"
    // asked before a delete). Answers whether the verb was carried out.
    using RowVerbs = std::function<bool(RowVerb)>;
    void setRowVerbs(RowVerbs verbs) { rowVerbs_ = std::move(verbs); }
    // Puts the focus on the current row's cell of `field` (a value to mend there).
    void focusField(const QString& field);

    // --- what printing and export read --------------------------------------------------------
    // The caption shown over a model column (the declared caption or the model's).
    QString captionOf(int modelColumn) const override;
    // The visible model columns in the order they stand on the screen.
    QList<int> visibleColumns() const;

    // --- parts, for pages and tests ---------------------------------------------------------
    QTreeView* view() const override;
    QHeaderView* header() const override;
    QWidget* groupByArea() const;
    QWidget* footer() const;
    QWidget* rowIndicator() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The grouping changed (by the user or the program); the field is empty when ungrouped.
    void groupingChanged(const QString& field);
    // The declared columns changed: the fields they show, in order.
    void columnsDeclared(const QStringList& fields);

private:
    friend class GridColumn;

    // --- what the parts ask (datagrid::GridContext) -------------------------------------------
    const GridSettings& settings() const override { return settings_; }
    // The field a model column shows (its number for a model without field names).
    QString fieldOfModelColumn(int modelColumn) const override;
    // The model column shown first on the screen, -1 when none is shown.
    int firstVisibleColumn() const override;
    int groupColumn() const override;
    // The state of the source's current row (browse when the grid follows no current row).
    RowState currentRowState() const override;
    void groupByModelColumn(int modelColumn) override;
    bool handleKey(QKeyEvent* event) override;
    bool editorKey(QKeyEvent* event) override;
    bool tabKey(bool forward) override;
    bool takesTab() const override;
    void editorOpened(const QModelIndex& viewIndex) override;
    void editorClosed() override;
    // Runs an edit of the source the user asked for at the window's edge: the connection is
    // checked first and a refusal the source kept is told (see guardedCall).
    bool runEdit(const std::function<bool()>& edit) override;
    void refreshSideParts() override;
    // While an editor is open it hands its text in, or drops it, when the source asks.
    void handInEditor();
    void dropEditor();
    // Runs the incremental search as typing `text` would.
    bool searchFor(const QString& text);
    // The header's pop-up menu for a column: grouping, column hiding, best fit. Caller owns it.
    QMenu* createHeaderMenu(int modelColumn);

    void bindSource(QAbstractItemModel* model);
    void applyColumns();
    void resolveColumns();
    void applyColumnLook(Column& c);
    QList<int> modelColumnsOf(const QStringList& fields) const;
    void applyMode();
    void followSource();
    void showRow(const QModelIndex& viewIndex);
    int modelColumnOfField(const QString& field) const;
    int sourceCurrentRow() const;
    void viewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void rememberExpansion();
    void restoreExpansion();
    void focusChanged(QWidget* old, QWidget* now);
    bool hasFocusInside() const;
    bool insertRow();
    bool deleteRow();
    void showHeaderMenu(const QPoint& pos);
    bool runRowVerb(RowVerb verb);
    bool defaultRowVerb(RowVerb verb);
    // The model columns Tab stops at in a source row, in screen order.
    QList<int> tabStops(int sourceRow) const;
    // Tab from the current cell, forwards or backwards (see the class comment).
    void moveByTab(bool forward);
    // Makes a cell current and gives the view the focus.
    void goToCell(const QModelIndex& viewIndex);
    // The data row shown after (or before) a source row, -1 when none.
    int neighbourRow(int sourceRow, bool after) const;
    // Moves the focus to the widget after (or before) the grid.
    void leaveGrid(bool forward);
    // A new row is current that nobody has typed into yet.
    bool untouchedNewRow() const;

    // --- reading the rows again ---------------------------------------------------------------
    void rememberCurrentRow();
    void showRowAfterReset();
    // The current row in view, away from the view's edges.
    void showCurrentComfortably();

    // --- widths -------------------------------------------------------------------------------
    // Whether a column holds text (its width may give way) rather than amounts, dates or codes.
    bool isTextColumn(int modelColumn) const;
    // Lays the columns out from the widths they want: see setStretchColumn.
    void layOutColumns();
    // Rows or sums changed: amount columns grow to their widest value.
    void noteChangedRows(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void growAmountColumns();
    // The width a column needs for its sums and its widest summed values.
    int summedWidth(int modelColumn) const;
    int cellPadding() const;
    void applySort();

    std::vector<std::unique_ptr<Column>> columns_;
    std::vector<std::unique_ptr<Column>> modelColumns_;  // made on demand for a plain model
    QPointer<QAbstractItemModel> source_;
    QPointer<EditableTableModel> editable_;  // the source, when its rows are edited whole
    GridSettings settings_;
    QPointer<QItemSelectionModel> currentRow_;
    CurrentRowLink* link_ = nullptr;
    GroupingModel::SumFormatter sumFormatter_;
    GroupingModel* grouping_;
    datagrid::GridView* view_;
    datagrid::GridDelegate* delegate_;
    datagrid::GridHeader* header_;
    datagrid::GroupByArea* groupArea_;
    datagrid::RowIndicator* indicator_;
    datagrid::GridFooter* footer_;

    void sourceRowsInserted(int first, int last);
    void groupRowsInserted(const QModelIndex& parent, int first, int last);

    void sectionResized(int logical, int newSize);

    QString stretchField_;
    // The width each model column wants: fitted, grown or set by the user.
    QHash<int, int> wanted_;
    // Text columns, found at the last fit; columns the user sized keep their width.
    QSet<int> textColumns_;
    QSet<int> userSized_;
    bool stretching_ = false;
    std::vector<int> changedRows_;
    bool growPending_ = false;

    RowVerbs rowVerbs_;
    // The new row begun for the user and not typed into yet.
    QPersistentModelIndex untouched_;
    // The row (by its key) and the column the user was on when the rows were read again.
    QVariant rememberedKey_;
    int rememberedColumn_ = -1;
    bool sorting_ = false;

    bool fitPending_ = false;
    bool emptyBeforeReset_ = true;
    bool syncing_ = false;
    bool searching_ = false;
    QString searchText_;
    // Expanded groups, by value, kept across resets of the model.
    bool allExpanded_ = false;
    QSet<QString> expanded_;
};
