#pragma once
#include <QHeaderView>

class DataGrid;

namespace datagrid {

// The column header: a column dragged down out of it goes to the group-by area.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(DataGrid* grid);

    int contentsWidth(int logical) const;

    static QMimeData* mimeFor(int logical);

protected:
    void mousePressEvent(QMouseEvent* e) override;

    void mouseMoveEvent(QMouseEvent* e) override;

    void mouseReleaseEvent(QMouseEvent* e) override;

    // The group box dragged back onto the header ends the grouping.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    DataGrid* grid_;
    int pressed_ = -1;
    QPoint pressPos_;
};

}  // namespace datagrid
