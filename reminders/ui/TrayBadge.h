#pragma once
#include "reminders/ReminderPlanner.h"

#include <QIcon>
#include <QImage>
#include <QString>

// The reminders' mark on the tray icon: a red badge with the number of overdue bills to pay
// (1 to 9, then "9+") in its lower right corner, or an amber dot when only bills due today or
// soon remain; nothing when nothing is due. The D-Bus tray takes no badge of its own, so the mark
// is drawn into the icon's pictures.
class TrayBadge {
public:
    // The badge's text: empty for none.
    static QString text(int overdue);
    // `base` with the mark drawn over it (a copy of `base` when there is none).
    static QImage draw(const QImage& base, const ReminderTray& state);
    // The icon at 16, 22, 24, 32 and 48 pixels, each with the mark.
    static QIcon icon(const QIcon& base, const ReminderTray& state);

    static const QColor kBadge;
    static const QColor kDot;
};
