#pragma once
#include "reminders/ReminderSettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QSpinBox;
class QTimeEdit;

// The reminders' settings as the "Configuração" page shows them: the days ahead, overdue bills,
// amounts to receive, the daily hour, the quiet hours, names and amounts in the notifications and
// the count on the tray icon, with the note that reminders come only while the program runs.
class ReminderSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReminderSettingsPanel(QWidget* parent = nullptr);

    // Shows the stored settings; values that cannot be read show their defaults.
    void load();
    // The settings as the controls hold them.
    ReminderSettings settings() const;
    // Stores the settings when they were changed: settings that cannot be kept are refused with a
    // message (false, nothing stored); a daily hour inside the quiet hours is moved to their end,
    // with a message. Throws IniWriteError when the settings file cannot be written.
    bool save();

private:
    void display(const ReminderSettings& s);
    void updateEnabled();

    QCheckBox* chkAtivo;
    QSpinBox* spnDias;
    QCheckBox* chkVencidas;
    QCheckBox* chkReceber;
    QTimeEdit* edtHora;
    QCheckBox* chkSilencio;
    QTimeEdit* edtSilencioDe;
    QTimeEdit* edtSilencioAte;
    QCheckBox* chkMostrarValores;
    QCheckBox* chkIconeContador;
    QLabel* lblNota;
    QDate lastRound_;  // kept as read: the page does not show it
};
