/*
 * Draws and runs a row of tool buttons that move through, insert, delete, edit, post, cancel and
 * reread the rows of a RecordSetModel. setModel subscribes to the model's signals so that
 * updateButtons can enable each button from the model's state. press is the one path every action
 * takes, whether it comes from a click, the grid's row verbs or Ctrl+N, and it refuses while its
 * button is disabled.
 */
#include "storage/ui/RecordNavigator.h"

#include "base/Guarded.h"
#include "base/Prompter.h"
#include "grid/ItemRoles.h"
#include "grid/ui/DataGrid.h"
#include "storage/RecordSetModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShortcut>
#include <QToolButton>
#include <QTreeView>

namespace {

const QColor kGlyphInk(0x1F, 0x3A, 0x93);

// The buttons' pictures, drawn here: arrows for the moves, plus and minus for insert and
// delete, a pencil, a tick, a cross and a circular arrow.
QIcon glyph(RecordNavigator::Button which)
{
    using B = RecordNavigator::Button;
    const int s = 32;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate below is on a 16-unit grid, and the scale by 2 maps point (8, 8) to the
    // pixmap's centre (16, 16).
    p.scale(s / 16.0, s / 16.0);
    QPen pen(kGlyphInk, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Fills a triangle with its tip at (tipX, 8) and its back edge, from y 3 to 13, six units
    // behind the tip. With left true the back lies to the right, so Prior's tip at 5 puts its back
    // at 11.
    auto triangle = [&](double tipX, bool left) {
        QPainterPath path;
        const double back = left ? tipX + 6 : tipX - 6;
        path.moveTo(tipX, 8);
        path.lineTo(back, 3);
        path.lineTo(back, 13);
        path.closeSubpath();
        p.fillPath(path, kGlyphInk);
    };
    switch (which) {
        case B::First:
            p.drawLine(QPointF(4, 3), QPointF(4, 13));
            triangle(5.5, true);
            break;
        case B::Prior:
            triangle(5, true);
            break;
        case B::Next:
            triangle(11, false);
            break;
        case B::Last:
            p.drawLine(QPointF(12, 3), QPointF(12, 13));
            triangle(10.5, false);
            break;
        case B::Insert:
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
        case B::Delete:
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
        case B::Edit:
            p.drawLine(QPointF(4, 12), QPointF(12, 4));
            p.drawLine(QPointF(3, 13), QPointF(5, 13));
            p.drawLine(QPointF(10.5, 3.5), QPointF(12.5, 5.5));
            break;
        case B::Post:
            p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
            break;
        case B::Cancel:
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case B::Refresh: {
            // Angles are in sixteenths of a degree. The arc starts at the top and sweeps 270
            // degrees anticlockwise, leaving the top-right quarter open, and the head sits on its
            // start point (8, 3).
            p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
            QPainterPath head;
            head.moveTo(8, 1.2);
            head.lineTo(11, 3);
            head.lineTo(8, 4.8);
            head.closeSubpath();
            p.fillPath(head, kGlyphInk);
            break;
        }
    }
    p.end();
    return QIcon(pm);
}

}  // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    // Button i sits at buttons_[i], so loops over buttons_ and the enabled table go by the order
    // of the Button values.
    for (int i = 0; i < kButtonCount; ++i) {
        const Button which = Button(i);
        auto* b = new QToolButton(this);
        b->setIcon(glyph(which));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // Taking the focus on a click makes an open grid editor hand over its text first.
        b->setFocusPolicy(Qt::ClickFocus);
        connect(b, &QToolButton::clicked, this, [this, which] { press(which); });
        layout->addWidget(b);
        buttons_[size_t(i)] = b;
    }
    // The buttons stay together at the left, however wide the page.
    layout->addStretch(1);
    updateButtons();
}

RecordNavigator::~RecordNavigator() = default;

void RecordNavigator::setModel(RecordSetModel* model)
{
    // Connections to an earlier model are dropped first, so its signals stop reaching
    // updateButtons.
    for (const auto& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    model_ = model;
    if (model) {
        auto update = [this] { updateButtons(); };
        connections_ << connect(model, &RecordSetModel::stateChanged, this, update)
                     << connect(model, &RecordSetModel::currentRowChanged, this, update)
                     << connect(model, &QAbstractItemModel::modelReset, this, update)
                     << connect(model, &QAbstractItemModel::rowsInserted, this, update)
                     << connect(model, &QAbstractItemModel::rowsRemoved, this, update)
                     << connect(model, &QObject::destroyed, this, update);
    }
    updateButtons();
}

void RecordNavigator::setVisibleButtons(const QList<Button>& visible)
{
    for (int i = 0; i < kButtonCount; ++i)
        buttons_[size_t(i)]->setVisible(visible.contains(Button(i)));
}

QList<RecordNavigator::Button> RecordNavigator::visibleButtons() const
{
    QList<Button> out;
    // isHidden reports only an explicit hide, so the answer holds even before the navigator is
    // shown, when isVisible would be false.
    for (int i = 0; i < kButtonCount; ++i)
        if (!buttons_[size_t(i)]->isHidden())
            out << Button(i);
    return out;
}

void RecordNavigator::setFlat(bool on)
{
    for (QToolButton* b : buttons_)
        b->setAutoRaise(on);
}

// While the record set's display is off it sends nothing, so the buttons keep the state they
// had; switching it on again brings them up to date.
void RecordNavigator::updateButtons()
{
    RecordSetModel* m = model_;
    const bool active = m && m->active();
    const bool editing = active && m->editing();
    // Whether rows can change at all is read from column 0's header in the CanInsert role; Delete
    // also needs CanRemove.
    const bool canModify = active && m->headerData(0, Qt::Horizontal, ItemRole::CanInsert).toBool();
    const int row = active ? m->currentRow() : -1;
    const int count = active ? m->rowCount() : 0;
    // At row 0 of 3, up is false and down is true; at row 2 of 3, down is false. An empty set (row
    // -1, count 0) disables all four moves.
    const bool up = active && row > 0;
    const bool down = active && row >= 0 && row < count - 1;
    // There is one entry per Button, in Button order. Edit needs the row not being edited, Post
    // and Cancel need it being edited, and Refresh needs it not being edited.
    const bool enabled[kButtonCount] = {
        up,
        up,
        down,
        down,
        canModify,
        canModify && m->headerData(0, Qt::Horizontal, ItemRole::CanRemove).toBool(),
        canModify && !editing,
        canModify && editing,
        canModify && editing,
        active && !editing,
    };
    for (int i = 0; i < kButtonCount; ++i)
        buttons_[size_t(i)]->setEnabled(enabled[i]);
}

QString RecordNavigator::deleteQuestion() const
{
    // The base question always comes first; off a row it is all that is asked.
    QString question = QStringLiteral("Apagar registro?");
    RecordSetModel* m = model_;
    const int row = m && m->active() ? m->currentRow() : -1;
    if (row < 0 || row >= m->rowCount())
        return question;
    QStringList parts;
    // Each listed field that is a model column and shows non-blank text adds that text. The texts
    // are joined by " - " after a carriage return, and blank fields are skipped.
    for (const QString& name : nameFields_) {
        const int column = m->columnOf(name);
        const QString text =
            column < 0 ? QString() : m->index(row, column).data().toString().trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    if (!parts.isEmpty())
        question += QLatin1Char('\r') + parts.join(QStringLiteral(" - "));
    return question;
}

bool RecordNavigator::press(Button which)
{
    RecordSetModel* m = model_;
    // A disabled button refuses here too, so the shortcut and the grid's row verbs obey the same
    // enabling as a click.
    if (!m || !buttons_[size_t(which)]->isEnabled())
        return false;
    if (which == Delete && confirmDelete_ &&
        !Prompter::instance().message(deleteQuestion(), MessageKind::Question))
        return false;
    // The row is read once: Prior and Next step from it, and Insert places the new row there, or
    // at 0 when there is no current row (-1).
    const int row = m->currentRow();
    const bool done = guardedCall(
        [&] {
            switch (which) {
                case First:
                    return m->setCurrentRow(0);
                case Prior:
                    return m->setCurrentRow(row - 1);
                case Next:
                    return m->setCurrentRow(row + 1);
                case Last:
                    return m->setCurrentRow(m->rowCount() - 1);
                case Insert:
                    return m->insertRows(std::max(0, row), 1);
                case Delete:
                    return m->removeRows(row, 1);
                case Edit:
                    return m->beginEdit(row);
                case Post:
                    return m->submit();
                case Cancel:
                    // revert answers nothing, so Cancel's success is read back from the model's
                    // failure state.
                    m->revert();
                    return !m->failure();
                case Refresh:
                    return m->reopen();
            }
            return false;
        },
        [m] { return m->failure(); });
    // Once the action has run, whatever its result, the buttons are updated and listeners are
    // told.
    updateButtons();
    emit buttonPressed(which);
    return done;
}

namespace {
// Gives a page's grid the focus when the page is shown and the focus is not on it already (a
// link or a box of the window's header, another page).
class PageShownFilter : public QObject {
public:
    // Being parented to the page, the filter lives as long as the page does; grid_ is guarded, so
    // a grid deleted first is skipped.
    PageShownFilter(QWidget* page, DataGrid* grid) : QObject(page), grid_(grid)
    {
        page->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && grid_) {
            auto* page = static_cast<QWidget*>(watched);
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !page->isAncestorOf(focus))
                grid_->view()->setFocus(Qt::OtherFocusReason);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<DataGrid> grid_;
};
}  // namespace

void RecordNavigator::attachGrid(DataGrid* grid)
{
    // The grid keeps this callback; once the navigator is gone, the guarded pointer makes it
    // answer false and do nothing.
    QPointer<RecordNavigator> self(this);
    grid->setRowVerbs([self](DataGrid::RowVerb verb) {
        if (!self)
            return false;
        switch (verb) {
            case DataGrid::RowVerb::New:
                return self->press(Insert);
            case DataGrid::RowVerb::Delete:
                return self->press(Delete);
            case DataGrid::RowVerb::Post:
                return self->press(Post);
            case DataGrid::RowVerb::Cancel:
                return self->press(Cancel);
        }
        return false;
    });
    // After any Insert press, the grid is asked to focus its entry cell.
    connect(this, &RecordNavigator::buttonPressed, grid, [grid](Button b) {
        if (b == Insert)
            grid->focusEntryCell();
    });

    // The page: the widget that holds both the navigator and the grid. Ctrl+N anywhere in the
    // window while the page is shown is "Novo".
    QWidget* page = grid->parentWidget();
    // Climbs to the first ancestor of the grid that also holds the navigator. Without one, neither
    // the shortcut nor the focus filter is set.
    while (page && !page->isAncestorOf(this))
        page = page->parentWidget();
    if (!page)
        return;
    auto* newRow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), page);
    // The window's header belongs to the page shown (only a shown page's shortcut is live).
    newRow->setContext(Qt::WindowShortcut);
    connect(newRow, &QShortcut::activated, this, [this, grid, newRow] {
        // In the grid the key goes on to it, which first hands in an open cell editor (the
        // shortcut stands aside meanwhile, or it would take the key again).
        QWidget* focus = QApplication::focusWidget();
        if (focus && grid->isAncestorOf(focus)) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
            newRow->setEnabled(false);
            QCoreApplication::sendEvent(focus, &key);
            newRow->setEnabled(true);
            return;
        }
        press(Insert);
    });
    new PageShownFilter(page, grid);
}

void TraduzirNavegador(RecordNavigator* navigator)
{
    // The captions are in Button order, because each one is looked up by its button's index below.
    static const char* const captions[RecordNavigator::kButtonCount] = {
        "Inicio", "Anterior", "Próximo", "Último",   "Novo",
        "Apagar", "Alterar",  "Gravar",  "Cancelar", "Atualizar",
    };
    QFont font = navigator->font();
    font.setBold(true);
    font.setUnderline(true);
    navigator->setFont(font);
    QPalette pal = navigator->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Button, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::blue);
    pal.setColor(QPalette::WindowText, Qt::blue);
    navigator->setPalette(pal);
    navigator->setAutoFillBackground(true);
    for (int i = 0; i < RecordNavigator::kButtonCount; ++i) {
        QToolButton* b = navigator->button(RecordNavigator::Button(i));
        // The literals are read as UTF-8, since some captions carry accented letters.
        const QString caption = QString::fromUtf8(captions[i]);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setToolTip(caption);
        b->setFont(font);
        b->setPalette(pal);
    }
    navigator->update();
}
