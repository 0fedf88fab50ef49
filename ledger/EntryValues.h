#pragma once
#include <QVariant>

// The columns a program-made entry sets over the defaults of a new entry: a transfer's two
// entries, a bank fee, an entry replicated from a standard entry. Each is written as given, an
// empty value included, except the amounts: an empty amount leaves its column untouched, so
// that a receipt never passes through the pay amount's rules.
struct EntryValues {
    QVariant type;  // TIPO, set before the amounts so that the pay amount's rules see it
    QVariant payAmount;
    QVariant receiveAmount;
    QVariant history;
    QVariant date;
    QVariant counterparty;
    QVariant account;
    QVariant settled;  // EFETIVADO
    // An entry "Novo Mês" produces: the standard entry (ORIGEM_FIXO) and the month it is
    // produced for (ORIGEM_MES, year * 100 + month). Empty for every other entry.
    QVariant origin;
    QVariant originMonth;
};
