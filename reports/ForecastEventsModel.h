#pragma once
#include "reports/Forecast.h"

#include <QAbstractTableModel>

#include <vector>

// The forecast's table as a model: Data | Descrição | Conta | Entrada | Saída | Saldo previsto,
// one row per event of a ForecastResult, amounts as "R$ 1.234,50" and aligned to the right, the
// forecast on each day's last row. A row "... vencidos em aberto" can be expanded: the entries it
// sums are listed beneath it. The raw figures (cents, dates) are in Qt::UserRole.
class ForecastEventsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Description, Account, In, Out, Balance, ColumnCount };

    explicit ForecastEventsModel(QObject* parent = nullptr);

    // Shows a new result; the rows expanded are closed.
    void setResult(const ForecastResult& result);
    const ForecastResult& result() const { return result_; }

    // The event a row shows, or null for a row of an expanded overdue row.
    const ForecastEvent* eventAt(int row) const;
    bool expandable(int row) const;
    bool expanded(int row) const;
    // Lists beneath the overdue row `row` the entries of `entries` that make it (the pay or the
    // receive part, as the row sums), oldest first; counterparty names from `names`.
    void expand(int row, const std::vector<EntryRow>& entries, const QHash<int, QString>& names);
    void collapse(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The name a grid declares a column by (ItemRole::FieldName of the header): "date",
    // "description", "account", "in", "out", "balance".
    static QString fieldName(int column);

private:
    // A row: an event of the result, or an entry listed under an expanded overdue row.
    struct Line {
        int event = -1;  // index into result_.events; -1 for an entry listed
        QDate date;
        QString description;
        int account = 0;
        qint64 amount = 0;
        bool expanded = false;
    };
    QString accountName(int code) const;

    ForecastResult result_;
    std::vector<Line> lines_;
};
