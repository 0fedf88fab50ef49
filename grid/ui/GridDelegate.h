#pragma once
#include "grid/ui/GridColumn.h"

#include <QStyledItemDelegate>

class LookupCombo;
class QComboBox;
class QPainter;

namespace datagrid {

class GridContext;

// Cells: colours, check boxes, pictures, grid lines and the in-place editors.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(QWidget* parent, GridContext& grid);

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // Whether the text in a cell editor was refused by the model (told to the user once) and is
    // still unchanged: such an editor stays open for the user to mend or drop the text.
    static bool isRefused(const QWidget* editor);

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override;

    // Keys typed into an open editor that move between cells or rows go to the grid first.
    bool eventFilter(QObject* object, QEvent* event) override;

    // The check box answers a click (on release, so the press first makes the row current) and
    // the space bar by writing the other of its two values.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    static QAbstractItemModel* lookupList(const QModelIndex& index);

    void commitOnChoice(QComboBox* combo) const;
    // Writes a lookup editor's name: a listed name is chosen, another one is added to the list
    // on the user's word (and stays in the editor, refused, without it).
    void writeLookup(::LookupCombo* lookup, QAbstractItemModel* model,
                     const QModelIndex& index) const;

    void paintCheckBox(QPainter* p, QStyleOptionViewItem& opt, QStyle* style,
                       const QModelIndex& index, const GridColumn& col) const;

    void paintImage(QPainter* p, QStyleOptionViewItem& opt, QStyle* style, const QModelIndex& index,
                    const GridColumn& col) const;

    GridContext* grid_;
};

}  // namespace datagrid
