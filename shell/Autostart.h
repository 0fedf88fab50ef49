#pragma once
#include <functional>

// Starting the program with the user's session: an autostart entry written and removed by the
// desktop, and "PRI"/"INICIA" = "S" once it has been written for the first time.
class Autostart {
public:
    // `registerEntry` writes the entry and `removeEntry` removes it; each answers false (or
    // throws) on failure. Removing an entry that is not there answers true. `entryExists` tells
    // whether the entry is there now.
    Autostart(std::function<bool()> registerEntry, std::function<bool()> removeEntry,
              std::function<bool()> entryExists = {});

    // Whether the program starts with the user's session now (the entry is there).
    bool active() const;

    // "Iniciar o Tesourim com a sessão": writes the entry, then "INICIA" = "S". Any failure ends
    // the step silently; success shows nothing either. Answers true when both were written.
    bool registerEntry();
    // "Não iniciar com a sessão": removes the entry and says whether that worked. "INICIA" stays.
    void removeEntry();
    // At every initialisation: registers unless "INICIA" is exactly "S", silently; a start that
    // cannot write the entry tries again at the next one.
    void registerAtFirstStart();

private:
    std::function<bool()> register_;
    std::function<bool()> remove_;
    std::function<bool()> exists_;
};
