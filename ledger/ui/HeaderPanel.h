#pragma once
#include "ledger/LedgerStatement.h"

#include <QWidget>

class LinkLabel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class SelectedMonth;

// The white panel across the top of the main window (`Panel4`): the ledger's filter boxes, the
// grouping switch, the month selector and the quick links. It acts on nothing itself: each
// control's handler tells what the user asked for through a signal.
class HeaderPanel : public QWidget {
    Q_OBJECT
public:
    explicit HeaderPanel(QWidget* parent = nullptr);

    // The filters as the boxes show them.
    LedgerFilter filter() const;
    // `lblMES` shows the month.
    void showMonth(const SelectedMonth& month);

    void cbPendentesClick();
    void cbTudoClick();
    void rgpagarClick();
    void CheckBox1Click();
    void btnMenosMesClick();
    void btnMaisMesClick();
    void cxLabel1Click();
    void cxLabel5Click();
    void cxLabel6Click();

signals:
    void filtersChanged(const LedgerFilter& filter);
    // Months back (negative) or forward.
    void monthStepRequested(int months);
    void settleAllRequested();
    void newMonthRequested();
    void groupingToggled(bool on);
    void backupRequested();
    void statusRequested();
    void exportRequested();

private:
    QCheckBox* cbPendentes;
    QCheckBox* ckEfetivados;
    QCheckBox* cbTudo;
    QCheckBox* CheckBox1;
    LinkLabel* cxLabel4;
    LinkLabel* cxLabel2;
    QToolButton* cxButton1;
    QLabel* lblMES;
    QToolButton* cxButton2;
    LinkLabel* cxLabel5;
    LinkLabel* cxLabel6;
    LinkLabel* cxLabel1;
    QGroupBox* rgpagar;
    QRadioButton* rgpagarTodos;
    QRadioButton* rgpagarPagar;
    QRadioButton* rgpagarReceber;
    QLabel* Image1;
};
