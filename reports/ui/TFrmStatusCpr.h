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
    // The same over sums already read (a reader's answer to StatusSummary::boundStatement).
    // Throws DatabaseError when the reading failed.
    TFrmStatusCpr(DataModule& dm, const QDate& dtINI, const BackgroundQuery::Result& read,
                  QWidget* parent = nullptr);
    ~TFrmStatusCpr() override;

    // Reads the sums off the window's thread, the windows answering meanwhile, then shows the
    // dialog modally; an error reading the sums is shown in the error box and no dialog appears.
    // A request while one is being read is ignored; the end of the program (every event loop
    // left) drops it.
    static void execute(DataModule& dm, const QDate& dtINI, QWidget* parent = nullptr);
    // The program has been told to end (a termination request, "Finalisar"): a summary being
    // read is dropped, also when its sums arrive together with the request, and none is shown
    // any more, so no dialog opens its own event loop after the program's have been left.
    static void programEnding(bool ending = true);

    void FormCreate();
    void FormActivate();
    void BtnSairClick();

    StatusSummary summary;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    void fitToRows();

    DataGrid* grid;
    QCheckBox* chbstatus;
    QPushButton* BtnSair;

    QDate dtINI_;
    QDate today_;
};
