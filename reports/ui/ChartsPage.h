#pragma once
#include <QWidget>

class ChartsData;
class CounterpartyChart;
class DataModule;
class PivotChart;
class PivotGrid;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class RadioGroup;
class SelectedMonth;

// The "Gráficos" page: the period and type choices with the month panel, the charts of the
// totals per counterparty on three sub-pages and the pivot analysis ("Super Análise") with its
// grid and chart. Both record sets stay closed until the page is first shown; each visit to the
// page and each choice rebuilds their statements and reopens them.
class ChartsPage : public QWidget {
    Q_OBJECT
public:
    ChartsPage(DataModule& dm, const SelectedMonth& month, QWidget* parent = nullptr);
    ~ChartsPage() override;

    // The page came into view: rebuild, then start on the first chart and on the pivot's data.
    void cxTabSheet4Show();
    // Either radio group was clicked: rebuild both statements and reopen both record sets over
    // rows read off the window's thread (at once for a choice already read since the last change
    // of an entry), the strip showing the reading with "Cancelar" meanwhile. An error of the
    // database ends the rebuild and is shown in the error box.
    void cbSoNomesClick();
    // "Cancelar" of the reading strip: the choices go back to the ones the charts show.
    void btnCancelarClick();

    ChartsData& data() { return *data_; }
    // `lblMES2` copies the header's month label after each month step.
    void showMonth(const SelectedMonth& month);

private:
    RadioGroup* cbSoNomes;
    RadioGroup* rgTipoConta;
    QWidget* pnlNavega;
    QLabel* lblMES2;
    QWidget* pnlLendo;  // the reading under way, with its progress and "Cancelar"
    QProgressBar* progress;
    QPushButton* btnCancelar;
    int shownPeriod_ = 0, shownKind_ = 0;  // the choices the charts show  // the header's month
                                           // label, copied after each month step (not shown)
    QTabWidget* cxpagecontrol3;
    QWidget* cxTabSheet2;
    QWidget* cxTabSheet6;
    QWidget* cxTabSheet13;
    QWidget* cxTabSheet15;
    CounterpartyChart* DBChart2;
    CounterpartyChart* DBChart1;
    CounterpartyChart* DBChart4;
    CounterpartyChart* DBChart3;
    QTabWidget* cxpagecontrol4;
    QWidget* cxTabSheet16;
    QWidget* cxTabSheet17;
    PivotGrid* HierCubeGrid1;
    PivotChart* xChart;

    void buildStrip();
    void buildCharts();
    void buildAnalysis();

    ChartsData* data_;
};
