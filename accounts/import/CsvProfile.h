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
    // The text kept in `MAPEAMENTO`, and back. An unreadable text gives an empty profile.
    QString toText() const;
    static CsvProfile fromText(const QString& text);

    bool operator==(const CsvProfile& o) const
    {
        return toText() == o.toText() && header == o.header;
    }
};
