#pragma once
#include "reports/PivotCube.h"
#include "storage/BackgroundQuery.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class DataModule;
class RecordSet;
class SelectedMonth;

// The data side of the charts page: the choices of its two radio groups, the statements built
// from them and from the selected month for the chart totals (`IBpgarGrafico`, one row per
// counterparty) and the pivot source (`ibcompara`, one row per counterparty, year, month and
// entry type), and the pivot cube over the pivot source.
class ChartsData : public QObject {
    Q_OBJECT
public:
    // `cbSoNomes` "Periodo".
    enum Period { ThisMonth = 0, AllMonths = 1 };
    // `rgTipoConta` "Tipo".
    enum Kind { Pay = 0, Receive = 1, LoansPaid = 2, LoansReceived = 3, Everything = 4 };

    ChartsData(DataModule& dm, const SelectedMonth& month, QObject* parent = nullptr);

    int period() const { return period_; }
    int kind() const { return kind_; }
    void setPeriod(int period) { period_ = period; }
    void setKind(int kind) { kind_ = kind; }

    // The amount column summed for the chosen kind (the paid one except for receipts).
    QString valueColumn() const;

    // Append the chart statement (respectively the pivot statement) for one value column, line
    // by line, to the record set's statement, and show or hide the month panel.
    void MontarSqlGrafico(const QString& valueColumn);
    void MontarSqlCompara(const QString& valueColumn);

    // The chart statement and the pivot statement the choices and the selected month give now,
    // line by line; the record sets keep theirs.
    std::pair<QStringList, QStringList> statements();

    // Rebuilds both statements from the choices and the selected month and reopens both record
    // sets: the chart totals first, then the pivot source, read to its end before the cube is
    // rebuilt from it. A database error (DatabaseError) ends the rebuild at the step that failed;
    // the record set that failed stays closed.
    void rebuild();

    // The same off the window's thread: both statements are read by the charts' reader in one
    // snapshot while the window answers, and the record sets reopen over their rows when they
    // come (`ready`; `failed` with the engine's text, the record set that failed closed and the
    // pivot kept when the chart statement failed). The rows of every choice read are kept until
    // an entry, a counterparty or an entry type changes: a choice already seen since is answered
    // at once, before request() returns. A request while another is read replaces it.
    void request();
    // Stops the read under way: answered by `cancelled`, the record sets left as they were.
    void cancel();
    bool reading() const { return ticket_ != 0; }

    // `pnlNavega`: shown while the period is the selected month.
    bool navegaVisible() const { return navegaVisible_; }

    PivotCube& cube() { return HierCube1; }
    RecordSet& chartTotals() const;
    RecordSet& pivotSource() const;

    // 'mm/dd/yyyy' in single quotes.
    static QString quotedDate(const QDate& d);

signals:
    void navegaVisibilityChanged(bool visible);
    void readingStarted();
    void ready();
    void failed(const QString& text);
    void cancelled();

private:
    void setNavegaVisible(bool visible);
    // " Union all " between the halves of "Tudo", each half built by `half`.
    template <typename Half>
    void buildStatement(RecordSet& rs, Half half, bool closing = true);

    // Reopens both record sets over what the reader gave. Throws DatabaseError when it failed.
    void apply(const BackgroundQuery::Result& read);

    DataModule& dm_;
    struct Kept {
        qint64 changeCount;
        std::shared_ptr<const BackgroundQuery::Result> read;
    };
    QHash<QString, Kept> kept_;  // by the two statements' text
    int ticket_ = 0;             // of the read under way; 0 when none
    int lastTicket_ = 0;
    const SelectedMonth& month_;
    int period_ = ThisMonth;
    int kind_ = Pay;
    bool navegaVisible_ = true;
    PivotCube HierCube1;
};
