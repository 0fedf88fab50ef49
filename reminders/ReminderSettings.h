#pragma once
#include <QDate>
#include <QString>
#include <QTime>

// The reminders' settings, section "lembretes" of the settings file. A value that is missing or
// cannot be read is taken at its default, without a message, as the file's other keys are.
struct ReminderSettings {
    bool ativo = true;           // remind of bills to pay at all
    int dias = 3;                // remind this many days ahead (0 to 30)
    bool vencidas = true;        // overdue bills in the notification
    bool receber = false;        // overdue amounts to receive too
    QTime hora{9, 0};            // the daily round's hour
    bool silencio = true;        // quiet hours on
    QTime silencioDe{21, 0};     // quiet from
    QTime silencioAte{8, 0};     // quiet until
    bool mostrarValores = true;  // names and amounts in notifications and the tooltip
    bool iconeContador = true;   // the count of overdue bills on the tray icon
    QDate ultimaRodada;          // the day of the last daily round shown

    static constexpr int kMaxDias = 30;
    static const QString kSection;

    // Reads the section; unreadable values are the defaults.
    static ReminderSettings load();
    // Writes every key but `ultimaRodada`. Throws IniWriteError when the file cannot be written.
    void save() const;
    // Writes the day of the last daily round alone. Throws IniWriteError.
    static void storeLastRound(const QDate& day);

    // Whether `time` falls in the quiet hours (never when they are off).
    bool isQuiet(const QTime& time) const;
    // The hour the daily round really runs: the daily hour, or the end of the quiet hours when it
    // falls in them.
    QTime roundTime() const;
    // The refusal of settings that cannot be kept, fit to show the user; empty when they can.
    QString refusal() const;
    // When the daily hour falls in the quiet hours, moves it to their end and answers the notice
    // that tells the user so; empty otherwise.
    QString moveDailyHourOutOfQuietHours();

    bool operator==(const ReminderSettings& o) const;
    bool operator!=(const ReminderSettings& o) const { return !(*this == o); }
};
