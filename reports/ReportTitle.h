#pragma once
#include <QDateTime>
#include <QString>

class SelectedMonth;
struct LedgerFilter;

// The titles of a printed page may hold place-holders, replaced when the page is printed:
// "[Machine Name]", "[User Name]", "[Time Printed]", "[Date Printed]" and "[Date & Time Printed]".
class ReportTitle {
public:
    struct Values {
        QString machine;
        QString user;
        QDateTime printed;
        // This computer, the user running the program and the present moment.
        static Values current();
    };

    // Two or more place-holders in a row are read as a list of facts: each is labelled and they
    // are separated ("Máquina vm · Usuário root · 13/12/2026 06:52"), the date and the time
    // printed once. A place-holder alone within other text is replaced by its bare value.
    static QString expand(const QString& title, const Values& values);

    // What the ledger shows, for the title of its printout: "Mês 05/2024", with the filters in
    // force ("Mês 05/2024 e contas em aberto de todos os meses · só pendentes"), or
    // "Todos os lançamentos".
    static QString ledgerSubject(const SelectedMonth& month, const LedgerFilter& filter);
};
