/*
 * Builds the pale amber strip with one rich-text label and shows or hides it by its text. showText
 * keeps the plain text for text(), escapes it as HTML and adds the Ver contas link; activating any
 * link in the label emits listRequested, whatever its href.
 */
#include "reminders/ui/ReminderBanner.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
const QColor kBackground(255, 243, 205);  // pale amber
const QColor kBorder(230, 160, 0);
}  // namespace

ReminderBanner::ReminderBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("reminderBanner"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setFrameShape(QFrame::Box);
    // The style sheet names this class, so the border is drawn round the strip and not round the
    // label inside it.
    setStyleSheet(QStringLiteral("ReminderBanner { border: 1px solid %1; }").arg(kBorder.name()));
    lblLembrete = new QLabel(this);
    lblLembrete->setObjectName(QStringLiteral("lblLembrete"));
    lblLembrete->setTextFormat(Qt::RichText);
    lblLembrete->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    connect(lblLembrete, &QLabel::linkActivated, this, [this] { emit listRequested(); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(lblLembrete, 1);
    // Hidden until the first non-empty text arrives.
    hide();
}

void ReminderBanner::showText(const QString& text)
{
    text_ = text;
    // Escaping keeps characters such as < or & in the text from being read as markup beside the
    // link.
    lblLembrete->setText(text.isEmpty() ? QString()
                                        : text.toHtmlEscaped() +
                                              QStringLiteral(" <a href=\"contas\">Ver contas</a>"));
    setVisible(!text.isEmpty());
}
