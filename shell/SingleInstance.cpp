/*
 * Both functions put "T" in front of the form name to form the desktop marker.
 */
#include "shell/SingleInstance.h"

#include "base/Desktop.h"

bool SistemaAberto(const QString& formName)
{
    return Desktop::instance().markerHeld(QLatin1Char('T') + formName);
}

bool bringRunningCopyForward(const QString& formName)
{
    return Desktop::instance().callMarker(QLatin1Char('T') + formName);
}
