#pragma once
#include <QString>

// Where the program keeps its files. The settings file, the local database and the backups live
// beside the executable; when that folder is not writable, or the program is installed (its
// desktop entry in the share folder beside its bin folder), they live in the user's own data
// folder instead.
namespace ProgramFolder {

// Full path of the running executable, or the path set by overrideExecutablePath().
QString executablePath();

// Lets tests pretend the executable lives elsewhere or has another name. Empty restores the real
// one.
void overrideExecutablePath(const QString& path);

// The folder for the settings file, the database and the backups, with a trailing '/'.
QString dataFolder();

}  // namespace ProgramFolder
