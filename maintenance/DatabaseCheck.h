#pragma once
#include <QString>

#include <functional>

// Tells whether a file is a database of this program that it can put in place of its own, before
// anything is replaced: the engine opens it with its database triggers off (as
// "isql -nodbtriggers" does), so that no trigger of the file runs; the file is marked for writing;
// it holds this program's tables (an older database that the bootstrap brings up to date passes);
// it has no database triggers, which would run at every connection of the program; and it holds
// every page its own page list names. The check runs on a thread of its own while the caller's
// thread keeps handling events; past its time limit, or when the caller's event loop is told to
// quit (the program ending), the engine is told to cancel and the check answers a refusal.
class DatabaseCheck {
public:
    static constexpr int kTimeLimitMs = 60000;

    // An empty text when the file at `path` passes; otherwise why not, in Portuguese, about
    // "o arquivo" (the caller names the file).
    static QString run(const QString& path, int timeLimitMs = kTimeLimitMs);

    // Runs on the check's thread once the file is open, before it is read, with the engine's
    // handle of the attachment; tests may set it to run a long statement there, standing for a
    // check that takes long.
    static std::function<void(unsigned attachment)> whileChecking;
};
