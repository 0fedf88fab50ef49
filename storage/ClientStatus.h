#pragma once
#include <QString>

#include <ibase.h>

// The engine's text for a status vector the client library filled, one line per message.
QString clientStatusText(const ISC_STATUS* status);
