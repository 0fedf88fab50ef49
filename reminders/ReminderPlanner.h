#pragma once
#include "reminders/ReminderSettings.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// An open entry as the reminders' check reads it: one due within the days looked at, or one of
// the oldest overdue ones.
struct ReminderEntry {
    int code = 0;
    QDate due;                // DATA
    bool receivable = false;  // the amount is VALOR_RECEBIDO, not VALOR_PAGO
    double amount = 0;        // VALOR_PAGO or VALOR_RECEBIDO
    double settled = 0;       // VALOR_INTEGRALIZADO, empty = 0
    QString flag;             // EFETIVADO: exactly "S" is settled, anything else open
    QString counterparty;     // the counterparty's name
    QString history;

    // What is still open, in cents.
    qint64 remainingCents() const;
};

// A row of LEMBRETE: an entry put off until a day, or not to be reminded at all, as long as its
// due date and open amount are still those the user saw.
struct ReminderSnooze {
    int entry = 0;             // TITULO
    QDate until;               // ADIADO_ATE
    bool silenced = false;     // SILENCIADO = "S"
    QDate dueSeen;             // VENC_VISTO
    double remainingSeen = 0;  // VALOR_VISTO
};

// Overdue entries the check counted and summed but did not read one by one: those due more than a
// week ago (no run of weekends and holidays is longer), beyond the few oldest it lists. Snoozed
// and silenced ones are left out.
struct UnlistedOverdue {
    int payables = 0;
    double payablesAmount = 0;
    int receivables = 0;
    double receivablesAmount = 0;
};

// What one check read, as of `day`.
struct ReminderRead {
    QDate day;
    // The open entries due from a week before `day` up to the days ahead looked at, and the
    // oldest overdue ones before that.
    std::vector<ReminderEntry> entries;
    // The LEMBRETE rows of those entries.
    std::vector<ReminderSnooze> snoozes;
    UnlistedOverdue unlisted;
};
Q_DECLARE_METATYPE(ReminderRead)

enum class ReminderClass {
    Overdue,   // past the business day its due date moves to
    DueToday,  // due today, or due on a weekend or holiday and still payable today
    Upcoming,  // due within the days ahead
};

// One reminded entry.
struct ReminderItem {
    int code = 0;
    QDate due;
    QDate payableOn;  // the due date moved to a business day
    ReminderClass kind = ReminderClass::Upcoming;
    bool receivable = false;
    qint64 remainingCents = 0;
    QString name;  // the counterparty, or the history when there is none
};

// The one grouped notification of a daily round.
struct ReminderNotification {
    QString summary;
    QString body;
    int urgency = 1;  // 1 normal, 2 critical (something overdue)
    // Identifier and caption in turns, as the notification server takes them; empty when the
    // server offers no actions.
    QStringList actions;
    // The entries named in it (the oldest first: "Abrir" goes to the first) and whether it also
    // counts the overdue entries not read one by one. "Lembrar amanhã" puts all of them off.
    std::vector<ReminderItem> items;
    bool coversUnlisted = false;
    bool coversReceivables = false;
    // How many bills it tells of.
    int count = 0;
};

// The tray icon's state: the number of overdue bills to pay on a badge, or a dot when only bills
// due today or soon remain.
struct ReminderTray {
    int overdue = 0;
    bool dueSoon = false;
    bool operator==(const ReminderTray& o) const
    {
        return overdue == o.overdue && dueSoon == o.dueSoon;
    }
};

// The notification on screen, as the planner needs to know it.
struct ShownReminder {
    std::vector<int> codes;
    bool coversUnlisted = false;
};

struct ReminderPlan {
    // Every reminded entry read one by one, in the order the notification lists them.
    std::vector<ReminderItem> items;
    // A daily round is due now. With a notification, its day is stored once it has been shown;
    // without one (nothing to tell), at once.
    bool round = false;
    std::optional<ReminderNotification> notification;
    // The notification on screen tells only of entries settled or put off since: withdraw it.
    bool withdrawShown = false;
    ReminderTray tray;
    QString tooltip;
    // The tray menu's item ("Contas a vencer (5)…") and the main window's banner when there is no
    // tray ("2 contas vencidas e 3 a vencer."; empty when nothing is due).
    QString menuText;
    QString banner;
    // LEMBRETE rows to delete: the entry changed since it was put off, or its day has come.
    std::vector<int> dropSnoozes;
};

// Decides, from what a check read and the time, what the user is told: a pure function, with no
// clock, database or desktop inside.
class ReminderPlanner {
public:
    struct Input {
        QDateTime now;
        ReminderRead read;
        ReminderSettings settings;
        // The day of the last daily round shown (`ultimaRodada`); a day after today (the clock
        // was set back) is ignored.
        QDate lastRound;
        // What the notification server offers ("actions", "body-markup"); empty without one.
        QStringList capabilities;
        // The password gate is on: notifications and the tooltip carry counts only.
        bool gate = false;
        std::optional<ShownReminder> shown;
    };

    static ReminderPlan plan(const Input& in);

    // The class of an open entry due on `due` as of `today`, looking `days` ahead; none when it
    // is not reminded by its date.
    static std::optional<ReminderClass> classify(const QDate& due, const QDate& today, int days);
    // The state of an open entry in the list of bills to pay: "vencida há 3 dias", "vence hoje",
    // "vence sáb — pode pagar seg", "vence em 2 dias", "adiada até 20/12", "não lembrar"; `snooze`
    // is its LEMBRETE row, when it has one.
    static QString situation(const ReminderEntry& entry, const ReminderSnooze* snooze,
                             const QDate& today);
    // "seg" ... "dom".
    static QString weekday(const QDate& d);
    static QString lostConnectionTooltip();
};
