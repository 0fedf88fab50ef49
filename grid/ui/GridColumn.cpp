/*
 * Each setter stores part of the column's look and returns the column so that calls chain.
 * Caption, width and hiding go back through the grid's applyColumnLook; editor kind, pictures,
 * colours and the colour hook only repaint the view's viewport; the tab-stop hook does neither.
 * Cell values are matched to pictures and to the checked value by comparing their trimmedText.
 */
#include "grid/ui/GridColumn.h"

#include "grid/ui/DataGrid.h"
#include "grid/ui/GridLook.h"

#include <QTreeView>

using namespace datagrid;

QString GridColumn::caption() const
{
    // An explicitly set caption wins, even an empty one; otherwise the grid's caption for the
    // model column is used.
    if (caption_)
        return *caption_;
    return grid_->captionOf(modelColumn_);
}

GridColumn& GridColumn::setCaption(const QString& caption)
{
    caption_ = caption;
    grid_->applyColumnLook(*this);
    return *this;
}

GridColumn& GridColumn::setWidth(int pixels)
{
    width_ = pixels;
    widthPending_ = true;
    grid_->applyColumnLook(*this);
    return *this;
}

GridColumn& GridColumn::setCheckBox(const QVariant& checked, const QVariant& unchecked)
{
    editor_ = Editor::CheckBox;
    checked_ = checked;
    unchecked_ = unchecked;
    redraw();
    return *this;
}

GridColumn& GridColumn::setImageCombo(const QList<ImageItem>& items, bool showDescription)
{
    editor_ = Editor::ImageCombo;
    images_ = items;
    showDescription_ = showDescription;
    redraw();
    return *this;
}

GridColumn& GridColumn::setColorHook(CellColorHook hook)
{
    hook_ = std::move(hook);
    redraw();
    return *this;
}

GridColumn& GridColumn::setTabStop(TabStopHook hook)
{
    tabStop_ = std::move(hook);
    return *this;
}

GridColumn& GridColumn::setColors(const QColor& background, const QColor& text)
{
    background_ = background;
    text_ = text;
    redraw();
    return *this;
}

GridColumn& GridColumn::setHidden(bool hidden)
{
    hidden_ = hidden;
    grid_->applyColumnLook(*this);
    return *this;
}

bool GridColumn::isHidden() const
{
    // Once bound to a model column, the view's own hidden state is what counts, whoever hid it;
    // before that, the stored flag.
    return modelColumn_ >= 0 ? grid_->view()->isColumnHidden(modelColumn_) : hidden_;
}

void GridColumn::redraw()
{
    grid_->view()->viewport()->update();
}

const GridColumn::ImageItem* GridColumn::imageFor(const QVariant& value) const
{
    const QString v = trimmedText(value);
    // With duplicate values the first listed item wins; null when none matches.
    for (const auto& item : images_)
        if (trimmedText(item.value) == v)
            return &item;
    return nullptr;
}

void GridColumn::cellColors(int sourceRow, QColor& background, QColor& text) const
{
    background = background_;
    text = text_;
    // The hook runs only for a column bound to a model column; an unbound column keeps its fixed
    // colours.
    if (hook_ && modelColumn_ >= 0)
        hook_(sourceRow, modelColumn_, background, text);
}

bool GridColumn::isChecked(const QVariant& value) const
{
    return trimmedText(value) == trimmedText(checked_);
}
