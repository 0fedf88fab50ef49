#pragma once
#include <QString>

class QWidget;

// The save dialog of the spreadsheet export, for workbooks only.
class WorkbookSaveDialog {
public:
    // Opens in the folder of `proposed` with its name filled in. The file chosen, with the
    // workbook suffix added when the name has none; empty on cancel.
    static QString ask(QWidget* parent, const QString& proposed);
};
