#pragma once
#include "base/Prompter.h"

// The prompter of the running program: plain message boxes captioned "Tesourim" and the
// program's own message window.
class DialogPrompter : public Prompter {
public:
    void notice(const QString& text) override;
    bool message(const QString& text, MessageKind kind) override;
    void error(const QString& text) override;
    bool ask(const QString& text) override;
    // The busy cursor over every window while a run lasts.
    void busy(bool on) override;
};
