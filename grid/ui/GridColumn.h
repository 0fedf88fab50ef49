#pragma once
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class DataGrid;

// One column of a DataGrid: the field it shows and how its cells are shown and edited. Pages set
// it up through DataGrid::addColumn; the grid's parts, printing and export read it.
class GridColumn {
public:
    // Called for every data cell of a column before it is drawn; may change the cell's background
    // and text colours. The row is the source model's row, the column the model column.
    using CellColorHook =
        std::function<void(int sourceRow, int column, QColor& background, QColor& text)>;
    // Whether Tab stops at the column's cell of a source row, beyond the cell being editable.
    using TabStopHook = std::function<bool(int sourceRow)>;

    // One picture of an image combo column: the value stored, the picture and its description.
    struct ImageItem {
        QString description;
        QVariant value;
        QIcon icon;
    };

    const QString& field() const { return field_; }
    // The column of the grid's model, -1 while the model has no such field.
    int modelColumn() const { return modelColumn_; }
    QString caption() const;
    GridColumn& setCaption(const QString& caption);
    GridColumn& setWidth(int pixels);
    // A check box ticked exactly when the value equals `checked`; clicking it (or the space
    // bar) writes `checked` or `unchecked` through the model.
    GridColumn& setCheckBox(const QVariant& checked, const QVariant& unchecked);
    // A picture per value, with or without its description; edited with a drop-down list.
    GridColumn& setImageCombo(const QList<ImageItem>& items, bool showDescription);
    GridColumn& setColorHook(CellColorHook hook);
    // Tab passes the cells for which the hook answers false (a cell the row makes moot); by
    // default Tab stops at every editable cell.
    GridColumn& setTabStop(TabStopHook hook);
    bool isTabStop(int sourceRow) const { return !tabStop_ || tabStop_(sourceRow); }
    // Fixed colours for every cell of the column (an invalid colour leaves the grid's own).
    GridColumn& setColors(const QColor& background, const QColor& text);
    GridColumn& setHidden(bool hidden);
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
    GridColumn(DataGrid* grid, const QString& field) : grid_(grid), field_(field) {}
    // Redraws the cells after a change of their look.
    void redraw();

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
    TabStopHook tabStop_;
    QColor background_, text_;
    bool widthPending_ = false;
    int modelColumn_ = -1;
};
