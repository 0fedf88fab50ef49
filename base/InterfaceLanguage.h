#pragma once

// The language of the whole interface: Brazilian Portuguese whatever the system's locale. Qt's
// own texts (the file, print and page set-up dialogs, the context menus of text boxes, list
// headers) come from Qt's translations as the system ships them, and the dialogs are the ones Qt
// draws itself, so that they speak the same language as the program.
class InterfaceLanguage {
public:
    // Sets the default locale, loads Qt's translations into the running application and asks for
    // Qt's own dialogs. Answers false when the translations are not installed: Qt's texts then
    // stay in English. Safe to call more than once.
    static bool install();
};
