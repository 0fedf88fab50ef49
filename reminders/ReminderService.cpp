#include "reminders/ReminderService.h"

#include "base/Desktop.h"
#include "base/IniFile.h"
#include "base/Notifications.h"
#include "base/Prompter.h"

#include <QPointer>

#include <algorithm>

namespace {
Notifications& server()
{
    return Desktop::instance().notifications();
}
}  // namespace

ReminderService::ReminderService(ReminderClock& clock, QObject* parent)
    : QObject(parent), clock_(clock)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ReminderService::tick);
    connect(&check_, &ReminderCheck::checked, this, &ReminderService::onChecked);
    connect(&check_, &ReminderCheck::failed, this, &ReminderService::onFailed);
    // A write changes what is reminded: the tray follows at once.
    connect(&check_, &ReminderCheck::written, this, &ReminderService::checkNow);
    Notifications& n = server();
    connect(&n, &Notifications::actionInvoked, this, &ReminderService::onAction);
    connect(&n, &Notifications::closed, this, &ReminderService::onClosed);
}

ReminderService::~ReminderService()
{
    stop();
}

void ReminderService::start(const QString& databaseName)
{
    databaseName_ = databaseName;
    check_.setDatabaseName(databaseName);
    running_ = true;
    lastTick_ = QDateTime();
    nextCheck_ = QDateTime();
    refreshAt_ = QDateTime();
    retryAt_ = QDateTime();
    retryMs_ = kFirstRetryMs;
    tick();
}

void ReminderService::stop()
{
    running_ = false;
    timer_.stop();
    nextDue_ = QDateTime();
    delivering_ = false;
    check_.closeAndWait();
}

void ReminderService::setGate(bool on)
{
    if (gate_ == on)
        return;
    gate_ = on;
    replan();
}

void ReminderService::setTrayMessage(std::function<bool(const QString&, const QString&)> show)
{
    trayMessage_ = std::move(show);
}

void ReminderService::entriesChanged()
{
    if (!running_)
        return;
    refreshAt_ = clock_.now().addMSecs(kRefreshDelayMs);
    schedule();
}

void ReminderService::checkNow()
{
    // While the database cannot be reached, only the next try checks.
    if (!running_ || retryAt_.isValid())
        return;
    runCheck(clock_.now());
    schedule();
}

void ReminderService::tick()
{
    if (!running_)
        return;
    const QDateTime now = clock_.now();
    // The timer runs on the monotonic clock, which stands still while the machine sleeps: a
    // wall-clock jump of more than two intervals between two turns is a wake (or a clock set).
    const bool wake = lastTick_.isValid() && std::abs(lastTick_.msecsTo(now)) > 2 * kIntervalMs;
    lastTick_ = now;
    if (retryAt_.isValid()) {
        if (now >= retryAt_)
            runCheck(now);
    } else if (wake || !nextCheck_.isValid() || now >= nextCheck_ || now.date() != lastCheckDay_ ||
               (refreshAt_.isValid() && now >= refreshAt_)) {
        runCheck(now);
    }
    schedule();
}

void ReminderService::runCheck(const QDateTime& now)
{
    const ReminderSettings s = ReminderSettings::load();
    // A failure of this check sets the next try anew.
    retryAt_ = QDateTime();
    nextCheck_ = now.addMSecs(kIntervalMs);
    lastCheckDay_ = now.date();
    refreshAt_ = QDateTime();
    if (!s.ativo && !s.iconeContador) {
        // Reminders are off: the icon and its tooltip are the program's own.
        read_.reset();
        plan_ = ReminderPlan();
        emit trayChanged(plan_.tray);
        emit tooltipChanged(QString());
        return;
    }
    check_.check(databaseName_, {now.date(), s.dias, s.receber});
}

void ReminderService::schedule()
{
    if (!running_)
        return;
    const QDateTime now = clock_.now();
    QDateTime next;
    if (retryAt_.isValid()) {
        next = retryAt_;
    } else {
        next = QDateTime(now.date().addDays(1), QTime(0, 0));
        for (const QDateTime& at : {nextCheck_, refreshAt_})
            if (at.isValid() && at < next)
                next = at;
    }
    nextDue_ = next;
    // The timer runs on the monotonic clock, which stands still while the machine sleeps: it
    // turns at least every minute, so that a check due by the wall clock is seen soon after a
    // wake.
    timer_.start(int(std::clamp<qint64>(now.msecsTo(next), 0, kLongestTurnMs)));
}

void ReminderService::onChecked(const ReminderRead& read)
{
    if (!running_)
        return;
    retryMs_ = kFirstRetryMs;
    read_ = read;
    replan();
    schedule();
}

void ReminderService::onFailed(const QString& text, bool connectionLost)
{
    (void)text;
    if (!running_)
        return;
    // No message: the tooltip tells, and the check is tried again later.
    if (connectionLost)
        emit tooltipChanged(ReminderPlanner::lostConnectionTooltip());
    retryAt_ = clock_.now().addMSecs(retryMs_);
    retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
    schedule();
}

void ReminderService::replan()
{
    if (!read_ || !running_)
        return;
    ReminderPlanner::Input in;
    in.now = clock_.now();
    in.read = *read_;
    in.settings = ReminderSettings::load();
    in.lastRound = in.settings.ultimaRodada;
    in.capabilities = server().capabilities();
    in.gate = gate_;
    if (shownId_ && shown_) {
        ShownReminder shown;
        for (const ReminderItem& i : shown_->items)
            shown.codes.push_back(i.code);
        shown.coversUnlisted = shown_->coversUnlisted;
        in.shown = shown;
    }
    plan_ = ReminderPlanner::plan(in);
    emit planned(plan_);
    emit trayChanged(plan_.tray);
    emit tooltipChanged(plan_.tooltip);
    if (!plan_.dropSnoozes.empty())
        check_.forget(plan_.dropSnoozes);
    if (plan_.withdrawShown && shownId_) {
        server().close(shownId_);
        shownId_ = 0;
        shown_.reset();
    }
    // A banner on screen follows every check, as the tooltip does: an entry settled meanwhile
    // leaves its count (or takes the strip away when nothing is left to tell).
    if (!banner_.isEmpty() && plan_.banner != banner_) {
        banner_ = plan_.banner;
        emit bannerChanged(banner_);
    }
    if (plan_.round && !delivering_) {
        if (plan_.notification)
            deliver(*plan_.notification, in.now.date());
        else
            storeLastRound(in.now.date());
    }
}

void ReminderService::deliver(const ReminderNotification& n, const QDate& day)
{
    delivering_ = true;
    DesktopNotification d;
    d.summary = n.summary;
    d.body = n.body;
    d.urgency = n.urgency;
    d.actions = n.actions;
    d.category = QStringLiteral("x-tesourim.bill");
    // A newer round takes the place of the older one while that is still open.
    d.replacesId = shownId_;
    QPointer<ReminderService> self(this);
    server().notify(d, [self, n, day](quint32 id) {
        if (self)
            self->delivered(n, day, id);
    });
}

void ReminderService::delivered(const ReminderNotification& n, const QDate& day, quint32 id)
{
    if (!delivering_)
        return;  // stopped meanwhile
    delivering_ = false;
    if (id) {
        shownId_ = id;
        shown_ = n;
        shownDay_ = day;
    } else if (Desktop::instance().hasNotificationArea()) {
        // The tray's own message when it can show one; its badge and tooltip otherwise.
        if (trayMessage_)
            trayMessage_(n.summary, n.body);
    } else {
        banner_ = plan_.banner;
        emit bannerChanged(banner_);
    }
    // Written only now: a program ended before this shows the round again at its next start.
    storeLastRound(day);
}

void ReminderService::storeLastRound(const QDate& day)
{
    try {
        ReminderSettings::storeLastRound(day);
    } catch (const IniWriteError&) {
        // The settings file cannot be written: the round may be shown again, never lost.
    }
}

void ReminderService::onAction(quint32 id, const QString& action)
{
    if (!id || id != shownId_ || !shown_)
        return;
    if (action == QLatin1String("adiar")) {
        snoozeShown();
    } else if (action == QLatin1String("abrir") || action == QLatin1String("default")) {
        // One bill: its month; several: the list, which shows every one of them.
        if (shown_->count != 1 || shown_->items.size() != 1)
            emit openRequested(0, QDate());
        else
            emit openRequested(shown_->items.front().code, shown_->items.front().due);
    }
}

void ReminderService::onClosed(quint32 id)
{
    if (id && id == shownId_) {
        shownId_ = 0;
        shown_.reset();
    }
}

void ReminderService::silenceUntilTomorrow()
{
    storeLastRound(clock_.now().date());
}

void ReminderService::snoozeShown()
{
    if (!shown_)
        return;
    const QDate today = clock_.now().date();
    check_.snoozeNotified(*shown_, shownDay_.isValid() ? shownDay_ : today, today.addDays(1));
}

bool ReminderService::postpone(const ReminderItem& item, const QDate& until)
{
    if (!until.isValid() || until <= clock_.now().date()) {
        Prompter::instance().notice(QStringLiteral("Escolha uma data depois de hoje."));
        return false;
    }
    check_.postpone(item.code, item.due, item.remainingCents, until);
    return true;
}

void ReminderService::silence(const ReminderItem& item)
{
    check_.silence(item.code, item.due, item.remainingCents);
}

void ReminderService::remindAgain(int entry)
{
    check_.remindAgain(entry);
}

void ReminderService::silenceOverdueOver90Days()
{
    check_.silenceOverdueBefore(clock_.now().date().addDays(-90));
}
