#pragma once
#include <functional>

// Starting the program with the user's session: an autostart entry written and removed by the
// desktop, and "PRI"/"INICIA" = "S" once it has been written for the first time.
class Autostart {
public:
    // `registerEntry` writes the entry and `removeEntry` removes it; each answers false (or
    // throws) on failure. Removing an entry that is not there answers true.
    Autostart(std::function<bool()> registerEntry, std::function<bool()> removeEntry);

    // "iniciar Sistema com windows": writes the entry, then "INICIA" = "S". Any failure ends the
    // step silently; success shows nothing either. Answers true when both were written.
    bool registerEntry();
    // "Não iniciar com Windows": removes the entry and says whether that worked. "INICIA" stays.
    void removeEntry();
    // At every initialisation: registers unless "INICIA" is exactly "S", silently; a start that
    // cannot write the entry tries again at the next one.
    void registerAtFirstStart();

private:
    std::function<bool()> register_;
    std::function<bool()> remove_;
};
