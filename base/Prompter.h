#pragma once
#include <QString>

// The kinds of the program's message dialog: the buttons it shows and whether it is marked as an
// error.
enum class MessageKind {
    Notice = 0,        // "OK"
    Question = 1,      // "Confirma" and "Cancela"
    Error = 2,         // "OK", red strip
    MailableError = 3  // "OK" and "Enviar por e-mail", red strip
};

// Every notice and question the program puts to the user goes through this interface, so the
// rules run unchanged in tests (a scripted prompter) and in the program (real dialogs).
class Prompter {
public:
    virtual ~Prompter() = default;

    // The plain message box: a notice with an "OK" button, captioned with the application title.
    virtual void notice(const QString& text) = 0;

    // The program's own message dialog. Answers true when the user confirmed.
    virtual bool message(const QString& text, MessageKind kind) = 0;

    // The default error box for an error that no handler caught: shows the error's own text.
    virtual void error(const QString& text) = 0;

    // A question in the plain message box with the buttons "Sim" and "Não", for a small act
    // the user asks for in passing (registering a name typed). Answers true for "Sim".
    virtual bool ask(const QString& text) = 0;

    // A run over many rows begins (true) or ends (false); runs may nest. The user sees that the
    // program is busy meanwhile. Nothing by default.
    virtual void busy(bool on) { (void)on; }

    // Marks the program busy for the lifetime of the object.
    class Busy {
    public:
        Busy() { Prompter::instance().busy(true); }
        ~Busy() { Prompter::instance().busy(false); }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    };

    // The one prompter of the process. Until one is installed, a silent one is used that
    // refuses every question.
    static Prompter& instance();
    static void install(Prompter* prompter);
};
