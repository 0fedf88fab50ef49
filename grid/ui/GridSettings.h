#pragma once
#include <QColor>
#include <QStringList>

// How a grid is set up beyond its columns: what its parts (view, header, group-by area, row
// indicator, footer, cell delegate) read to draw and behave, and what a printout or an export
// reads to render the grid as it stands on the screen. Fields are named by the grid's setters.
struct GridSettings {
    // The field the rows are grouped by; empty when flat.
    QString groupField;
    // The field the rows are sorted by inside their groups (a click on its header); empty while
    // they come in the order of the model.
    QString sortField;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // Summed fields by placement: group rows, group footers, the footer.
    QStringList sums[3];
    bool readOnly = false;
    bool footerVisible = false;
    bool groupAreaVisible = false;
    bool indicatorVisible = true;
    bool headerVisible = true;
    bool rowSelectOnly = false;
    bool hideSelection = false;
    bool incrementalSearch = false;
    bool plain = false;
    int rowHeight = 22;
    QColor gridColor;
    int separatorWidth = 0;
    QColor separatorColor;
};
