#pragma once
#include <QPersistentModelIndex>
#include <QTreeView>

class QTimer;

class QPainter;

namespace datagrid {

class GridContext;

// The view: group rows drawn across the whole width, keys for incremental search, inserting and
// deleting, and column resizing by the lines between cells when there is no header.
class GridView : public QTreeView {
public:
    GridView(QWidget* parent, GridContext& grid);

    using QTreeView::edit;
    bool isEditing() const;
    // Ends an open cell editor, writing its text first when `keep`; answers false (and leaves
    // the editor open) when that text was refused.
    bool finishEditing(bool keep);

protected:
    void drawRow(QPainter* p, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

    void keyPressEvent(QKeyEvent* e) override;

    // Tab and Shift+Tab walk the cells of an editable grid's row instead of leaving it.
    bool focusNextPrevChild(bool next) override;

    // Typing on an editable grid edits the cell; only the grid's own incremental search (on
    // read-only lists) looks rows up, never the view's.
    void keyboardSearch(const QString& search) override;

    // An editor that opens tells the grid, which begins its row's edit at once; one that closes
    // tells it too.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

    // Without a cell focus, left and right only scroll; with it they walk the visible columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

    void mousePressEvent(QMouseEvent* e) override;

    void mouseMoveEvent(QMouseEvent* e) override;

    void mouseReleaseEvent(QMouseEvent* e) override;

    void mouseDoubleClickEvent(QMouseEvent* e) override;

    // Posting is the source's business when the grid leaves a row (the move posts), so an
    // editor closing does not post a second time.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    void paintEvent(QPaintEvent* e) override;

    void scrollContentsBy(int dx, int dy) override;

private:
    bool dropping_ = false;
    int columnEdgeAt(int x) const;
    void openClickedEditor();

    // A click on the cell that already had the focus opens its editor once no second click
    // (a double click) follows; a key typed meanwhile opens it at once with that key.
    QTimer* clickEdit_;
    QPersistentModelIndex clicked_;
    bool pressOnCurrent_ = false;

    GridContext* grid_;
    int resizing_ = -1;
    int resizeStart_ = 0;
};

}  // namespace datagrid
