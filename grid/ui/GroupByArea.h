/*
 * Declares the strip that groups the grid by a dropped column header; it keeps a pointer to its
 * GridContext, and dragFrom_ with pressPos_ carry a press on the chip into a drag.
 */
#pragma once
#include <QWidget>

namespace datagrid {

class GridContext;

// The group-by area above the view.
class GroupByArea : public QWidget {
public:
    GroupByArea(QWidget* parent, GridContext& grid);

    QRect chipRect() const;

protected:
    QString chipCaption() const;

    void paintEvent(QPaintEvent*) override;

    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    GridContext* grid_;
    bool dragFrom_ = false;
    QPoint pressPos_;
};

}  // namespace datagrid
