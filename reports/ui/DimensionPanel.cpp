/*
 * Lets the user rearrange a PivotCube's row and column dimensions with two one-line lists and four
 * buttons. The panel never edits its lists itself. Each button works out the chosen dimension and
 * a target position and asks the cube to move it. The lists are rebuilt only when the cube signals
 * layoutChanged. Clicking in one list clears the other's selection, so at most one list holds the
 * chosen item that the buttons act on.
 */
#include "reports/ui/DimensionPanel.h"

#include "reports/PivotCube.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

namespace {

using Axis = PivotCube::Axis;
// Item data role holding the cube's dimension index; refill writes it and chosen reads it back, so
// captions serve only as labels.
constexpr int kDimensionRole = Qt::UserRole + 1;

}  // namespace

DimensionPanel::DimensionPanel(PivotCube& cube, QWidget* parent)
    : QWidget(parent),
      rowList(new QListWidget(this)),
      columnList(new QListWidget(this)),
      toColumns(new QToolButton(this)),
      toRows(new QToolButton(this)),
      up(new QToolButton(this)),
      down(new QToolButton(this)),
      cube_(cube)
{
    const std::pair<QWidget*, const char*> named[] = {
        {rowList, "rowList"},
        {columnList, "columnList"},
        {toColumns, "toColumns"},
        {toRows, "toRows"},
        {up, "up"},
        {down, "down"},
    };
    for (const auto& [part, name] : named)
        part->setObjectName(QString::fromLatin1(name));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Linhas"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Colunas"), this), 0, 2);
    // Items run in one left-to-right row, so a dimension's order reads across and "before" means
    // to the left.
    for (QListWidget* l : {rowList, columnList}) {
        l->setFlow(QListView::LeftToRight);
        l->setMaximumHeight(28);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    grid->addWidget(rowList, 1, 0);
    auto* buttons = new QHBoxLayout;
    toColumns->setArrowType(Qt::RightArrow);
    toColumns->setToolTip(QStringLiteral("Mover para as colunas"));
    toRows->setArrowType(Qt::LeftArrow);
    toRows->setToolTip(QStringLiteral("Mover para as linhas"));
    up->setText(QStringLiteral("\u25C0"));
    up->setToolTip(QStringLiteral("Mover para antes"));
    down->setText(QStringLiteral("\u25B6"));
    down->setToolTip(QStringLiteral("Mover para depois"));
    for (QToolButton* b : {toRows, toColumns, up, down})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(columnList, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 2);

    connect(rowList, &QListWidget::itemClicked, columnList,
            [this] { columnList->clearSelection(); });
    connect(columnList, &QListWidget::itemClicked, rowList, [this] { rowList->clearSelection(); });
    connect(toColumns, &QToolButton::clicked, this, [this] {
        QListWidget* list;
        const int d = chosen(&list);
        // Only a dimension chosen in the rows list moves. The position equals the number of column
        // dimensions, so it lands at the end of the columns; after two columns it goes to position
        // 2.
        if (d >= 0 && list == rowList)
            move(d, false, int(cube_.dimensions(Axis::Columns).size()));
    });
    connect(toRows, &QToolButton::clicked, this, [this] {
        QListWidget* list;
        const int d = chosen(&list);
        if (d >= 0 && list == columnList)
            move(d, true, int(cube_.dimensions(Axis::Rows).size()));
    });
    for (QToolButton* b : {up, down})
        connect(b, &QToolButton::clicked, this, [this, b] {
            QListWidget* list;
            const int d = chosen(&list);
            if (d < 0)
                return;
            // The neighbour's index within the same list. At either end it falls outside the list
            // and the click does nothing; for example, moving the first item earlier gives -1.
            const int at = list->currentRow() + (b == up ? -1 : 1);
            if (at >= 0 && at < list->count())
                move(d, list == rowList, at);
        });
    // move only asks the cube; the rebuilt lists appear when the cube reports its new layout.
    connect(&cube_, &PivotCube::layoutChanged, this, &DimensionPanel::refill);
    refill();
}

void DimensionPanel::refill()
{
    QListWidget* list;
    // Read before the lists are cleared, so the dimension just moved stays current in whichever
    // list now holds it.
    const int keep = chosen(&list);
    for (auto [l, axis] : {std::pair{rowList, Axis::Rows}, std::pair{columnList, Axis::Columns}}) {
        l->clear();
        for (int d : cube_.dimensions(axis)) {
            auto* item = new QListWidgetItem(cube_.dimension(d).caption, l);
            item->setData(kDimensionRole, d);
            if (d == keep)
                l->setCurrentItem(item);
        }
    }
}

int DimensionPanel::chosen(QListWidget** list) const
{
    // The rows list is checked first. An item counts only if it is both current and selected, so a
    // list whose selection was cleared yields nothing.
    for (QListWidget* l : {rowList, columnList})
        if (QListWidgetItem* i = l->currentItem(); i && i->isSelected()) {
            *list = l;
            return i->data(kDimensionRole).toInt();
        }
    *list = nullptr;
    return -1;
}

bool DimensionPanel::choose(const QString& caption)
{
    for (QListWidget* l : {rowList, columnList}) {
        const QList<QListWidgetItem*> found = l->findItems(caption, Qt::MatchExactly);
        if (!found.isEmpty()) {
            (l == rowList ? columnList : rowList)->clearSelection();
            l->setCurrentItem(found.first());
            return true;
        }
    }
    return false;
}

void DimensionPanel::move(int dimension, bool rows, int position)
{
    cube_.moveDimension(dimension, rows ? Axis::Rows : Axis::Columns, position);
}
