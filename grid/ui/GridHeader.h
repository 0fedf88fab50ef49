#pragma once
#include <QHeaderView>

namespace datagrid {

class GridContext;

// The column header: a column dragged down out of it goes to the group-by area.
class GridHeader : public QHeaderView {
public:
    GridHeader(QWidget* parent, GridContext& grid);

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
    GridContext* grid_;
    int pressed_ = -1;
    QPoint pressPos_;
};

}  // namespace datagrid
