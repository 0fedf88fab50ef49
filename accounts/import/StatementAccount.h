#pragma once
#include "accounts/import/Matcher.h"
#include "accounts/import/Statement.h"

#include <QString>

#include <vector>

// Which of the user's accounts a bank statement belongs to, from the ids the bank wrote: the
// account confirmed before for those ids, else the one whose account number's digits end the
// ACCTID's digits (or are ended by them) and whose branch agrees. Shown to the user only when no
// single account is found.
class StatementAccount {
public:
    struct Found {
        int account = 0;  // 0: the user chooses
        QString message;  // why the user must choose
        // The account offered for creation: "Itaú 56789-0", its branch and number cut to the
        // sizes of `AGENCIA` and `NUMEROCONTA`.
        QString newName;
        QString newBranch;
        QString newNumber;
    };

    static Found find(const Statement& s, const std::vector<Matcher::Account>& accounts,
                      int confirmed);
    // The bank's name for its code (COMPE), or empty.
    static QString bankName(const QString& bankId);
};
