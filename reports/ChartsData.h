#pragma once
#include "reports/PivotCube.h"

#include <QObject>
#include <QString>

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

    // Rebuilds both statements from the choices and the selected month and reopens both record
    // sets: the chart totals first, then the pivot source, read to its end before the cube is
    // rebuilt from it. A database error (DatabaseError) ends the rebuild at the step that failed;
    // the record set that failed stays closed.
    void rebuild();

    // `pnlNavega`: shown while the period is the selected month.
    bool navegaVisible() const { return navegaVisible_; }

    PivotCube& cube() { return HierCube1; }
    RecordSet& chartTotals() const;
    RecordSet& pivotSource() const;

    // 'mm/dd/yyyy' in single quotes.
    static QString quotedDate(const QDate& d);

signals:
    void navegaVisibilityChanged(bool visible);

private:
    void setNavegaVisible(bool visible);
    // " Union all " between the halves of "Tudo", each half built by `half`.
    template <typename Half>
    void buildStatement(RecordSet& rs, Half half);

    DataModule& dm_;
    const SelectedMonth& month_;
    int period_ = ThisMonth;
    int kind_ = Pay;
    bool navegaVisible_ = true;
    PivotCube HierCube1;
};
