#pragma once
#include <QString>

// True while a running copy of the program, for this user, has a main window of the class "T"
// followed by this form name. A marker left behind by a copy that crashed does not count.
bool SistemaAberto(const QString& formName);

// Asks the running copy holding that marker to bring its main window to the front. False when
// no copy answers.
bool bringRunningCopyForward(const QString& formName);
