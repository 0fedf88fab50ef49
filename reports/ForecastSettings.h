#pragma once
#include "reports/Forecast.h"

// The forecast's choices kept in section "previsao" of the settings file: `conta` (an account's
// code, or "Todas"), `horizonte` (30, 60, 90 or 180), `incluirPadrao` and `incluirVencidos`
// ("S" or "N"), and `avisarNegativo`, the reminders' line about a negative forecast. A value
// missing or unreadable gives the default, without a message.
class ForecastSettings {
public:
    static ForecastOptions load();
    // Throws IniWriteError when the settings file cannot be written.
    static void store(const ForecastOptions& options);

    // "Avisar quando o saldo previsto ficar negativo" (default: off).
    static bool warnNegative();
    static void storeWarnNegative(bool warn);
};
