#pragma once
#include "reports/StatusSummary.h"

#include <QDate>
#include <QDialog>

class DataGrid;
class DataModule;
class QCheckBox;
class QPushButton;

// "Informações de Controle": the open amounts to pay and to receive, overdue and in the selected
// month, as of today. Made for each showing; its numbers are read once, at creation. Only "Sair"
// closes it for the user, and only "Sair" stores whether it is shown at the next start.
class TFrmStatusCpr : public QDialog {
    Q_OBJECT
public:
    // `dtINI` is the first day of the selected month. Throws DatabaseError when the statement
    // cannot be read.
    TFrmStatusCpr(DataModule& dm, const QDate& dtINI, const QDate& today = QDate::currentDate(),
                  QWidget* parent = nullptr);
    ~TFrmStatusCpr() override;

    // Makes the dialog and shows it modally; an error reading the sums is shown in the error box
    // and no dialog appears.
    static void execute(DataModule& dm, const QDate& dtINI, QWidget* parent = nullptr);

    void FormCreate();
    void FormActivate();
    void BtnSairClick();

    StatusSummary summary;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    DataGrid* grid;
    QCheckBox* chbstatus;
    QPushButton* BtnSair;

    QDate dtINI_;
    QDate today_;
};
