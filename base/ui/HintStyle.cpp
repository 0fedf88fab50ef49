/*
 * Installs one application-wide filter and a large bold tooltip font on a pale yellow background.
 * The filter sees each tooltip request before Qt shows it.
 */
#include "base/ui/HintStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

void HintStyle::install()
{
    static HintStyle* filter = nullptr;
    // The static pointer makes later calls do nothing, so only one filter is ever installed.
    if (filter)
        return;
    filter = new HintStyle;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    f.setPixelSize(19);
    QToolTip::setFont(f);
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(p);
}

bool HintStyle::worthShowing(const QString& hint)
{
    return !hint.trimmed().isEmpty();
}

bool HintStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        if (auto* w = qobject_cast<QWidget*>(watched)) {
            if (!worthShowing(w->toolTip()))
                return true;
            // A widget's own positive duration is kept.
            if (w->toolTipDuration() <= 0)
                w->setToolTipDuration(5000);
        }
    }
    return QObject::eventFilter(watched, event);
}
