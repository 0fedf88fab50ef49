/*
 * Puts the reminders' mark into the tray icon's pictures. text() turns the overdue count into the
 * badge label. draw() paints that label on a red disc or bar; with no label but something due
 * soon, it paints an amber dot instead. icon() repeats draw() for each tray size, so every size
 * carries its own mark.
 */
#include "reminders/ui/TrayBadge.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

const QColor TrayBadge::kBadge(0xd3, 0x2f, 0x2f);
const QColor TrayBadge::kDot(0xff, 0xb3, 0x00);

QString TrayBadge::text(int overdue)
{
    if (overdue <= 0)
        return QString();
    // Two characters at most, so the bar width fits: 3 gives "3", 12 gives "9+".
    return overdue > 9 ? QStringLiteral("9+") : QString::number(overdue);
}

QImage TrayBadge::draw(const QImage& base, const ReminderTray& state)
{
    // The converted copy can be painted on, and its transparency is kept, so `base` itself stays
    // untouched.
    QImage out = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString label = text(state.overdue);
    if (label.isEmpty() && !state.dueSoon)
        return out;
    // The shorter side sets the mark's size, so a non-square picture still gets a mark that fits.
    const qreal size = qMin(out.width(), out.height());
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (label.isEmpty()) {
        // The dot: under half the icon's width, with a dark rim to stand out on any panel.
        const qreal d = size * 0.45;
        const QRectF r(out.width() - d, out.height() - d, d, d);
        p.setBrush(QColor(0x5d, 0x40, 0x37));
        p.drawEllipse(r);
        p.setBrush(kDot);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        return out;
    }
    // The badge: a disc, or a rounded bar for two characters, over the lower right corner.
    const qreal h = size * 0.62;
    // At 16 pixels, h is 9.92: a single digit gets a 9.92 disc, while "9+" gets a 14.4 wide bar
    // whose ends are rounded by the h/2 radius.
    const qreal w = label.size() > 1 ? size * 0.9 : h;
    const QRectF r(out.width() - w, out.height() - h, w, h);
    p.setBrush(kBadge);
    p.drawRoundedRect(r, h / 2, h / 2);
    QFont f;
    f.setBold(true);
    // At 16 pixels this gives a 7 pixel font; 6 is the floor for very small pictures.
    f.setPixelSize(qMax(6, int(h * 0.8)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, label);
    return out;
}

QIcon TrayBadge::icon(const QIcon& base, const ReminderTray& state)
{
    QIcon out;
    // Each size is drawn separately, so the mark keeps its proportions instead of being scaled
    // from one picture.
    for (int size : {16, 22, 24, 32, 48}) {
        const QImage picture = base.pixmap(size, size).toImage();
        out.addPixmap(QPixmap::fromImage(draw(picture, state)));
    }
    return out;
}
