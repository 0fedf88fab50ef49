#pragma once
#include "grid/GroupingModel.h"
#include "grid/ItemRoles.h"
#include "grid/ui/GridSettings.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CurrentRowLink;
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
// one reset that follows.
//
// Everything shown can be read back without the widgets: the visible columns in screen order
// (visibleColumns) with their captions (captionOf) and fields, the grouping, group rows and sums
// (groupingModel: RowKindRole, SumRole, groupSum, totalSum, formatSum), the footer texts
// (footerText) and the look (settings) and cell colours (Column::cellColors).
class DataGrid : public QWidget {
    Q_OBJECT
public:
    // Called for every data cell of a column before it is drawn; may change the cell's background
    // and text colours. The row is the source model's row, the column the model column.
    using CellColorHook =
        std::function<void(int sourceRow, int column, QColor& background, QColor& text)>;
    using Placement = GroupingModel::Placement;

    // One picture of an image combo column: the value stored, the picture and its description.
    struct ImageItem {
        QString description;
        QVariant value;
        QIcon icon;
    };

    // One column: the field it shows and how the cells are shown and edited.
    class Column {
    public:
        const QString& field() const { return field_; }
        // The column of the grid's model, -1 while the model has no such field.
        int modelColumn() const { return modelColumn_; }
        QString caption() const;
        Column& setCaption(const QString& caption);
        Column& setWidth(int pixels);
        // A check box ticked exactly when the value equals `checked`; clicking it (or the space
        // bar) writes `checked` or `unchecked` through the model.
        Column& setCheckBox(const QVariant& checked, const QVariant& unchecked);
        // A picture per value, with or without its description; edited with a drop-down list.
        Column& setImageCombo(const QList<ImageItem>& items, bool showDescription);
        Column& setColorHook(CellColorHook hook);
        // Fixed colours for every cell of the column (an invalid colour leaves the grid's own).
        Column& setColors(const QColor& background, const QColor& text);
        Column& setHidden(bool hidden);
        bool isHidden() const;

        // How the cells are shown and edited, for the grid's parts, printing and export.
        enum class Editor { Text, CheckBox, ImageCombo };
        Editor editor() const { return editor_; }
        const QVariant& checkedValue() const { return checked_; }
        const QVariant& uncheckedValue() const { return unchecked_; }
        const QList<ImageItem>& images() const { return images_; }
        bool showsDescription() const { return showDescription_; }
        const CellColorHook& colorHook() const { return hook_; }
        const QColor& background() const { return background_; }
        const QColor& textColor() const { return text_; }
        const ImageItem* imageFor(const QVariant& value) const;
        bool isChecked(const QVariant& value) const;
        // The colours of a data cell: the column's own, then what the colour hook makes of them.
        void cellColors(int sourceRow, QColor& background, QColor& text) const;

    private:
        friend class DataGrid;
        Column(DataGrid* grid, const QString& field) : grid_(grid), field_(field) {}

        DataGrid* grid_;
        QString field_;
        std::optional<QString> caption_;
        int width_ = 0;
        bool hidden_ = false;
        Editor editor_ = Editor::Text;
        QVariant checked_, unchecked_;
        QList<ImageItem> images_;
        bool showDescription_ = true;
        CellColorHook hook_;
        QColor background_, text_;
        bool widthPending_ = false;
        int modelColumn_ = -1;
    };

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
    QAbstractItemModel* sourceModel() const { return source_; }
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
    Column* columnOfModel(int modelColumn) const;

    // --- editing ----------------------------------------------------------------------------
    // A read-only grid refuses editing, inserting and deleting.
    void setReadOnly(bool on);
    bool isReadOnly() const { return settings_.readOnly; }

    // --- grouping and sums ------------------------------------------------------------------
    // Groups by a field ("" for no grouping); groups come sorted ascending by value.
    void setGroupColumn(const QString& field);
    QString groupField() const { return settings_.groupField; }
    void setSummaries(Placement where, const QStringList& fields);
    QStringList summaries(Placement where) const;
    void setGroupFootersVisible(bool on);
    bool groupFootersVisible() const;
    void setFooterVisible(bool on);
    bool isFooterVisible() const { return settings_.footerVisible; }
    // The text the footer shows under a model column (empty when the column is not summed).
    QString footerText(int modelColumn) const;
    void setGroupByAreaVisible(bool on);
    bool isGroupByAreaVisible() const { return settings_.groupAreaVisible; }
    void expandAll();
    void collapseAll();

    // --- look -------------------------------------------------------------------------------
    void setRowHeight(int pixels);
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
    // The state of the source's current row (browse when the grid follows no current row).
    RowState currentRowState() const;
    QModelIndex indexOfSourceRow(int sourceRow, int modelColumn = 0) const;
    // Runs the incremental search as typing `text` would.
    bool searchFor(const QString& text);

    // --- what the parts, printing and export read ---------------------------------------------
    const GridSettings& settings() const { return settings_; }
    // The caption shown over a model column (the declared caption or the model's).
    QString captionOf(int modelColumn) const;
    // The field a model column shows (its number for a model without field names).
    QString fieldOfModelColumn(int modelColumn) const;
    // The model column shown first on the screen, -1 when none is shown.
    int firstVisibleColumn() const;
    // The visible model columns in the order they stand on the screen.
    QList<int> visibleColumns() const;
    void groupByModelColumn(int modelColumn);
    // The side parts (row indicator, footer) follow the view's scrolling and repaints.
    void refreshSideParts();
    // Keys the grid answers before the view: insert, delete, cancel, incremental search.
    bool handleKey(class QKeyEvent* event);
    // The view opened a cell editor on one of its indexes.
    void editorOpened(const QModelIndex& viewIndex);
    // Puts the focus on the first editable cell, in screen order, of the current row, so that
    // typing goes there (after a new row is begun).
    void focusFirstEditableCell();
    // Ends an open cell editor: `keep` writes its text to the model first, otherwise it is
    // dropped. Answers false when the model refused the text: the editor then stays open.
    bool finishEditing(bool keep);

    // --- parts, for pages and tests ---------------------------------------------------------
    QTreeView* view() const;
    QHeaderView* header() const;
    QWidget* groupByArea() const;
    QWidget* footer() const;
    QWidget* rowIndicator() const;
    // The header's pop-up menu for a column: grouping, column hiding, best fit. Caller owns it.
    QMenu* createHeaderMenu(int modelColumn);
    // What a column header carries while it is dragged to the group-by area, and what the
    // group-by area's box carries while it is dragged back to the header.
    static const char* const kColumnMimeType;
    static const char* const kGroupMimeType;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A cell editor opened on a source row: the row is being changed from now on.
    void editingStarted(int sourceRow);
    // The grouping changed (by the user or the program); the field is empty when ungrouped.
    void groupingChanged(const QString& field);
    // The declared columns changed: the fields they show, in order.
    void columnsDeclared(const QStringList& fields);

private:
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

    std::vector<std::unique_ptr<Column>> columns_;
    std::vector<std::unique_ptr<Column>> modelColumns_;  // made on demand for a plain model
    QPointer<QAbstractItemModel> source_;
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

    void fitStretchColumn();
    void sectionResized(int logical, int newSize);

    QString stretchField_;
    // The stretching column's width before it was stretched: fitted or set by the user.
    int stretchNatural_ = 0;
    bool stretching_ = false;

    bool fitPending_ = false;
    bool emptyBeforeReset_ = true;
    bool syncing_ = false;
    bool searching_ = false;
    QString searchText_;
    // Expanded groups, by value, kept across resets of the model.
    bool allExpanded_ = false;
    QSet<QString> expanded_;
};
