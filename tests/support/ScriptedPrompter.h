#pragma once
#include "base/Prompter.h"

#include <QStringList>
#include <deque>
#include <functional>

// Records what the program tells the user and answers its questions from a script.
// Installs itself for its lifetime.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter() { Prompter::install(this); }
    ~ScriptedPrompter() override { Prompter::install(nullptr); }

    void notice(const QString& text) override { notices << text; }
    bool message(const QString& text, MessageKind kind) override
    {
        messages << text;
        kinds.push_back(kind);
        return nextAnswer();
    }
    void error(const QString& text) override { errors << text; }
    // Questions answered "Sim" or "Não" from the same script as the messages.
    bool ask(const QString& text) override
    {
        questions << text;
        return nextAnswer();
    }
    void busy(bool on) override { busyDepth += on ? 1 : -1; }

    QStringList notices, messages, errors, questions;
    std::vector<MessageKind> kinds;
    std::deque<bool> answers;
    // Runs while a question is open, before it is answered (the world changes meanwhile).
    std::function<void()> whileAsking;
    int busyDepth = 0;

private:
    // The next answer of the script ("no" once it has run out), given while the question is open.
    bool nextAnswer()
    {
        if (whileAsking)
            whileAsking();
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};
