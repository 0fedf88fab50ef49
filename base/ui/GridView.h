#pragma once
#include <QTreeView>

class DataGrid;
class QPainter;

namespace datagrid {

// The view: group rows drawn across the whole width, keys for incremental search, inserting and
// deleting, and column resizing by the lines between cells when there is no header.
class GridView : public QTreeView {
public:
    explicit GridView(DataGrid* grid);

    bool isEditing() const;

protected:
    void drawRow(QPainter* p, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

    void keyPressEvent(QKeyEvent* e) override;

    // Without a cell focus, left and right only scroll; with it they walk the visible columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

    void mousePressEvent(QMouseEvent* e) override;

    void mouseMoveEvent(QMouseEvent* e) override;

    void mouseReleaseEvent(QMouseEvent* e) override;

    // Posting is the source's business when the grid leaves a row (the move posts), so an
    // editor closing does not post a second time.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    void paintEvent(QPaintEvent* e) override;

    void scrollContentsBy(int dx, int dy) override;

private:
    int columnEdgeAt(int x) const;

    DataGrid* grid_;
    int resizing_ = -1;
    int resizeStart_ = 0;
};

}  // namespace datagrid
