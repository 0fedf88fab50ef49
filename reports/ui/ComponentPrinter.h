#pragma once
#include "reports/ui/GridReportLink.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QPrintPreviewDialog;
class QWidget;

// Holds the report links of the printable grids and the current one, and opens the modal print
// preview of the current link, from which the user prints or sets up the page.
class ComponentPrinter : public QObject {
    Q_OBJECT
public:
    explicit ComponentPrinter(QObject* parent = nullptr);

    // The link joins the printer, which owns it; the first one becomes the current link.
    GridReportLink* addLink(GridReportLink* link);
    GridReportLink* link(const QString& name) const;
    const QList<GridReportLink*>& links() const { return links_; }

    GridReportLink* currentLink() const { return current_; }
    void setCurrentLink(GridReportLink* link);

    // Opens the preview of the current link and waits until it closes. The report is built
    // from the grid as it stands now.
    void preview(QWidget* parent);

signals:
    // The preview is open (for whoever watches it, as tests do); it is modal and closes when
    // the user is done.
    void previewOpened(QPrintPreviewDialog* dialog);

private:
    QList<GridReportLink*> links_;
    QPointer<GridReportLink> current_;
};
