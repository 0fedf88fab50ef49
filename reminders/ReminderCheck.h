#pragma once
#include "reminders/ReminderPlanner.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Database;
class QThread;

// The reminders' reads and writes, on a connection to the database of their own, opened and used
// in a thread of their own: the window's thread never waits for them. Each request is answered by
// a signal, delivered to receivers on other threads through their event loops.
//
// The read, as of a day t looking N days ahead, in four steps:
//   1. LEMBRETE rows of deleted, settled or changed entries, and snoozes whose day has come, are
//      deleted, and the rows of ABERTOS_MES folded when they are many (a short write of its own);
//   2. the open entries to pay (and to receive) due before t - 7, counted and summed, less those
//      put off or silenced: the months before from ABERTOS_MES, the days of that month from the
//      entries themselves;
//   3. the five oldest of them, one by one;
//   4. every open entry due from t - 7 to t + N, one by one, with its LEMBRETE row.
// Steps 2 to 4 read in one transaction and walk the open-entry index IX_TITULOS_ABERTO; none
// reads more entries than those of a month and the days looked at, whatever the size of the
// table (unless very many of the oldest are silenced: the third step walks over them).
class ReminderCheck : public QObject {
    Q_OBJECT
public:
    explicit ReminderCheck(QObject* parent = nullptr);
    // Closes the connection and ends the thread.
    ~ReminderCheck() override;

    struct Request {
        QDate day;
        int days = 3;
        bool receivables = false;
    };

    // Reads `databaseName` as of the request, opening the connection when it is not open on that
    // database. Answered by `checked` or `failed`. A request made while another runs waits for it;
    // of several waiting, only the last runs.
    void check(const QString& databaseName, const Request& request);
    bool running() const { return running_; }
    // The database the requests without a name of their own go to (the writes and listAll), until
    // a check names another.
    void setDatabaseName(const QString& databaseName) { databaseName_ = databaseName; }

    // "Lembrar amanhã": puts every entry the notification told of off until `until`, the
    // overdue ones it only counted included. Answered by `written` or `failed`.
    void snoozeNotified(const ReminderNotification& n, const QDate& day, const QDate& until);
    // Puts one entry off until `until`, or silences it, as seen with that due date and open
    // amount; `remindAgain` ends either.
    void postpone(int entry, const QDate& due, qint64 remainingCents, const QDate& until);
    void silence(int entry, const QDate& due, qint64 remainingCents);
    void remindAgain(int entry);
    // Silences every open entry to pay due before `before`.
    void silenceOverdueBefore(const QDate& before);
    // Deletes the LEMBRETE rows of these entries.
    void forget(const std::vector<int>& entries);

    // Every open entry due up to the request's last day, put off and silenced ones included, with
    // their LEMBRETE rows, for the list of bills to pay: answered by `listed` or `failed`.
    void listAll(const Request& request);

    // Closes the connection (before a backup or a restore, or after it was lost). Answered by
    // `closed` once done; requests made later open it again.
    void close();
    // The same, waiting until it is done (and the work under way with it).
    void closeAndWait();

    // The work itself, on a connection the caller opened on its own thread. Throw DatabaseError.
    static ReminderRead read(Database& db, const Request& request);
    static void snoozeNotified(Database& db, const ReminderNotification& n, const QDate& day,
                               const QDate& until);
    static void setSnooze(Database& db, int entry, const QDate& due, qint64 remainingCents,
                          const QDate& until, bool silenced);
    static void silenceOverdueBefore(Database& db, const QDate& before);
    static void forget(Database& db, const std::vector<int>& entries);
    static ReminderRead listAll(Database& db, const Request& request);

    // The statements, for the benchmarks' bare side and the plan checks: the deletion of the
    // LEMBRETE rows that say nothing any more (the day), the count of the overdue (the earliest
    // day, the last day certainly overdue, the day), their oldest (the same), the entries of the
    // days looked at (first and last day).
    static QString cleanupStatement();
    // The kept totals of the months before a month (its key, year * 100 + month); the totals of
    // the entries due in a span (first day, last day, the day); those of the entries put off or
    // silenced due before a day (that day, the day).
    static QString monthTotalsStatement();
    static QString overdueTotalsStatement();
    static QString snoozedTotalsStatement();
    static QString oldestOverdueStatement(bool receivables);
    static QString windowStatement(bool receivables);

signals:
    void checked(const ReminderRead& result);
    void listed(const ReminderRead& result);
    void written();
    void failed(const QString& text, bool connectionLost);
    void closed();

private:
    // Runs `work` on the thread with the connection to `databaseName` open (the current one when
    // empty); failures are answered by `failed`, and close the connection.
    // `after` runs on the window's side once the work is done or failed.
    void post(const QString& databaseName, std::function<void(Database&)> work,
              std::function<void()> after = {});
    void startCheck(const QString& databaseName, const Request& request);

    QThread* thread_;
    QObject* context_;  // lives on the thread
    // Used on the thread only.
    std::unique_ptr<Database> db_;
    QString connectionName_;
    QString databaseName_;  // of the last request (window's thread)
    bool running_ = false;
    std::optional<std::pair<QString, Request>> waiting_;
};
