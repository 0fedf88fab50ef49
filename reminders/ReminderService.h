#pragma once
#include "reminders/ReminderCheck.h"
#include "reminders/ReminderClock.h"
#include "reminders/ReminderPlanner.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// The reminders while the program runs: checks at start, every 15 minutes, at the change of day,
// after the machine wakes (the wall clock jumped by more than two intervals between two of its
// timer's turns) and 2 s after the last committed change of an entry; plans what to tell from
// each check; shows the daily round's notification through the desktop's notification server,
// falling back to the tray's message, the tray alone, or a banner in the main window; and acts on
// the notification's buttons. It never waits for the database or the desktop: the check runs on
// its own thread and every desktop call answers later.
//
// While the database cannot be reached, checks pause and are tried again after 1, 2, 4 ... and
// at most 15 minutes, with no message but the tooltip.
class ReminderService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kIntervalMs = 15 * 60 * 1000;
    static constexpr qint64 kRefreshDelayMs = 2000;
    static constexpr qint64 kFirstRetryMs = 60 * 1000;
    static constexpr qint64 kLastRetryMs = 15 * 60 * 1000;
    static constexpr qint64 kLongestTurnMs = 60 * 1000;

    explicit ReminderService(ReminderClock& clock = ReminderClock::system(),
                             QObject* parent = nullptr);
    ~ReminderService() override;

    // Starts on `databaseName` (after the start-up has ended, and again after a backup or a
    // restore): a check at once, then on the timers.
    void start(const QString& databaseName);
    // Stops the timers and closes the connection, waiting for the work under way to end: before
    // a backup or a restore and at the end of the program.
    void stop();
    bool isRunning() const { return running_; }
    // Today by the service's clock.
    QDate today() const { return clock_.now().date(); }

    // The password gate is on: notifications and the tooltip carry counts only.
    void setGate(bool on);
    // Shows a message of the tray icon (no buttons); answers whether it was shown. Without it,
    // or when it answers false, a round the notification server did not take is left to the
    // tray's badge and tooltip, or to the banner when there is no tray.
    void setTrayMessage(std::function<bool(const QString& summary, const QString& body)> show);

    // An entry was committed: a check follows kRefreshDelayMs after the last such call.
    void entriesChanged();
    // The settings or the gate changed, or the user asked: a check now.
    void checkNow();
    // The timers' turn: runs a check when one is due. The service's timer calls it; tests call it
    // after moving their clock.
    void tick();
    // When the next check falls due by the wall clock (the timer turns at least every
    // kLongestTurnMs meanwhile).
    QDateTime nextDue() const { return nextDue_; }

    // "Silenciar avisos até amanhã": no daily round before tomorrow's; the badge stays.
    void silenceUntilTomorrow();
    // "Lembrar amanhã" of the notification on screen.
    void snoozeShown();
    // "Adiar até…": false, with the message to the user, when `until` is not after today.
    bool postpone(const ReminderItem& item, const QDate& until);
    // "Não lembrar desta conta" and "Lembrar de novo".
    void silence(const ReminderItem& item);
    void remindAgain(int entry);
    // "Silenciar as vencidas há mais de 90 dias" (the caller asks first).
    void silenceOverdueOver90Days();

    // The plan of the last check.
    const ReminderPlan& plan() const { return plan_; }
    // The notification on screen and its identifier; 0 when none.
    quint32 shownId() const { return shownId_; }
    ReminderCheck& check() { return check_; }

signals:
    // After every check.
    void planned(const ReminderPlan& plan);
    void trayChanged(const ReminderTray& tray);
    void tooltipChanged(const QString& tooltip);
    // With no notification server and no tray: the text of the main window's banner the next time
    // it is shown ("2 contas vencidas e 3 a vencer."); empty takes it away.
    void bannerChanged(const QString& text);
    // "Abrir" of the notification: for a notification of one bill, the main window on the month
    // of `due` with `entry` current; for one of several bills, 0 and no date: the list of bills,
    // with the first of them current. Through the password gate when it is on.
    void openRequested(int entry, const QDate& due);

private:
    void runCheck(const QDateTime& now);
    void onChecked(const ReminderRead& read);
    void onFailed(const QString& text, bool connectionLost);
    void replan();
    void deliver(const ReminderNotification& n, const QDate& day);
    void delivered(const ReminderNotification& n, const QDate& day, quint32 id);
    void storeLastRound(const QDate& day);
    void onAction(quint32 id, const QString& action);
    void onClosed(quint32 id);
    void schedule();

    ReminderClock& clock_;
    ReminderCheck check_;
    QTimer timer_;
    QString databaseName_;
    bool running_ = false;
    bool gate_ = false;
    std::function<bool(const QString&, const QString&)> trayMessage_;

    QDateTime lastTick_;
    QDateTime nextCheck_;
    QDate lastCheckDay_;
    QDateTime refreshAt_;
    QDateTime retryAt_;
    qint64 retryMs_ = kFirstRetryMs;
    QDateTime nextDue_;

    std::optional<ReminderRead> read_;
    ReminderPlan plan_;
    bool delivering_ = false;
    quint32 shownId_ = 0;
    std::optional<ReminderNotification> shown_;
    QDate shownDay_;
    QString banner_;
};
