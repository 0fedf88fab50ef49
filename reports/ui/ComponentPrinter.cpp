/*
 * Keeps the report links and opens a modal print preview that prints the current link.
 */
#include "reports/ui/ComponentPrinter.h"

#include "reports/ui/GridReportLink.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

ComponentPrinter::ComponentPrinter(QObject* parent) : QObject(parent)
{
}

GridReportLink* ComponentPrinter::addLink(GridReportLink* link)
{
    // The printer becomes the link's parent and so deletes it with itself.
    link->setParent(this);
    links_ << link;
    if (!current_)
        current_ = link;
    return link;
}

GridReportLink* ComponentPrinter::link(const QString& name) const
{
    for (GridReportLink* l : links_)
        if (l->objectName() == name)
            return l;
    return nullptr;
}

void ComponentPrinter::setCurrentLink(GridReportLink* link)
{
    current_ = link;
}

void ComponentPrinter::preview(QWidget* parent)
{
    if (!current_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    GridReportLink::setUpPage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Visualizar Impressão"));
    // The preview keeps printing the link it opened with, even if current_ changes meanwhile.
    GridReportLink* link = current_;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, link,
            [link](QPrinter* p) { link->print(p); });
    // Queued with zero delay, the signal fires once exec() runs the dialog's loop.
    QTimer::singleShot(0, &dialog, [this, &dialog] { emit previewOpened(&dialog); });
    dialog.exec();
}
