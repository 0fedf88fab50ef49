#pragma once
#include "reports/Forecast.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <set>
#include <utility>

class DataGrid;
class DataModule;
class ForecastChart;
class ForecastData;
class ForecastEventsModel;
class GridReportLink;
class LinkLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QModelIndex;
class QScrollArea;
class QTimer;

// The page "Previsão", titled "Saldo previsto": the balance of one account or of every account
// day by day from today to a horizon of 30 to 180 days, as a line with the part below zero shaded
// and the account's credit limit dashed, a table of what moves the balance each day, a headline
// and notes. The reads run on a thread of their own when the page comes into view and when the
// ledger commits while it is in view ("Calculando…" meanwhile); a choice of account, horizon or
// option is computed from the rows read, without a statement, and remembered in the settings.
// When a read fails, the last forecast stays, greyed, under the message.
class ForecastPage : public QWidget {
    Q_OBJECT
public:
    explicit ForecastPage(DataModule& dm, QWidget* parent = nullptr);
    ~ForecastPage() override;

    // How long after the last change committed the forecast is read again.
    static constexpr int kRereadDelayMs = 300;

    // The day the forecast starts from: the clock's unless replaced.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // The page came into view: the forecast is read again.
    void pageShown();
    // The ledger committed a change: read again shortly while the page is in view (it is read
    // anyway when it next comes into view). A run of changes ("Novo Mês", "Marcar tudo
    // Liquidado") makes one read.
    void entriesChanged();
    // The reads let go of the database file, before a backup or a restore.
    void closeConnection();
    // "Excel": the table as shown, the headline and the notes into a workbook.
    void exportTo(const std::function<QString()>& chooseFile);
    // The grid "Imprimir" prints, and its report link, whose titles the page keeps saying which
    // account, horizon and headline are shown.
    DataGrid* grid() const { return grid_; }
    void setReportLink(GridReportLink* link);

    // The reads and the forecast shown.
    ForecastData& data() { return *data_; }
    const ForecastResult& result() const;

signals:
    void printRequested();
    void exportRequested();

private:
    void buildControls();
    void buildBody();
    void load();
    void loaded();
    void failed(const QString& message);
    void fillAccounts();
    // A control changed: the choices are remembered and the forecast computed again.
    void choiceChanged();
    void compute();
    void showResult(const ForecastResult& result);
    void setGreyed(bool greyed);
    void titleReport();
    QString shownName() const;
    // A double click or Enter on a row "... vencidos em aberto" lists its entries or folds them.
    void rowActivated(const QModelIndex& index);
    void overdueLoaded(int account);

    DataModule& dm_;
    ForecastData* data_;
    ForecastEventsModel* model_;
    ForecastOptions options_;
    QPointer<GridReportLink> link_;
    QTimer* reread_;
    // Overdue rows waiting for their entries: (account, kind).
    std::set<std::pair<int, int>> expanding_;
    bool greyed_ = false;

    QLabel* title_;
    QLabel* status_;
    LinkLabel* excel_;
    LinkLabel* print_;
    QComboBox* account_;
    QComboBox* horizon_;
    QCheckBox* includeStandard_;
    QCheckBox* includeOverdue_;
    QLabel* headline_;
    ForecastChart* chart_;
    DataGrid* grid_;
    QScrollArea* notesArea_;
    QLabel* notes_;
};
