#pragma once
#include "accounts/import/TextEncoding.h"

#include <QList>
#include <QString>

// How the columns of one bank's CSV file are read: the delimiter, the role of each column, the
// sign of the amounts, the order of the dates and the encoding. Kept per account with the
// header row it was made for (`EXTRATO_PERFIL_CSV`): the same header reuses it.
//
// Column numbers count from 0; -1 is "no such column".
class CsvProfile {
public:
    enum class AmountColumns {
        Single,       // Valor: signed, or with "D"/"C"
        CreditDebit,  // Crédito and Débito in two columns
        Indicator,    // Valor and a column "C"/"D"
    };
    enum class Positive { Unanswered, Inflows, Outflows };
    enum class DateOrder { Automatic, DayMonth, MonthDay };
    // What one column holds, as the mapping strip offers it.
    enum class Role {
        None,
        Date,
        Description,
        Amount,
        Credit,
        Debit,
        Indicator,
        Identifier,
        Document,
        Balance,
    };

    QChar delimiter;  // null: found from the file
    QString header;   // the header row the mapping was made for, cells joined by the delimiter
    int date = -1;
    QList<int> description;  // joined by " - "
    AmountColumns amountColumns = AmountColumns::Single;
    int amount = -1;
    int credit = -1;
    int debit = -1;
    int indicator = -1;
    int identifier = -1;  // acts as FITID
    int document = -1;
    int balance = -1;  // a check only
    Positive positive = Positive::Unanswered;
    DateOrder dateOrder = DateOrder::Automatic;
    TextEncoding::Choice encoding = TextEncoding::Choice::Automatic;

    // Whether the roles say where the date and the amount are.
    bool hasRoles() const;
    // The role of each of `columns` columns, and back: the strip's choices. Several description
    // columns are joined; a second column of a role that takes one is left out; "Valor" with a
    // "C/D" column reads the indicator, "Crédito" with "Débito" reads two columns. The other
    // fields (delimiter, header, sign, order, encoding) are left as they were.
    QList<Role> roles(int columns) const;
    void setRoles(const QList<Role>& roles);
    static QString roleName(Role role);
    static constexpr int kRoles = int(Role::Balance) + 1;
    // What the roles still lack, as told to the user; empty when they can be read.
    QString missingRoles() const;

    // The text kept in `MAPEAMENTO`, and back. An unreadable text gives an empty profile.
    QString toText() const;
    static CsvProfile fromText(const QString& text);

    bool operator==(const CsvProfile& o) const
    {
        return toText() == o.toText() && header == o.header;
    }
};
