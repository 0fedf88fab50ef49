#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class Notifications;
class QObject;

// Everything the program asks of the desktop it runs on: where its files live, the marker that
// tells a second copy that one is running, the end of the session, starting other programs, the
// notification area, its notifications and the start with the user's session. The program installs
// the platform's implementation at start; tests install their own.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Full path of the running executable.
    virtual QString executablePath() const = 0;
    // The executable's folder, with a trailing '/'.
    QString programFolder() const;
    // The folder for the settings file, the database and the backups, with a trailing '/'.
    virtual QString dataFolder() const = 0;
    // Where the program keeps its data file `name` (the database, the settings file): in
    // dataFolder(), except that a file the user already has beside the executable is never
    // passed over. Such a file is used where it is when it can be written there, even in a
    // folder that cannot; otherwise a copy of it is made in the data folder, unless that holds
    // the file already, and `takenOverFrom` gets its path for the caller to tell the user. When
    // no copy can be made, the file beside the executable is answered all the same. A file in the
    // user's data folder is kept closed to other users (see keepPrivate).
    QString dataFilePath(const QString& name, QString* takenOverFrom = nullptr) const;
    // Takes every right of other users away from `file` when it is this user's own.
    static void keepPrivate(const QString& file);
    // A folder of this user's own, with no rights for anybody else, for markers and sockets;
    // empty when none can be had.
    virtual QString runtimeFolder() const = 0;
    // A private folder of this user's own for the embedded database engine's lock files, the
    // same one at every start so that two copies see each other's locks; empty when none can be
    // had.
    virtual QString engineLockFolder() const = 0;

    // True while a running copy of the program holds the marker of that name (a marker left by a
    // copy that crashed does not count).
    virtual bool markerHeld(const QString& name) const = 0;
    // Takes the marker of that name; it is held while the returned object lives. Null when the
    // marker cannot be taken. `onCalled`, when given, runs on the user-interface thread each time
    // another copy calls the marker (callMarker).
    virtual std::unique_ptr<QObject> holdMarker(const QString& name,
                                                std::function<void()> onCalled = {}) = 0;
    // Asks the copy holding the marker of that name to come forward. False when nobody holds it
    // or the request could not be delivered.
    virtual bool callMarker(const QString& name) const = 0;

    // Runs `handler` on the user-interface thread when the process is told to end (the end of
    // the desktop session, a kill from the task manager, Ctrl+C). One handler at a time; an
    // empty one stops watching.
    virtual void watchTermination(std::function<void()> handler) = 0;

    // Starts a program that outlives this one, with the signal mask a fresh program expects.
    // Answers false when it could not be started. Its end is waited for on a thread of its own;
    // `finished`, when given, then runs on the user-interface thread with the program's exit
    // status (-1 when a signal ended it), unless this program has ended first.
    virtual bool launch(const QString& program, const QStringList& arguments,
                        std::function<void(int exitStatus)> finished = {}) = 0;
    // Opens a file or an address ("mailto:", "https:") with the desktop's program for it.
    // Answers false when the opener could not be started. `outcome`, when given, is told whether
    // the opener succeeded: at once when it could not start, otherwise when it has ended.
    virtual bool openUrl(const QUrl& url, std::function<void(bool opened)> outcome = {}) = 0;

    // Whether the desktop shows icons in a notification area, so that a window hidden there can
    // be reached again.
    virtual bool hasNotificationArea() const = 0;
    // The desktop's notification server (bubbles with actions), whether or not there is a
    // notification area.
    virtual Notifications& notifications() = 0;

    // The entry that starts the program with the user's desktop session, naming the executable
    // "tesourim" in the program folder. writeAutostart answers whether the entry was written;
    // removeAutostart whether no entry is left (an absent one included).
    virtual bool writeAutostart() = 0;
    virtual bool removeAutostart() = 0;
    virtual bool hasAutostart() const = 0;

    // The desktop of the process; until one is installed, the platform's own.
    static Desktop& instance();
    static void install(Desktop* desktop);
};
