#include "base/ui/LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    QFont f = font();
    f.setBold(true);
    f.setUnderline(true);
    setFont(f);
    // Blue text, and a blue border while the mouse is over the link.
    setAttribute(Qt::WA_Hover);
    setStyleSheet(
        QStringLiteral("QLabel { color: rgb(0, 0, 200); border: 1px solid transparent; }"
                       "QLabel:hover { border: 1px solid rgb(0, 0, 200); }"));
    setCursor(Qt::PointingHandCursor);
    // A click takes the focus, so an edit box being typed in writes its text first.
    setFocusPolicy(Qt::StrongFocus);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}
