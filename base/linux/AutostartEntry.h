#pragma once
#include <QByteArray>
#include <QString>

// The freedesktop autostart entry "IniciarPrograma.desktop" that starts the program with the
// user's desktop session, in $XDG_CONFIG_HOME/autostart (~/.config/autostart by default).
namespace AutostartEntry {

// The autostart folder and the entry's full path.
QString folder();
QString path();

// The entry's text for an executable: its Exec line holds the executable's full path in double
// quotes, escaped so that blanks, quotes, '$', '`', '\' and '%' reach the program as they are
// (a path holding '%' is started through /usr/bin/env, since desktops look the program up before
// expanding "%%"). Empty for a path that no entry can hold (a line break or another control
// character, bytes that are not UTF-8).
QByteArray contents(const QString& executable);

// Writes the entry through a temporary file renamed over it, so the entry is never seen half
// written and a symbolic link planted under its name is replaced, never followed.
bool write(const QString& executable);

// Removes the entry; true when no entry is left (also when there was none).
bool remove();

// True when the entry is there as a regular file.
bool exists();

}  // namespace AutostartEntry
