#pragma once
#include <QString>
#include <QStringList>

class RecordSet;

// Pads the text with blanks on the left to n characters; longer texts come back unchanged.
QString AlinharDireita(const QString& text, int n);

// Whole numbers of ten-thousandths. 128 bits, so that no sum of amounts the database can hold
// overflows: a month of entries near the largest amount would pass the 64-bit range.
__extension__ typedef __int128 TenThousandths;

// An amount in ten-thousandths as "R$ ###,###,##0.00" ("." grouping, "," decimals, the minus
// sign before "R$"), right-aligned in 13 characters.
QString FormatarMoeda(TenThousandths amount);

// A stored amount in ten-thousandths, rounded to the nearest; an amount beyond any sum the
// program can show is held at that bound instead of wrapping round.
TenThousandths toTenThousandths(double amount);

// The month's balance lines from the rows of the balance query: one line per pay, receive and
// loan movement, the separator and the signed totals.
QStringList balanceLines(RecordSet& ibsaldo);
