#pragma once
#include <QString>

class QLocalServer;

// True while a running copy of the program, for this user, has a main window of this name.
// A marker left behind by a copy that crashed does not count.
bool SistemaAberto(const QString& formName);

// The marker a main window holds for as long as it exists.
class WindowMarker {
public:
    explicit WindowMarker(const QString& formName);
    ~WindowMarker();
    WindowMarker(const WindowMarker&) = delete;
    WindowMarker& operator=(const WindowMarker&) = delete;
    bool listening() const;

    // The marker's socket: "T" + form name + the user id, in the user's runtime folder.
    static QString markerName(const QString& formName);

private:
    QLocalServer* server_;
};
