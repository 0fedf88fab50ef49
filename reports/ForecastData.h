#pragma once
#include "reports/Forecast.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class Database;
class QThread;

// The reads of the cash-flow forecast, off the window's thread: a connection of its own to the
// database, in a thread of its own, sees what the program has committed. The rows kept cover the
// longest horizon, so another account, horizon or option is computed from them without a
// statement.
//
// What is read, for today t: the accounts and the counterparties' names; each account's balance
// at the end of t (AccountBalance's statement); open entries due before t − 7 (overdue whatever
// business day they move to), after t + 180 or without a date, as sums per account; open entries
// due from t − 7 to t + 180 and settled ones dated from t + 1 to t + 180, in full; those a bank
// statement says were paid after t, when there are any; the standard entries; and the entries of
// the months of the horizon whose history holds " Ref ". Large reads go straight through the
// client library where it sees the same rows (a local database file).
class ForecastData : public QObject {
    Q_OBJECT
public:
    explicit ForecastData(QObject* parent = nullptr);
    ~ForecastData() override;

    // Starts reading the forecast of `today` from the database `databaseName` (a local file or
    // "host:path"). `loaded` or `failed` follows on this object's thread; a load asked for while
    // one runs replaces it (only the last one reports).
    void load(const QString& databaseName, const QDate& today);
    bool loading() const { return pending_ > 0; }
    bool hasData() const { return hasData_; }
    const ForecastInput& input() const { return input_; }

    // Starts reading the rows of an account's overdue open entries, for the rows "Pagamentos
    // vencidos em aberto" and "Recebimentos vencidos em aberto" expanded (the reads keep only
    // sums of the older ones). `overdueLoaded` or `failed` follows.
    void loadOverdue(int account);
    // The overdue entries of the account read so far, oldest first; empty until loaded.
    std::vector<EntryRow> overdueEntries(int account) const;

    // Closes the connections to the database, after the read under way; a load asked for before
    // reports nothing. The next load opens them again. Before a backup or a restore, which want
    // the database file without attachments.
    void close();

    // The forecast from the rows kept: no statement runs.
    ForecastResult compute(const ForecastOptions& options) const;

    // How many statements the reads have run since this object was made (a test hook).
    int statementsRun() const { return statements_; }

    // The reads themselves, on the calling thread's connection to the database. `statements`
    // counts the statements run. With `beside`, a second connection to the same local database,
    // the balances (the longest read, a pass over every entry) are read on it while the other
    // reads run. Throws DatabaseError.
    static ForecastInput read(Database& db, const QDate& today, std::atomic<int>* statements,
                              Database* beside = nullptr);

    // The statements, for the plan check and the benchmarks' bare side: the open entries due from
    // `from` to `to` in full, through the open entries' index; the sums of the open entries
    // outside that range; the settled entries dated in (today, to]; those paid after today by a
    // bank statement; the standard entries; the entries that may carry a month's mark.
    static QString openEntriesStatement(const QDate& from, const QDate& to);
    static QString openSumsStatement(const QDate& from, const QDate& to);
    static QString settledEntriesStatement(const QDate& today, const QDate& to);
    static QString paidLaterStatement(const QDate& today, const QDate& to);
    static QString standardEntriesStatement();
    static QString marksStatement(const QDate& from, const QDate& to);
    static QString counterpartiesStatement();
    // An account's open entries due before today, through the open entries' index.
    static QString overdueStatement(const QDate& today, int account);
    // Every statement a load of `today` runs, in order, given the accounts it read first.
    static QStringList statements(const QDate& today, const std::vector<AccountRow>& accounts,
                                  bool paidLater);

    // What a failed read shows: the overflow message for absurd amounts, otherwise
    // "Não foi possível calcular a previsão. Detalhe: …".
    static QString failureText(const QString& engineText);

signals:
    void loaded();
    void failed(const QString& message);
    void overdueLoaded(int account);

private:
    void finish(int generation, std::shared_ptr<ForecastInput> input, const QString& error);
    // Runs `work` on the reads' thread, on its connection to the database (opened when needed);
    // `done` gets the error text, empty when none, back on this object's thread.
    void onConnection(std::function<void(Database&)> work,
                      std::function<void(const QString&)> done);

    QThread* thread_;
    QObject* worker_;                       // lives in thread_
    std::unique_ptr<Database> connection_;  // used in thread_ only
    std::unique_ptr<Database> beside_;      // the balances' connection to a local file, likewise
    QString connectionName_;
    QString databaseName_;
    ForecastInput input_;
    std::map<int, std::vector<EntryRow>> overdue_;
    bool hasData_ = false;
    int generation_ = 0;
    int pending_ = 0;
    std::atomic<int> statements_{0};
};
