#pragma once

// What a close request does to the main window. With `FecharPermitido` at 1 it ends the
// program; otherwise the window goes to the notification area, or, on a desktop without one,
// is minimised so the user can still reach it from the task bar.
enum class CloseOutcome { EndProgram, HideToTray, Minimise };

inline CloseOutcome decideClose(int fecharPermitido, bool notificationArea)
{
    if (fecharPermitido == 1)
        return CloseOutcome::EndProgram;
    return notificationArea ? CloseOutcome::HideToTray : CloseOutcome::Minimise;
}
