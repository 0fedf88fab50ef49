#include "base/ui/PageTabBar.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace {
// Room between a tab's edge and what it shows, across the tab and along it, and between the icon
// and the caption. The room along is kept small so that the captions of every page fit one
// beside the other on a 768-pixel-high screen.
const int kPadding = 4;
const int kPaddingAlong = 2;
const int kGap = 4;

// A caption's width rounded up: the rounded width of the integer metrics can fall short of the
// drawn text by a fraction of a pixel, and the caption would then be shortened with an ellipsis.
int captionWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}
}  // namespace

PageTabBar::PageTabBar(QWidget* parent) : QTabBar(parent)
{
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

bool PageTabBar::sideways() const
{
    return shape() == RoundedWest || shape() == RoundedEast || shape() == TriangularWest ||
           shape() == TriangularEast;
}

int PageTabBar::lengthFor(int textWidth) const
{
    return 2 * kPaddingAlong + std::max(textWidth, iconSize().height());
}

int PageTabBar::thickness() const
{
    return 2 * kPadding + iconSize().width() + kGap + fontMetrics().height();
}

QSize PageTabBar::tabSizeHint(int index) const
{
    if (!sideways())
        return QTabBar::tabSizeHint(index);
    return QSize(thickness(), lengthFor(captionWidth(font(), tabText(index))));
}

QSize PageTabBar::minimumTabSizeHint(int index) const
{
    if (!sideways())
        return QTabBar::minimumTabSizeHint(index);
    // Three letters and the ellipsis, as a shortened tab of the platform shows.
    const QString text = tabText(index);
    const QString shortest = text.size() > 3 ? text.left(3) + QChar(0x2026) : text;
    return QSize(thickness(), lengthFor(captionWidth(font(), shortest)));
}

QString PageTabBar::shownText(int index) const
{
    if (!sideways())
        return tabText(index);
    const int room = tabRect(index).height() - 2 * kPaddingAlong;
    return fontMetrics().elidedText(tabText(index), elideMode(), room);
}

void PageTabBar::paintEvent(QPaintEvent* event)
{
    if (!sideways()) {
        QTabBar::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    const bool west = shape() == RoundedWest || shape() == TriangularWest;
    auto paintTab = [&](int i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        if (!event->rect().intersects(opt.rect))
            return;
        const QIcon icon = opt.icon;
        opt.text.clear();
        opt.icon = QIcon();
        p.drawControl(QStyle::CE_TabBarTabShape, opt);

        const QRect r = opt.rect.adjusted(kPadding, kPaddingAlong, -kPadding, -kPaddingAlong);
        const QSize is = iconSize();
        // The icon stands upright at the outer edge; the caption runs beside it, read from the
        // bottom up on the left and from the top down on the right.
        const QRect iconRect(west ? r.left() : r.right() - is.width() + 1,
                             r.center().y() - is.height() / 2, is.width(), is.height());
        const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled)   ? QIcon::Disabled
                                 : (opt.state & QStyle::State_Selected) ? QIcon::Selected
                                                                        : QIcon::Normal;
        icon.paint(&p, iconRect, Qt::AlignCenter, mode);

        const int lineHeight = fontMetrics().height();
        const QRect textRect(
            west ? iconRect.right() + 1 + kGap : iconRect.left() - kGap - lineHeight, r.top(),
            lineHeight, r.height());
        p.save();
        if (west) {
            p.translate(textRect.left(), textRect.bottom() + 1);
            p.rotate(-90);
        } else {
            p.translate(textRect.right() + 1, textRect.top());
            p.rotate(90);
        }
        const QRect along(0, 0, textRect.height(), textRect.width());
        style()->drawItemText(&p, along, Qt::AlignCenter, opt.palette,
                              opt.state & QStyle::State_Enabled, shownText(i),
                              QPalette::WindowText);
        p.restore();
    };
    // The current tab is drawn last, over its neighbours.
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex())
            paintTab(i);
    if (currentIndex() >= 0)
        paintTab(currentIndex());
}
