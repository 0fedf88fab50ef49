#pragma once
#include <QWidget>

class DataGrid;

namespace datagrid {

// The group-by area above the view.
class GroupByArea : public QWidget {
public:
    explicit GroupByArea(DataGrid* grid);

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
    DataGrid* grid_;
    bool dragFrom_ = false;
    QPoint pressPos_;
};

}  // namespace datagrid
